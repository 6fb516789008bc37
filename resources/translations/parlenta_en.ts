<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="de">
<context>
    <name>Parlenta</name>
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
        <source>Ansicht</source>
        <translation>View</translation>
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
        <source>Aufnahme</source>
        <translation>Recording</translation>
    </message>
    <message>
        <source>Aufnahme und Transkript werden dauerhaft entfernt.</source>
        <translation>The recording and the transcript will be removed permanently.</translation>
    </message>
    <message>
        <source>Aufnehmen</source>
        <translation>Record</translation>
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
        <source>Beste Qualität, auf Apple Silicon flott.</source>
        <translation>Best quality, fast on Apple Silicon.</translation>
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
        <source>Diese Transkription löschen</source>
        <translation>Delete this transcription</translation>
    </message>
    <message>
        <source>Einstellungen</source>
        <translation>Settings</translation>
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
        <source>Fundstellen</source>
        <translation>Matches</translation>
    </message>
    <message>
        <source>Füllstand</source>
        <translation>Fill level</translation>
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
        <source>Kein Modell ausgewählt/installiert.</source>
        <translation>No model selected/installed.</translation>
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
        <source>Lade zuerst ein Modell in den Einstellungen.</source>
        <translation>Download a model in the settings first.</translation>
    </message>
    <message>
        <source>Laden</source>
        <translation>Load</translation>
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
        <source>Neue Transkription</source>
        <translation>New transcription</translation>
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
        <source>Quelle</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>Schnell, für Deutsch grob.</source>
        <translation>Fast, rough for German.</translation>
    </message>
    <message>
        <source>Sprecher</source>
        <translation>Speakers</translation>
    </message>
    <message>
        <source>Stufe %lld</source>
        <translation>Level %lld</translation>
    </message>
    <message>
        <source>Suchen</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>Textdatei (.txt)</source>
        <translation>Text file (.txt)</translation>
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
        <source>Wiedergabe</source>
        <translation>Playback</translation>
    </message>
    <message>
        <source>Word (.docx)</source>
        <translation>Word (.docx)</translation>
    </message>
    <message>
        <source>Zeitmarken</source>
        <translation>Timestamps</translation>
    </message>
    <message>
        <source>Zuerst ein Wort oder eine Phrase im Text markieren</source>
        <translation>First select a word or phrase in the text</translation>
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
        <source>wird zu</source>
        <translation>becomes</translation>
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
        <source>Überarbeiteter Text</source>
        <translation>Refined text</translation>
    </message>
</context>
</TS>
