<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="de">
<context>
    <name>Parlenta</name>
    <message>
        <source>%@ ausgewählt</source>
        <translation>%@ selected</translation>
    </message>
    <message>
        <source>%@ laden</source>
        <translation>Load %@</translation>
    </message>
    <message>
        <source>%@ löschen</source>
        <translation>Delete %@</translation>
    </message>
    <message>
        <source>%@ nicht ausgewählt</source>
        <translation>%@ not selected</translation>
    </message>
    <message>
        <source>%@ · %lld MB</source>
        <translation>%@ · %lld MB</translation>
    </message>
    <message>
        <source>%lld</source>
        <translation>%lld</translation>
    </message>
    <message>
        <source>%lld %%</source>
        <translation>%lld %%</translation>
    </message>
    <message>
        <source>%lld Stelle(n) werden ersetzt</source>
        <translation>%lld place(s) will be replaced</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Abgebrochen.</source>
        <translation>Cancelled.</translation>
    </message>
    <message>
        <source>Abgespielte Zeit</source>
        <translation>Elapsed time</translation>
    </message>
    <message>
        <source>Abspielen</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>Abspielposition</source>
        <translation>Playback position</translation>
    </message>
    <message>
        <source>Adresse abgelehnt</source>
        <translation>address refused</translation>
    </message>
    <message>
        <source>Aktives Modell</source>
        <translation>Active model</translation>
    </message>
    <message>
        <source>Alles bereit!</source>
        <translation>All set!</translation>
    </message>
    <message>
        <source>Ansicht</source>
        <translation>View</translation>
    </message>
    <message>
        <source>Anzahl Sprecher</source>
        <translation>Number of speakers</translation>
    </message>
    <message>
        <source>API-Key nötig (Einstellungen)</source>
        <translation>API key needed (Settings)</translation>
    </message>
    <message>
        <source>App-Sprache</source>
        <translation>App language</translation>
    </message>
    <message>
        <source>Archiv konnte nicht entpackt werden</source>
        <translation>the archive could not be unpacked</translation>
    </message>
    <message>
        <source>Audio- oder Videodatei hierher ziehen</source>
        <translation>Drag an audio or video file here</translation>
    </message>
    <message>
        <source>Audio- und Videodateien</source>
        <translation>Audio and video files</translation>
    </message>
    <message>
        <source>Audiodatei nicht gefunden.</source>
        <translation>Audio file not found.</translation>
    </message>
    <message>
        <source>Ausgabe zu groß</source>
        <translation>output too large</translation>
    </message>
    <message>
        <source>Beste Qualität, braucht einen schnellen Prozessor.</source>
        <translation>Best quality, needs a fast processor.</translation>
    </message>
    <message>
        <source>Corvelin</source>
        <translation>Corvelin</translation>
    </message>
    <message>
        <source>Corvelin-Logo</source>
        <translation>Corvelin logo</translation>
    </message>
    <message>
        <source>Das Archiv der Sprecher-Modelle wurde abgelehnt.</source>
        <translation>The speaker models archive was refused.</translation>
    </message>
    <message>
        <source>Das Transkript %@ konnte nicht gelesen werden.</source>
        <translation>The transcript %@ could not be read.</translation>
    </message>
    <message>
        <source>Das Transkript %@ konnte nicht gelesen werden und wurde aus dem Verlauf entfernt.</source>
        <translation>The transcript %@ could not be read and was removed from the history.</translation>
    </message>
    <message>
        <source>Das Transkript konnte nicht gespeichert werden: %@</source>
        <translation>The transcript could not be saved: %@</translation>
    </message>
    <message>
        <source>Das Transkript konnte nicht gelöscht werden: %@</source>
        <translation>The transcript could not be deleted: %@</translation>
    </message>
    <message>
        <source>Datei unvollständig</source>
        <translation>file incomplete</translation>
    </message>
    <message>
        <source>Der Dienst hat zu lange nichts gesendet (Zeitüberschreitung).</source>
        <translation>The service sent nothing for too long (timeout).</translation>
    </message>
    <message>
        <source>Die Anfrage wurde vom Modell abgelehnt.</source>
        <translation>The request was refused by the model.</translation>
    </message>
    <message>
        <source>Die Antwort der KI wurde abgeschnitten (Längengrenze erreicht).</source>
        <translation>The AI’s answer was cut off (length limit reached).</translation>
    </message>
    <message>
        <source>Die Änderung konnte nicht gespeichert werden: %@</source>
        <translation>The change could not be saved: %@</translation>
    </message>
    <message>
        <source>Die Datei %@ konnte nicht geschrieben werden: %@</source>
        <translation>The file %@ could not be written: %@</translation>
    </message>
    <message>
        <source>Unbekannter Fehler.</source>
        <translation>Unknown error.</translation>
    </message>
    <message>
        <source>Auf dem Datenträger ist kein Platz mehr frei.</source>
        <translation>There is no space left on the disk.</translation>
    </message>
    <message>
        <source>Der Datenträger ist schreibgeschützt.</source>
        <translation>The disk is read-only.</translation>
    </message>
    <message>
        <source>Dafür fehlt die Berechtigung.</source>
        <translation>Permission is missing for this.</translation>
    </message>
    <message>
        <source>Das Speicherkontingent ist aufgebraucht.</source>
        <translation>The storage quota is used up.</translation>
    </message>
    <message>
        <source>Beim Lesen oder Schreiben des Datenträgers ist ein Fehler aufgetreten.</source>
        <translation>An error occurred while reading or writing the disk.</translation>
    </message>
    <message>
        <source>Die Datei oder der Ordner ist nicht vorhanden.</source>
        <translation>The file or folder does not exist.</translation>
    </message>
    <message>
        <source>Der Ordner des Transkripts konnte nicht angelegt werden. %@</source>
        <translation>The transcript’s folder could not be created. %@</translation>
    </message>
    <message>
        <source>Die Audiodatei konnte nicht kopiert werden. %@</source>
        <translation>The audio file could not be copied. %@</translation>
    </message>
    <message>
        <source>Das Dokument des Transkripts konnte nicht geschrieben werden. %@</source>
        <translation>The transcript’s document could not be written. %@</translation>
    </message>
    <message>
        <source>Der Zeitpunkt des Transkripts ist ungültig.</source>
        <translation>The transcript’s time is invalid.</translation>
    </message>
    <message>
        <source>Das Dokument des Transkripts konnte nicht kodiert werden.</source>
        <translation>The transcript’s document could not be encoded.</translation>
    </message>
    <message>
        <source>Das Dokument des Transkripts konnte nicht gelesen werden.</source>
        <translation>The transcript’s document could not be read.</translation>
    </message>
    <message>
        <source>Das Dokument des Transkripts ist beschädigt.</source>
        <translation>The transcript’s document is damaged.</translation>
    </message>
    <message>
        <source>Das Word-Dokument konnte nicht erstellt werden.</source>
        <translation>The Word document could not be created.</translation>
    </message>
    <message>
        <source>Das PDF konnte nicht erstellt werden.</source>
        <translation>The PDF could not be created.</translation>
    </message>
    <message>
        <source>Aufnahme</source>
        <translation>Recording</translation>
    </message>
    <message>
        <source>Aufnahme starten</source>
        <translation>Start recording</translation>
    </message>
    <message>
        <source>Aufnahme und Transkript werden dauerhaft entfernt.</source>
        <translation>The recording and the transcript will be removed permanently.</translation>
    </message>
    <message>
        <source>Aufnahme vorbereiten</source>
        <translation>Prepare recording</translation>
    </message>
    <message>
        <source>Aufnahme konnte nicht gestartet werden.</source>
        <translation>The recording could not be started.</translation>
    </message>
    <message>
        <source>Aufnahme wird abgeschlossen…</source>
        <translation>Finishing the recording…</translation>
    </message>
    <message>
        <source>Ein Sprecher-Modell ließ sich nicht laden; es wird beim nächsten Versuch neu heruntergeladen.</source>
        <translation>A speaker model could not be loaded; it will be downloaded again on the next attempt.</translation>
    </message>
    <message>
        <source>Kein Mikrofon gefunden.</source>
        <translation>No microphone found.</translation>
    </message>
    <message>
        <source>Das Mikrofon nimmt nicht mit 16 kHz auf.</source>
        <translation>The microphone does not record at 16 kHz.</translation>
    </message>
    <message>
        <source>Aufnehmen</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>Automatisch</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>Beenden</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>Bei Videos wird die Tonspur transkribiert. Alles bleibt lokal auf diesem Computer.</source>
        <translation>For videos, the audio track is transcribed. Everything stays local on this computer.</translation>
    </message>
    <message>
        <source>Bei Videos wird die Tonspur transkribiert. Alles bleibt lokal auf diesem Mac.</source>
        <translation>For videos, the audio track is transcribed. Everything stays local on this Mac.</translation>
    </message>
    <message>
        <source>Bereit zum Transkribieren</source>
        <translation>Ready to transcribe</translation>
    </message>
    <message>
        <source>Bereit – du kannst fortfahren.</source>
        <translation>Ready – you can continue.</translation>
    </message>
    <message>
        <source>Beschleunigt den Encoder über die Neural Engine und spart Strom.</source>
        <translation>Speeds up the encoder on the Neural Engine and saves power.</translation>
    </message>
    <message>
        <source>Beste Qualität, auf Apple Silicon flott.</source>
        <translation>Best quality, fast on Apple Silicon.</translation>
    </message>
    <message>
        <source>Beta-Funktionen</source>
        <translation>Beta features</translation>
    </message>
    <message>
        <source>Datei öffnen</source>
        <translation>Open File</translation>
    </message>
    <message>
        <source>Datei öffnen…</source>
        <translation>Open File…</translation>
    </message>
    <message>
        <source>Datenfluss</source>
        <translation>Data flow</translation>
    </message>
    <message>
        <source>Der Schlüssel enthält unzulässige Zeichen.</source>
        <translation>The key contains characters that are not allowed.</translation>
    </message>
    <message>
        <source>Der Schlüssel ist leer.</source>
        <translation>The key is empty.</translation>
    </message>
    <message>
        <source>Der Schlüssel konnte nicht aus dem Schlüsselbund entfernt werden.</source>
        <translation>The key could not be removed from the keychain.</translation>
    </message>
    <message>
        <source>Der Schlüssel konnte nicht im Schlüsselbund gespeichert werden.</source>
        <translation>The key could not be saved in the keychain.</translation>
    </message>
    <message>
        <source>Deutlich genauer.</source>
        <translation>Much more accurate.</translation>
    </message>
    <message>
        <source>Deutsch</source>
        <translation>German</translation>
    </message>
    <message>
        <source>Diarisiert während des Interviews periodisch – Sprecher-Labels erscheinen und verschieben sich noch. Experimentell, kostet Rechenleistung. Ohne diese Option kannst du Sprecher nach der Aufnahme wie gewohnt erkennen.</source>
        <translation>Separates speakers periodically during the interview – speaker labels appear and may still shift. Experimental, costs computing power. Without this option you can detect speakers after the recording as usual.</translation>
    </message>
    <message>
        <source>Diese Transkription löschen</source>
        <translation>Delete this transcription</translation>
    </message>
    <message>
        <source>Download fehlgeschlagen: %@</source>
        <translation>Download failed: %@</translation>
    </message>
    <message>
        <source>Einstellungen</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Englisch</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Entfernen</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Ergebnis</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>Ersetzen</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>Ersetzen durch</source>
        <translation>Replace with</translation>
    </message>
    <message>
        <source>Exportieren</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>Fehler</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Fertig</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>Französisch</source>
        <translation>French</translation>
    </message>
    <message>
        <source>Fundstellen</source>
        <translation>Matches</translation>
    </message>
    <message>
        <source>Füllstand</source>
        <translation>Fill level</translation>
    </message>
    <message>
        <source>Für das aktive Modell ist noch kein %@-Key hinterlegt.</source>
        <translation>No %@ key is stored yet for the active model.</translation>
    </message>
    <message>
        <source>Für die Transkription – lokal, einmalig herunterladen. Größere Modelle sind genauer, aber langsamer. Optional die Neural Engine pro Modell laden.</source>
        <translation>For transcription – local, downloaded once. Larger models are more accurate but slower. Optionally load the Neural Engine per model.</translation>
    </message>
    <message>
        <source>Für die macOS-Version: Die Neural Engine beschleunigt dort den Encoder. Unter Linux bleibt er ungenutzt.</source>
        <translation>For the macOS version: there the Neural Engine speeds up the encoder. On Linux it stays unused.</translation>
    </message>
    <message>
        <source>Für die optionale Textüberarbeitung und Sprechernamen kannst du einen Key von **Anthropic** und/oder **OpenAI** hinterlegen und das aktive Modell wählen. Transkribieren funktioniert auch ganz ohne KI.</source>
        <translation>For the optional text refinement and speaker names you can store a key from **Anthropic** and/or **OpenAI** and choose the active model. Transcription works entirely without AI too.</translation>
    </message>
    <message>
        <source>Gesamtdauer</source>
        <translation>Total duration</translation>
    </message>
    <message>
        <source>Groß-/Kleinschreibung</source>
        <translation>Match case</translation>
    </message>
    <message>
        <source>Guter Standard.</source>
        <translation>A good default.</translation>
    </message>
    <message>
        <source>Hilfe</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Hilfetext</source>
        <translation>Help text</translation>
    </message>
    <message>
        <source>Hilfethemen</source>
        <translation>Help topics</translation>
    </message>
    <message>
        <source>Im Dateimanager zeigen</source>
        <translation>Show in File Manager</translation>
    </message>
    <message>
        <source>Im Finder zeigen</source>
        <translation>Show in Finder</translation>
    </message>
    <message>
        <source>Interview</source>
        <translation>Interview</translation>
    </message>
    <message>
        <source>Interview starten</source>
        <translation>Start interview</translation>
    </message>
    <message>
        <source>Interview vorbereiten</source>
        <translation>Prepare interview</translation>
    </message>
    <message>
        <source>Interview: Live-Sprechererkennung</source>
        <translation>Interview: live speaker detection</translation>
    </message>
    <message>
        <source>Kein API-Key für den gewählten Anbieter hinterlegt. Bitte in den Einstellungen eintragen.</source>
        <translation>No API key stored for the selected provider. Please enter one in the settings.</translation>
    </message>
    <message>
        <source>KI aktivieren (optional)</source>
        <translation>Enable AI (optional)</translation>
    </message>
    <message>
        <source>KI-Textüberarbeitung &amp; Sprechernamen</source>
        <translation>AI text refinement &amp; speaker names</translation>
    </message>
    <message>
        <source>Kein Modell ausgewählt/installiert.</source>
        <translation>No model selected/installed.</translation>
    </message>
    <message>
        <source>Kein Modell installiert</source>
        <translation>No model installed</translation>
    </message>
    <message>
        <source>KI-Überarbeitung</source>
        <translation>AI refinement</translation>
    </message>
    <message>
        <source>Lade Sprecher-Modelle (einmalig)…</source>
        <translation>Loading speaker models (one time only)…</translation>
    </message>
    <message>
        <source>Lokale Transkription mit whisper.cpp</source>
        <translation>Local transcription with whisper.cpp</translation>
    </message>
    <message>
        <source>Lokale Transkription mit whisper.cpp (Metal / Neural Engine)</source>
        <translation>Local transcription with whisper.cpp (Metal / Neural Engine)</translation>
    </message>
    <message>
        <source>Sprecher-Modelle konnten nicht geladen werden.</source>
        <translation>The speaker models could not be loaded.</translation>
    </message>
    <message>
        <source>komplett neu</source>
        <translation>completely rewritten</translation>
    </message>
    <message>
        <source>Kopieren</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Kopiert</source>
        <translation>Copied</translation>
    </message>
    <message>
        <source>Korrektur</source>
        <translation>Correction</translation>
    </message>
    <message>
        <source>Korrektur entfernen</source>
        <translation>Remove correction</translation>
    </message>
    <message>
        <source>Korrektur erstellen…</source>
        <translation>Create correction…</translation>
    </message>
    <message>
        <source>Korrekturen</source>
        <translation>Corrections</translation>
    </message>
    <message>
        <source>Korrigieren</source>
        <translation>Correct</translation>
    </message>
    <message>
        <source>Lade mindestens ein Modell, um fortzufahren.</source>
        <translation>Download at least one model to continue.</translation>
    </message>
    <message>
        <source>Lade zuerst ein Modell in den Einstellungen.</source>
        <translation>Download a model in the settings first.</translation>
    </message>
    <message>
        <source>Laden</source>
        <translation>Load</translation>
    </message>
    <message>
        <source>leicht geglättet</source>
        <translation>lightly smoothed</translation>
    </message>
    <message>
        <source>Live-Sprecher (Beta)</source>
        <translation>Live speakers (beta)</translation>
    </message>
    <message>
        <source>Live-Transkription während der Aufnahme.</source>
        <translation>Live transcription while recording.</translation>
    </message>
    <message>
        <source>Los geht's</source>
        <translation>Let's go</translation>
    </message>
    <message>
        <source>Löschen</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Mit anderen Einstellungen (Modell/Sprache/Sprecher) erneut transkribieren</source>
        <translation>Transcribe again with other settings (model/language/speakers)</translation>
    </message>
    <message>
        <source>Modell</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>Modell löschen</source>
        <translation>Delete model</translation>
    </message>
    <message>
        <source>Modelle</source>
        <translation>Models</translation>
    </message>
    <message>
        <source>Modelle &amp; Einstellungen</source>
        <translation>Models &amp; Settings</translation>
    </message>
    <message>
        <source>Neu</source>
        <translation>New</translation>
    </message>
    <message>
        <source>Neu transkribieren</source>
        <translation>Transcribe again</translation>
    </message>
    <message>
        <source>Neue Aufnahme über das Mikrofon.</source>
        <translation>New recording from the microphone.</translation>
    </message>
    <message>
        <source>Neue Transkription</source>
        <translation>New transcription</translation>
    </message>
    <message>
        <source>Neural Engine aktiv</source>
        <translation>Neural Engine active</translation>
    </message>
    <message>
        <source>Neural Engine laden (%lld MB)</source>
        <translation>Load Neural Engine (%lld MB)</translation>
    </message>
    <message>
        <source>Neural Engine lädt…</source>
        <translation>Neural Engine loading…</translation>
    </message>
    <message>
        <source>Neural Engine von %@ entfernen</source>
        <translation>Remove the Neural Engine of %@</translation>
    </message>
    <message>
        <source>Nur ganze Wörter</source>
        <translation>Whole words only</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Optional. Für die KI-Überarbeitung und die Namensergänzung bei der Sprechererkennung. Du kannst beide Anbieter pflegen und das aktive Modell wählen. Keys liegen sicher im Schlüsselbund und gehen nur an den jeweiligen Anbieter.</source>
        <translation>Optional. For AI refinement and adding names in speaker detection. You can keep keys for both providers and choose the active model. Keys are stored safely in the keychain and only go to their own provider.</translation>
    </message>
    <message>
        <source>Original</source>
        <translation>Original</translation>
    </message>
    <message>
        <source>PDF</source>
        <translation>PDF</translation>
    </message>
    <message>
        <source>Parlenta</source>
        <translation>Parlenta</translation>
    </message>
    <message>
        <source>Parlenta-Hilfe</source>
        <translation>Parlenta Help</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Podcast- oder Audio-Link (Apple Podcasts, RSS, MP3)…</source>
        <translation>Podcast or audio link (Apple Podcasts, RSS, MP3)…</translation>
    </message>
    <message>
        <source>Programm für die Sprechertrennung nicht gefunden (App beschädigt?).</source>
        <translation>Speaker separation program not found (app damaged?).</translation>
    </message>
    <message>
        <source>Quelle</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>Schließen</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Schnell, für Deutsch grob.</source>
        <translation>Fast, rough for German.</translation>
    </message>
    <message>
        <source>Schwedisch</source>
        <translation>Swedish</translation>
    </message>
    <message>
        <source>Speichern</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Speichern fehlgeschlagen (%@)</source>
        <translation>saving failed (%@)</translation>
    </message>
    <message>
        <source>Sprache</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Sprache aus Audio- und Videodateien in Text – vollständig lokal auf deinem Linux-Rechner.</source>
        <translation>Speech from audio and video files into text – entirely on your Linux computer.</translation>
    </message>
    <message>
        <source>Sprache aus Audio- und Videodateien in Text – vollständig lokal auf deinem Mac.</source>
        <translation>Speech from audio and video files into text – entirely on your Mac.</translation>
    </message>
    <message>
        <source>Sprachmodell laden</source>
        <translation>Download a speech model</translation>
    </message>
    <message>
        <source>Sprecher</source>
        <translation>Speakers</translation>
    </message>
    <message>
        <source>Sprechererkennung</source>
        <translation>Speaker detection</translation>
    </message>
    <message>
        <source>Sprechertrennung fehlgeschlagen</source>
        <translation>Speaker separation failed</translation>
    </message>
    <message>
        <source>Später</source>
        <translation>Later</translation>
    </message>
    <message>
        <source>Stufe %lld</source>
        <translation>Level %lld</translation>
    </message>
    <message>
        <source>Stufe %lld – %@</source>
        <translation>Level %lld – %@</translation>
    </message>
    <message>
        <source>Stufe %lld…</source>
        <translation>Level %lld…</translation>
    </message>
    <message>
        <source>Stufe 1: schonend · Stufe 2: gründlich, Reihenfolge bleibt · Stufe 3: komplett neu, auch chronologisch</source>
        <translation>Level 1: gentle · Level 2: thorough, order kept · Level 3: completely new, also chronological</translation>
    </message>
    <message>
        <source>Suchen</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>System (Linux)</source>
        <translation>System (Linux)</translation>
    </message>
    <message>
        <source>System (macOS)</source>
        <translation>System (macOS)</translation>
    </message>
    <message>
        <source>Textdatei (.txt)</source>
        <translation>Text file (.txt)</translation>
    </message>
    <message>
        <source>Transkribiere… %lld %%  ·  %@ s</source>
        <translation>Transcribing… %lld %%  ·  %@ s</translation>
    </message>
    <message>
        <source>Transkript</source>
        <translation>Transcript</translation>
    </message>
    <message>
        <source>Transkription löschen?</source>
        <translation>Delete transcription?</translation>
    </message>
    <message>
        <source>Transkription starten</source>
        <translation>Start transcription</translation>
    </message>
    <message>
        <source>Unerwartete Antwort der API.</source>
        <translation>Unexpected response from the API.</translation>
    </message>
    <message>
        <source>Untertitel (.srt)</source>
        <translation>Subtitles (.srt)</translation>
    </message>
    <message>
        <source>Verarbeitung</source>
        <translation>Processing</translation>
    </message>
    <message>
        <source>Verlauf</source>
        <translation>History</translation>
    </message>
    <message>
        <source>Version %@</source>
        <translation>Version %@</translation>
    </message>
    <message>
        <source>Weiter</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>Wenn du die Anzahl kennst (z. B. Interview = 2), verbessert das die Trennung deutlich.</source>
        <translation>If you know the number (e.g. interview = 2), the separation gets much better.</translation>
    </message>
    <message>
        <source>Wiedergabe</source>
        <translation>Playback</translation>
    </message>
    <message>
        <source>Willkommen bei Parlenta</source>
        <translation>Welcome to Parlenta</translation>
    </message>
    <message>
        <source>Word (.docx)</source>
        <translation>Word (.docx)</translation>
    </message>
    <message>
        <source>Zeitlimit überschritten</source>
        <translation>time limit exceeded</translation>
    </message>
    <message>
        <source>Zeitmarken</source>
        <translation>Timestamps</translation>
    </message>
    <message>
        <source>Zieh eine Audio- oder Videodatei ins Fenster oder nimm etwas auf. Weitere Modelle, die Neural Engine und einen KI-Key findest du jederzeit unter „Modelle &amp; Einstellungen“.</source>
        <translation>Drag an audio or video file into the window or record something. More models, the Neural Engine and an AI key are always available under “Models &amp; Settings”.</translation>
    </message>
    <message>
        <source>Zuerst ein Wort oder eine Phrase im Text markieren</source>
        <translation>First select a word or phrase in the text</translation>
    </message>
    <message>
        <source>Zum Transkribieren braucht die App mindestens ein Modell. Empfohlen ist **Small** – ein guter Kompromiss aus Tempo und Genauigkeit. Alles wird nur einmal geladen und läuft dann lokal.</source>
        <translation>To transcribe, the app needs at least one model. **Small** is recommended – a good balance of speed and accuracy. Everything is downloaded only once and then runs locally.</translation>
    </message>
    <message>
        <source>Zurück</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>aktiv</source>
        <translation>active</translation>
    </message>
    <message>
        <source>aus</source>
        <translation>off</translation>
    </message>
    <message>
        <source>ausgewählt</source>
        <translation>selected</translation>
    </message>
    <message>
        <source>der Server antwortet mit Status %lld</source>
        <translation>the server replied with status %lld</translation>
    </message>
    <message>
        <source>entfernen</source>
        <translation>remove</translation>
    </message>
    <message>
        <source>hinterlegt</source>
        <translation>stored</translation>
    </message>
    <message>
        <source>keine Verbindung zum Server</source>
        <translation>no connection to the server</translation>
    </message>
    <message>
        <source>wird zu</source>
        <translation>becomes</translation>
    </message>
    <message>
        <source>© 2026 Corvelin. Alle Rechte vorbehalten.</source>
        <translation>© 2026 Corvelin. All rights reserved.</translation>
    </message>
    <message>
        <source>Über Corvelin</source>
        <translation>About Corvelin</translation>
    </message>
    <message>
        <source>Über Corvelin…</source>
        <translation>About Corvelin…</translation>
    </message>
    <message>
        <source>überarbeitet</source>
        <translation>revised</translation>
    </message>
    <message>
        <source>Überarbeiteter Text</source>
        <translation>Refined text</translation>
    </message>
    <message>
        <source>Übertragung abgebrochen</source>
        <translation>transfer broken off</translation>
    </message>
    <message>
        <source>Sprecher werden erkannt…</source>
        <translation>Detecting speakers…</translation>
    </message>
    <message>
        <source>Bereite Audio auf…</source>
        <translation>Preparing audio…</translation>
    </message>
    <message>
        <source>Stimmen trennen… %d %%</source>
        <translation>Separating voices… %d %%</translation>
    </message>
    <message>
        <source>KI ergänzt Namen und Rollen…</source>
        <translation>AI adds names and roles…</translation>
    </message>
    <message>
        <source>Sprecher erkennen</source>
        <translation>Detect speakers</translation>
    </message>
    <message>
        <source>Neu erkennen</source>
        <translation>Detect again</translation>
    </message>
    <message>
        <source>Trennt Sprecher über die Stimme; KI ergänzt Namen/Rollen.</source>
        <translation>Separates speakers by voice; AI adds names/roles.</translation>
    </message>
    <message>
        <source>Trennt Sprecher über die Stimme. Ein API-Key ergänzt Namen/Rollen.</source>
        <translation>Separates speakers by voice. An API key adds names/roles.</translation>
    </message>
    <message>
        <source>•</source>
        <translation>•</translation>
    </message>
    <message>
        <source>Weiterleitung abgelehnt</source>
        <translation>Redirect refused</translation>
    </message>
    <message>
        <source>Datei zu groß</source>
        <translation>File too large</translation>
    </message>
    <message>
        <source>Netzwerkfehler</source>
        <translation>Network error</translation>
    </message>
    <message>
        <source>Das sieht nicht nach einem gültigen Link aus.</source>
        <translation>That does not look like a valid link.</translation>
    </message>
    <message>
        <source>Spotify-Links lassen sich nicht laden – Spotify gibt kein herunterladbares Audio heraus. Nutze den Apple-Podcasts-, RSS- oder direkten Audio-Link.</source>
        <translation>Spotify links cannot be loaded – Spotify does not provide downloadable audio. Use the Apple Podcasts, RSS or direct audio link.</translation>
    </message>
    <message>
        <source>Diese Apple-Podcasts-Folge konnte nicht aufgelöst werden. Versuch es mit dem RSS-Feed oder dem direkten Audio-Link.</source>
        <translation>This Apple Podcasts episode could not be resolved. Try the RSS feed or the direct audio link.</translation>
    </message>
    <message>
        <source>Im Feed wurde keine Audiodatei gefunden.</source>
        <translation>No audio file was found in the feed.</translation>
    </message>
    <message>
        <source>Unter diesem Link wurde kein Podcast-Audio gefunden. Nutze einen Apple-Podcasts-, RSS- oder direkten Audio-Link.</source>
        <translation>No podcast audio was found at this link. Use an Apple Podcasts, RSS or direct audio link.</translation>
    </message>
    <message>
        <source>Podcast</source>
        <translation>Podcast</translation>
    </message>
    <message>
        <source>Podcast-Episode</source>
        <translation>Podcast episode</translation>
    </message>
    <message>
        <source>Link wird aufgelöst…</source>
        <translation>Resolving link…</translation>
    </message>
    <message>
        <source>Episode wird geladen…</source>
        <translation>Loading episode…</translation>
    </message>
    <message>
        <source>Zeitüberschreitung</source>
        <translation>Timed out</translation>
    </message>
    <message>
        <source>Übertragung zu langsam</source>
        <translation>Transfer too slow</translation>
    </message>
    <message>
        <source>Audio aufnehmen</source>
        <translation>Record audio</translation>
    </message>
    <message>
        <source>Aufnahmedauer</source>
        <translation>Recording time</translation>
    </message>
    <message>
        <source>Die Spracherkennung ist fehlgeschlagen.</source>
        <translation>Speech recognition failed.</translation>
    </message>
    <message>
        <source>Eingangspegel</source>
        <translation>Input level</translation>
    </message>
    <message>
        <source>Interview-Modus</source>
        <translation>Interview mode</translation>
    </message>
    <message>
        <source>Kein Mikrofon-Zugriff. Bitte in Systemeinstellungen → Datenschutz → Mikrofon erlauben.</source>
        <translation>No microphone access. Please allow it in System Settings → Privacy → Microphone.</translation>
    </message>
    <message>
        <source>Kein Mikrofon-Zugriff. Bitte prüfen, ob ein Mikrofon angeschlossen und in den Audio-Einstellungen des Systems freigegeben ist.</source>
        <translation>No microphone access. Please check that a microphone is connected and enabled in the system’s sound settings.</translation>
    </message>
    <message>
        <source>Stopp &amp; Speichern</source>
        <translation>Stop &amp; Save</translation>
    </message>
    <message>
        <source>Stopp &amp; Transkribieren</source>
        <translation>Stop &amp; Transcribe</translation>
    </message>
    <message>
        <source>Transkribiert live mit; Sprecher-Labels erscheinen und aktualisieren sich während der Aufnahme.</source>
        <translation>Transcribes live; speaker labels appear and update while recording.</translation>
    </message>
    <message>
        <source>Warte auf die ersten Wörter…</source>
        <translation>Waiting for the first words…</translation>
    </message>
    <message>
        <source>Wird abgeschlossen…</source>
        <translation>Finishing…</translation>
    </message>
    <message>
        <source>Mikrofon getrennt</source>
        <translation>Microphone disconnected</translation>
    </message>
    <message>
        <source>Kein freier Speicherplatz</source>
        <translation>No free disk space</translation>
    </message>
    <message>
        <source>Das Mikrofon meldet einen Fehler.</source>
        <translation>The microphone reports an error.</translation>
    </message>
    <message>
        <source>Die Aufnahme wurde unterbrochen: %@</source>
        <translation>The recording was interrupted: %@</translation>
    </message>
    <message>
        <source>Eine unterbrochene Aufnahme wurde wiederhergestellt.</source>
        <translation>An interrupted recording was recovered.</translation>
    </message>
    <message>
        <source>Aufnahme wird abgeschlossen… noch %@</source>
        <translation>Finishing recording… %@ left</translation>
    </message>
    <message>
        <source>Die Aufnahme konnte nicht gesichert werden.</source>
        <translation>The recording could not be saved.</translation>
    </message>
    <message>
        <source>Die Aufnahme konnte nicht kodiert werden.</source>
        <translation>The recording could not be encoded.</translation>
    </message>
</context>
</TS>
