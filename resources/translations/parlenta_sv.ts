<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="sv" sourcelanguage="de">
<context>
    <name>Parlenta</name>
    <message>
        <source>%@ ausgewählt</source>
        <translation>%@ vald</translation>
    </message>
    <message>
        <source>%@ laden</source>
        <translation>Hämta %@</translation>
    </message>
    <message>
        <source>%@ löschen</source>
        <translation>Ta bort %@</translation>
    </message>
    <message>
        <source>%@ nicht ausgewählt</source>
        <translation>%@ inte vald</translation>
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
        <translation>%lld ställe(n) ersätts</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Avbryt</translation>
    </message>
    <message>
        <source>Abgebrochen.</source>
        <translation>Avbrutet.</translation>
    </message>
    <message>
        <source>Abgespielte Zeit</source>
        <translation>Förfluten tid</translation>
    </message>
    <message>
        <source>Abspielen</source>
        <translation>Spela upp</translation>
    </message>
    <message>
        <source>Abspielposition</source>
        <translation>Uppspelningsposition</translation>
    </message>
    <message>
        <source>Adresse abgelehnt</source>
        <translation>adressen avvisades</translation>
    </message>
    <message>
        <source>Aktives Modell</source>
        <translation>Aktiv modell</translation>
    </message>
    <message>
        <source>Alles bereit!</source>
        <translation>Allt klart!</translation>
    </message>
    <message>
        <source>Ansicht</source>
        <translation>Visning</translation>
    </message>
    <message>
        <source>Anzahl Sprecher</source>
        <translation>Antal talare</translation>
    </message>
    <message>
        <source>API-Key nötig (Einstellungen)</source>
        <translation>API-nyckel krävs (Inställningar)</translation>
    </message>
    <message>
        <source>App-Sprache</source>
        <translation>Appens språk</translation>
    </message>
    <message>
        <source>Archiv konnte nicht entpackt werden</source>
        <translation>arkivet kunde inte packas upp</translation>
    </message>
    <message>
        <source>Audio- oder Videodatei hierher ziehen</source>
        <translation>Dra en ljud- eller videofil hit</translation>
    </message>
    <message>
        <source>Audio- und Videodateien</source>
        <translation>Ljud- och videofiler</translation>
    </message>
    <message>
        <source>Audiodatei nicht gefunden.</source>
        <translation>Ljudfilen hittades inte.</translation>
    </message>
    <message>
        <source>Ausgabe zu groß</source>
        <translation>utdata för stor</translation>
    </message>
    <message>
        <source>Beste Qualität, braucht einen schnellen Prozessor.</source>
        <translation>Bästa kvalitet, kräver en snabb processor.</translation>
    </message>
    <message>
        <source>Corvelin</source>
        <translation>Corvelin</translation>
    </message>
    <message>
        <source>Corvelin-Logo</source>
        <translation>Corvelins logotyp</translation>
    </message>
    <message>
        <source>Das Archiv der Sprecher-Modelle wurde abgelehnt.</source>
        <translation>Arkivet med talarmodeller avvisades.</translation>
    </message>
    <message>
        <source>Das Transkript %@ konnte nicht gelesen werden.</source>
        <translation>Transkriptionen %@ kunde inte läsas.</translation>
    </message>
    <message>
        <source>Das Transkript %@ konnte nicht gelesen werden und wurde aus dem Verlauf entfernt.</source>
        <translation>Transkriptionen %@ kunde inte läsas och har tagits bort från historiken.</translation>
    </message>
    <message>
        <source>Das Transkript konnte nicht gespeichert werden: %@</source>
        <translation>Transkriptionen kunde inte sparas: %@</translation>
    </message>
    <message>
        <source>Das Transkript konnte nicht gelöscht werden: %@</source>
        <translation>Transkriptionen kunde inte raderas: %@</translation>
    </message>
    <message>
        <source>Datei unvollständig</source>
        <translation>filen är ofullständig</translation>
    </message>
    <message>
        <source>Der Dienst hat zu lange nichts gesendet (Zeitüberschreitung).</source>
        <translation>Tjänsten skickade ingenting på för lång tid (tidsgränsen överskreds).</translation>
    </message>
    <message>
        <source>Die Anfrage wurde vom Modell abgelehnt.</source>
        <translation>Begäran avvisades av modellen.</translation>
    </message>
    <message>
        <source>Die Antwort der KI wurde abgeschnitten (Längengrenze erreicht).</source>
        <translation>AI:ns svar kortades av (längdgränsen nåddes).</translation>
    </message>
    <message>
        <source>Die Änderung konnte nicht gespeichert werden: %@</source>
        <translation>Ändringen kunde inte sparas: %@</translation>
    </message>
    <message>
        <source>Die Datei %@ konnte nicht geschrieben werden: %@</source>
        <translation>Filen %@ kunde inte skrivas: %@</translation>
    </message>
    <message>
        <source>Unbekannter Fehler.</source>
        <translation>Okänt fel.</translation>
    </message>
    <message>
        <source>Auf dem Datenträger ist kein Platz mehr frei.</source>
        <translation>Det finns inget ledigt utrymme kvar på disken.</translation>
    </message>
    <message>
        <source>Der Datenträger ist schreibgeschützt.</source>
        <translation>Disken är skrivskyddad.</translation>
    </message>
    <message>
        <source>Dafür fehlt die Berechtigung.</source>
        <translation>Behörighet saknas för detta.</translation>
    </message>
    <message>
        <source>Das Speicherkontingent ist aufgebraucht.</source>
        <translation>Lagringskvoten är förbrukad.</translation>
    </message>
    <message>
        <source>Beim Lesen oder Schreiben des Datenträgers ist ein Fehler aufgetreten.</source>
        <translation>Ett fel uppstod vid läsning eller skrivning av disken.</translation>
    </message>
    <message>
        <source>Die Datei oder der Ordner ist nicht vorhanden.</source>
        <translation>Filen eller mappen finns inte.</translation>
    </message>
    <message>
        <source>Der Ordner des Transkripts konnte nicht angelegt werden. %@</source>
        <translation>Transkriptionens mapp kunde inte skapas. %@</translation>
    </message>
    <message>
        <source>Die Audiodatei konnte nicht kopiert werden. %@</source>
        <translation>Ljudfilen kunde inte kopieras. %@</translation>
    </message>
    <message>
        <source>Das Dokument des Transkripts konnte nicht geschrieben werden. %@</source>
        <translation>Transkriptionens dokument kunde inte skrivas. %@</translation>
    </message>
    <message>
        <source>Der Zeitpunkt des Transkripts ist ungültig.</source>
        <translation>Transkriptionens tidpunkt är ogiltig.</translation>
    </message>
    <message>
        <source>Das Dokument des Transkripts konnte nicht kodiert werden.</source>
        <translation>Transkriptionens dokument kunde inte kodas.</translation>
    </message>
    <message>
        <source>Das Dokument des Transkripts konnte nicht gelesen werden.</source>
        <translation>Transkriptionens dokument kunde inte läsas.</translation>
    </message>
    <message>
        <source>Das Dokument des Transkripts ist beschädigt.</source>
        <translation>Transkriptionens dokument är skadat.</translation>
    </message>
    <message>
        <source>Das Word-Dokument konnte nicht erstellt werden.</source>
        <translation>Word-dokumentet kunde inte skapas.</translation>
    </message>
    <message>
        <source>Das PDF konnte nicht erstellt werden.</source>
        <translation>PDF-filen kunde inte skapas.</translation>
    </message>
    <message>
        <source>Aufnahme</source>
        <translation>Inspelning</translation>
    </message>
    <message>
        <source>Aufnahme starten</source>
        <translation>Starta inspelning</translation>
    </message>
    <message>
        <source>Aufnahme und Transkript werden dauerhaft entfernt.</source>
        <translation>Inspelningen och transkriptionen tas bort permanent.</translation>
    </message>
    <message>
        <source>Aufnahme vorbereiten</source>
        <translation>Förbered inspelning</translation>
    </message>
    <message>
        <source>Aufnahme konnte nicht gestartet werden.</source>
        <translation>Inspelningen kunde inte startas.</translation>
    </message>
    <message>
        <source>Aufnahme wird abgeschlossen…</source>
        <translation>Inspelningen avslutas…</translation>
    </message>
    <message>
        <source>Ein Sprecher-Modell ließ sich nicht laden; es wird beim nächsten Versuch neu heruntergeladen.</source>
        <translation>En talarmodell kunde inte läsas in; den laddas ned igen vid nästa försök.</translation>
    </message>
    <message>
        <source>Kein Mikrofon gefunden.</source>
        <translation>Ingen mikrofon hittades.</translation>
    </message>
    <message>
        <source>Das Mikrofon nimmt nicht mit 16 kHz auf.</source>
        <translation>Mikrofonen spelar inte in med 16 kHz.</translation>
    </message>
    <message>
        <source>Aufnehmen</source>
        <translation>Spela in</translation>
    </message>
    <message>
        <source>Automatisch</source>
        <translation>Automatiskt</translation>
    </message>
    <message>
        <source>Beenden</source>
        <translation>Avsluta</translation>
    </message>
    <message>
        <source>Bei Videos wird die Tonspur transkribiert. Alles bleibt lokal auf diesem Computer.</source>
        <translation>För videor transkriberas ljudspåret. Allt stannar lokalt på den här datorn.</translation>
    </message>
    <message>
        <source>Bei Videos wird die Tonspur transkribiert. Alles bleibt lokal auf diesem Mac.</source>
        <translation>För videor transkriberas ljudspåret. Allt stannar lokalt på den här Macen.</translation>
    </message>
    <message>
        <source>Bereit zum Transkribieren</source>
        <translation>Redo att transkribera</translation>
    </message>
    <message>
        <source>Bereit – du kannst fortfahren.</source>
        <translation>Klart – du kan fortsätta.</translation>
    </message>
    <message>
        <source>Beschleunigt den Encoder über die Neural Engine und spart Strom.</source>
        <translation>Snabbar upp kodaren via Neural Engine och sparar ström.</translation>
    </message>
    <message>
        <source>Beste Qualität, auf Apple Silicon flott.</source>
        <translation>Bästa kvalitet, snabb på Apple Silicon.</translation>
    </message>
    <message>
        <source>Beta-Funktionen</source>
        <translation>Betafunktioner</translation>
    </message>
    <message>
        <source>Datei öffnen</source>
        <translation>Öppna fil</translation>
    </message>
    <message>
        <source>Datei öffnen…</source>
        <translation>Öppna fil…</translation>
    </message>
    <message>
        <source>Datenfluss</source>
        <translation>Dataflöde</translation>
    </message>
    <message>
        <source>Der Schlüssel enthält unzulässige Zeichen.</source>
        <translation>Nyckeln innehåller otillåtna tecken.</translation>
    </message>
    <message>
        <source>Der Schlüssel ist leer.</source>
        <translation>Nyckeln är tom.</translation>
    </message>
    <message>
        <source>Der Schlüssel konnte nicht aus dem Schlüsselbund entfernt werden.</source>
        <translation>Nyckeln kunde inte tas bort från nyckelringen.</translation>
    </message>
    <message>
        <source>Der Schlüssel konnte nicht im Schlüsselbund gespeichert werden.</source>
        <translation>Nyckeln kunde inte sparas i nyckelringen.</translation>
    </message>
    <message>
        <source>Deutlich genauer.</source>
        <translation>Betydligt noggrannare.</translation>
    </message>
    <message>
        <source>Deutsch</source>
        <translation>Tyska</translation>
    </message>
    <message>
        <source>Diarisiert während des Interviews periodisch – Sprecher-Labels erscheinen und verschieben sich noch. Experimentell, kostet Rechenleistung. Ohne diese Option kannst du Sprecher nach der Aufnahme wie gewohnt erkennen.</source>
        <translation>Separerar talare med jämna mellanrum under intervjun – talaretiketter dyker upp och kan fortfarande flyttas. Experimentellt, kräver datorkraft. Utan detta alternativ kan du identifiera talare efter inspelningen som vanligt.</translation>
    </message>
    <message>
        <source>Diese Transkription löschen</source>
        <translation>Radera den här transkriptionen</translation>
    </message>
    <message>
        <source>Download fehlgeschlagen: %@</source>
        <translation>Nedladdningen misslyckades: %@</translation>
    </message>
    <message>
        <source>Einstellungen</source>
        <translation>Inställningar</translation>
    </message>
    <message>
        <source>Englisch</source>
        <translation>Engelska</translation>
    </message>
    <message>
        <source>Entfernen</source>
        <translation>Ta bort</translation>
    </message>
    <message>
        <source>Ergebnis</source>
        <translation>Resultat</translation>
    </message>
    <message>
        <source>Ersetzen</source>
        <translation>Ersätt</translation>
    </message>
    <message>
        <source>Ersetzen durch</source>
        <translation>Ersätt med</translation>
    </message>
    <message>
        <source>Exportieren</source>
        <translation>Exportera</translation>
    </message>
    <message>
        <source>Fehler</source>
        <translation>Fel</translation>
    </message>
    <message>
        <source>Fertig</source>
        <translation>Klar</translation>
    </message>
    <message>
        <source>Französisch</source>
        <translation>Franska</translation>
    </message>
    <message>
        <source>Fundstellen</source>
        <translation>Träffar</translation>
    </message>
    <message>
        <source>Füllstand</source>
        <translation>Fyllnadsnivå</translation>
    </message>
    <message>
        <source>Für das aktive Modell ist noch kein %@-Key hinterlegt.</source>
        <translation>Ingen %@-nyckel är sparad ännu för den aktiva modellen.</translation>
    </message>
    <message>
        <source>Für die Transkription – lokal, einmalig herunterladen. Größere Modelle sind genauer, aber langsamer. Optional die Neural Engine pro Modell laden.</source>
        <translation>För transkribering – lokalt, laddas ner en gång. Större modeller är noggrannare men långsammare. Ladda valfritt Neural Engine per modell.</translation>
    </message>
    <message>
        <source>Für die macOS-Version: Die Neural Engine beschleunigt dort den Encoder. Unter Linux bleibt er ungenutzt.</source>
        <translation>För macOS-versionen: där snabbar Neural Engine upp kodaren. På Linux används den inte.</translation>
    </message>
    <message>
        <source>Für die optionale Textüberarbeitung und Sprechernamen kannst du einen Key von **Anthropic** und/oder **OpenAI** hinterlegen und das aktive Modell wählen. Transkribieren funktioniert auch ganz ohne KI.</source>
        <translation>För valfri textbearbetning och talarnamn kan du spara en nyckel från **Anthropic** och/eller **OpenAI** och välja den aktiva modellen. Transkribering fungerar även helt utan AI.</translation>
    </message>
    <message>
        <source>Gesamtdauer</source>
        <translation>Total längd</translation>
    </message>
    <message>
        <source>Groß-/Kleinschreibung</source>
        <translation>Skiftlägeskänslig</translation>
    </message>
    <message>
        <source>Guter Standard.</source>
        <translation>Ett bra standardval.</translation>
    </message>
    <message>
        <source>Hilfe</source>
        <translation>Hjälp</translation>
    </message>
    <message>
        <source>Hilfetext</source>
        <translation>Hjälptext</translation>
    </message>
    <message>
        <source>Hilfethemen</source>
        <translation>Hjälpavsnitt</translation>
    </message>
    <message>
        <source>Im Dateimanager zeigen</source>
        <translation>Visa i filhanteraren</translation>
    </message>
    <message>
        <source>Im Finder zeigen</source>
        <translation>Visa i Finder</translation>
    </message>
    <message>
        <source>Interview</source>
        <translation>Intervju</translation>
    </message>
    <message>
        <source>Interview starten</source>
        <translation>Starta intervju</translation>
    </message>
    <message>
        <source>Interview vorbereiten</source>
        <translation>Förbered intervju</translation>
    </message>
    <message>
        <source>Interview: Live-Sprechererkennung</source>
        <translation>Intervju: live-talaridentifiering</translation>
    </message>
    <message>
        <source>Kein API-Key für den gewählten Anbieter hinterlegt. Bitte in den Einstellungen eintragen.</source>
        <translation>Ingen API-nyckel sparad för den valda leverantören. Ange en i inställningarna.</translation>
    </message>
    <message>
        <source>KI aktivieren (optional)</source>
        <translation>Aktivera AI (valfritt)</translation>
    </message>
    <message>
        <source>KI-Textüberarbeitung &amp; Sprechernamen</source>
        <translation>AI-textbearbetning &amp; talarnamn</translation>
    </message>
    <message>
        <source>Kein Modell ausgewählt/installiert.</source>
        <translation>Ingen modell vald/installerad.</translation>
    </message>
    <message>
        <source>Kein Modell installiert</source>
        <translation>Ingen modell installerad</translation>
    </message>
    <message>
        <source>KI-Überarbeitung</source>
        <translation>AI-bearbetning</translation>
    </message>
    <message>
        <source>Lade Sprecher-Modelle (einmalig)…</source>
        <translation>Laddar talarmodeller (en gång)…</translation>
    </message>
    <message>
        <source>Lokale Transkription mit whisper.cpp</source>
        <translation>Lokal transkribering med whisper.cpp</translation>
    </message>
    <message>
        <source>Lokale Transkription mit whisper.cpp (Metal / Neural Engine)</source>
        <translation>Lokal transkribering med whisper.cpp (Metal / Neural Engine)</translation>
    </message>
    <message>
        <source>Sprecher-Modelle konnten nicht geladen werden.</source>
        <translation>Talarmodellerna kunde inte laddas.</translation>
    </message>
    <message>
        <source>komplett neu</source>
        <translation>helt omskriven</translation>
    </message>
    <message>
        <source>Kopieren</source>
        <translation>Kopiera</translation>
    </message>
    <message>
        <source>Kopiert</source>
        <translation>Kopierat</translation>
    </message>
    <message>
        <source>Korrektur</source>
        <translation>Korrigering</translation>
    </message>
    <message>
        <source>Korrektur entfernen</source>
        <translation>Ta bort korrigering</translation>
    </message>
    <message>
        <source>Korrektur erstellen…</source>
        <translation>Skapa korrigering…</translation>
    </message>
    <message>
        <source>Korrekturen</source>
        <translation>Korrigeringar</translation>
    </message>
    <message>
        <source>Korrigieren</source>
        <translation>Korrigera</translation>
    </message>
    <message>
        <source>Lade mindestens ein Modell, um fortzufahren.</source>
        <translation>Ladda ner minst en modell för att fortsätta.</translation>
    </message>
    <message>
        <source>Lade zuerst ein Modell in den Einstellungen.</source>
        <translation>Ladda först ned en modell i inställningarna.</translation>
    </message>
    <message>
        <source>Laden</source>
        <translation>Hämta</translation>
    </message>
    <message>
        <source>leicht geglättet</source>
        <translation>lätt utjämnad</translation>
    </message>
    <message>
        <source>Live-Sprecher (Beta)</source>
        <translation>Live-talare (beta)</translation>
    </message>
    <message>
        <source>Live-Transkription während der Aufnahme.</source>
        <translation>Live-transkribering under inspelningen.</translation>
    </message>
    <message>
        <source>Los geht's</source>
        <translation>Nu kör vi</translation>
    </message>
    <message>
        <source>Löschen</source>
        <translation>Radera</translation>
    </message>
    <message>
        <source>Mit anderen Einstellungen (Modell/Sprache/Sprecher) erneut transkribieren</source>
        <translation>Transkribera igen med andra inställningar (modell/språk/talare)</translation>
    </message>
    <message>
        <source>Modell</source>
        <translation>Modell</translation>
    </message>
    <message>
        <source>Modell löschen</source>
        <translation>Ta bort modell</translation>
    </message>
    <message>
        <source>Modelle</source>
        <translation>Modeller</translation>
    </message>
    <message>
        <source>Modelle &amp; Einstellungen</source>
        <translation>Modeller och inställningar</translation>
    </message>
    <message>
        <source>Neu</source>
        <translation>Ny</translation>
    </message>
    <message>
        <source>Neu transkribieren</source>
        <translation>Transkribera igen</translation>
    </message>
    <message>
        <source>Neue Aufnahme über das Mikrofon.</source>
        <translation>Ny inspelning via mikrofonen.</translation>
    </message>
    <message>
        <source>Neue Transkription</source>
        <translation>Ny transkription</translation>
    </message>
    <message>
        <source>Neural Engine aktiv</source>
        <translation>Neural Engine aktiv</translation>
    </message>
    <message>
        <source>Neural Engine laden (%lld MB)</source>
        <translation>Ladda Neural Engine (%lld MB)</translation>
    </message>
    <message>
        <source>Neural Engine lädt…</source>
        <translation>Neural Engine laddas…</translation>
    </message>
    <message>
        <source>Neural Engine von %@ entfernen</source>
        <translation>Ta bort Neural Engine för %@</translation>
    </message>
    <message>
        <source>Nur ganze Wörter</source>
        <translation>Endast hela ord</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Optional. Für die KI-Überarbeitung und die Namensergänzung bei der Sprechererkennung. Du kannst beide Anbieter pflegen und das aktive Modell wählen. Keys liegen sicher im Schlüsselbund und gehen nur an den jeweiligen Anbieter.</source>
        <translation>Valfritt. För AI-bearbetning och namn vid talaridentifiering. Du kan ange båda leverantörerna och välja den aktiva modellen. Nycklarna förvaras säkert i nyckelringen och skickas bara till respektive leverantör.</translation>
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
        <translation>Parlenta-hjälp</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Paus</translation>
    </message>
    <message>
        <source>Podcast- oder Audio-Link (Apple Podcasts, RSS, MP3)…</source>
        <translation>Podd- eller ljudlänk (Apple Podcasts, RSS, MP3)…</translation>
    </message>
    <message>
        <source>Programm für die Sprechertrennung nicht gefunden (App beschädigt?).</source>
        <translation>Programmet för talarseparering hittades inte (är appen skadad?).</translation>
    </message>
    <message>
        <source>Quelle</source>
        <translation>Källa</translation>
    </message>
    <message>
        <source>Schließen</source>
        <translation>Stäng</translation>
    </message>
    <message>
        <source>Schnell, für Deutsch grob.</source>
        <translation>Snabb, grov för tyska.</translation>
    </message>
    <message>
        <source>Schwedisch</source>
        <translation>Svenska</translation>
    </message>
    <message>
        <source>Speichern</source>
        <translation>Spara</translation>
    </message>
    <message>
        <source>Speichern fehlgeschlagen (%@)</source>
        <translation>det gick inte att spara (%@)</translation>
    </message>
    <message>
        <source>Sprache</source>
        <translation>Språk</translation>
    </message>
    <message>
        <source>Sprache aus Audio- und Videodateien in Text – vollständig lokal auf deinem Linux-Rechner.</source>
        <translation>Tal från ljud- och videofiler till text – helt lokalt på din Linux-dator.</translation>
    </message>
    <message>
        <source>Sprache aus Audio- und Videodateien in Text – vollständig lokal auf deinem Mac.</source>
        <translation>Tal från ljud- och videofiler till text – helt lokalt på din Mac.</translation>
    </message>
    <message>
        <source>Sprachmodell laden</source>
        <translation>Ladda ner en talmodell</translation>
    </message>
    <message>
        <source>Sprecher</source>
        <translation>Talare</translation>
    </message>
    <message>
        <source>Sprechererkennung</source>
        <translation>Talaridentifiering</translation>
    </message>
    <message>
        <source>Sprechertrennung fehlgeschlagen</source>
        <translation>Talarsepareringen misslyckades</translation>
    </message>
    <message>
        <source>Später</source>
        <translation>Senare</translation>
    </message>
    <message>
        <source>Stufe %lld</source>
        <translation>Nivå %lld</translation>
    </message>
    <message>
        <source>Stufe %lld – %@</source>
        <translation>Nivå %lld – %@</translation>
    </message>
    <message>
        <source>Stufe %lld…</source>
        <translation>Nivå %lld…</translation>
    </message>
    <message>
        <source>Stufe 1: schonend · Stufe 2: gründlich, Reihenfolge bleibt · Stufe 3: komplett neu, auch chronologisch</source>
        <translation>Nivå 1: varsam · Nivå 2: grundlig, ordningen behålls · Nivå 3: helt ny, även kronologisk</translation>
    </message>
    <message>
        <source>Suchen</source>
        <translation>Sök</translation>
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
        <translation>Textfil (.txt)</translation>
    </message>
    <message>
        <source>Transkribiere… %lld %%  ·  %@ s</source>
        <translation>Transkriberar… %lld %%  ·  %@ s</translation>
    </message>
    <message>
        <source>Transkript</source>
        <translation>Transkription</translation>
    </message>
    <message>
        <source>Transkription löschen?</source>
        <translation>Radera transkriptionen?</translation>
    </message>
    <message>
        <source>Transkription starten</source>
        <translation>Starta transkribering</translation>
    </message>
    <message>
        <source>Unerwartete Antwort der API.</source>
        <translation>Oväntat svar från API:et.</translation>
    </message>
    <message>
        <source>Untertitel (.srt)</source>
        <translation>Undertexter (.srt)</translation>
    </message>
    <message>
        <source>Verarbeitung</source>
        <translation>Bearbetning</translation>
    </message>
    <message>
        <source>Verlauf</source>
        <translation>Historik</translation>
    </message>
    <message>
        <source>Version %@</source>
        <translation>Version %@</translation>
    </message>
    <message>
        <source>Weiter</source>
        <translation>Fortsätt</translation>
    </message>
    <message>
        <source>Wenn du die Anzahl kennst (z. B. Interview = 2), verbessert das die Trennung deutlich.</source>
        <translation>Om du vet antalet (t.ex. intervju = 2) blir separeringen mycket bättre.</translation>
    </message>
    <message>
        <source>Wiedergabe</source>
        <translation>Uppspelning</translation>
    </message>
    <message>
        <source>Willkommen bei Parlenta</source>
        <translation>Välkommen till Parlenta</translation>
    </message>
    <message>
        <source>Word (.docx)</source>
        <translation>Word (.docx)</translation>
    </message>
    <message>
        <source>Zeitlimit überschritten</source>
        <translation>tidsgränsen överskreds</translation>
    </message>
    <message>
        <source>Zeitmarken</source>
        <translation>Tidsstämplar</translation>
    </message>
    <message>
        <source>Zieh eine Audio- oder Videodatei ins Fenster oder nimm etwas auf. Weitere Modelle, die Neural Engine und einen KI-Key findest du jederzeit unter „Modelle &amp; Einstellungen“.</source>
        <translation>Dra en ljud- eller videofil till fönstret eller spela in något. Fler modeller, Neural Engine och en AI-nyckel hittar du alltid under ”Modeller &amp; inställningar”.</translation>
    </message>
    <message>
        <source>Zuerst ein Wort oder eine Phrase im Text markieren</source>
        <translation>Markera först ett ord eller en fras i texten</translation>
    </message>
    <message>
        <source>Zum Transkribieren braucht die App mindestens ein Modell. Empfohlen ist **Small** – ein guter Kompromiss aus Tempo und Genauigkeit. Alles wird nur einmal geladen und läuft dann lokal.</source>
        <translation>För att transkribera behöver appen minst en modell. **Small** rekommenderas – en bra kompromiss mellan hastighet och noggrannhet. Allt laddas ner bara en gång och körs sedan lokalt.</translation>
    </message>
    <message>
        <source>Zurück</source>
        <translation>Tillbaka</translation>
    </message>
    <message>
        <source>aktiv</source>
        <translation>aktiv</translation>
    </message>
    <message>
        <source>aus</source>
        <translation>av</translation>
    </message>
    <message>
        <source>ausgewählt</source>
        <translation>vald</translation>
    </message>
    <message>
        <source>der Server antwortet mit Status %lld</source>
        <translation>servern svarade med status %lld</translation>
    </message>
    <message>
        <source>entfernen</source>
        <translation>ta bort</translation>
    </message>
    <message>
        <source>hinterlegt</source>
        <translation>sparad</translation>
    </message>
    <message>
        <source>keine Verbindung zum Server</source>
        <translation>ingen anslutning till servern</translation>
    </message>
    <message>
        <source>wird zu</source>
        <translation>blir</translation>
    </message>
    <message>
        <source>© 2026 Corvelin. Alle Rechte vorbehalten.</source>
        <translation>© 2026 Corvelin. Alla rättigheter förbehållna.</translation>
    </message>
    <message>
        <source>Über Corvelin</source>
        <translation>Om Corvelin</translation>
    </message>
    <message>
        <source>Über Corvelin…</source>
        <translation>Om Corvelin…</translation>
    </message>
    <message>
        <source>überarbeitet</source>
        <translation>bearbetad</translation>
    </message>
    <message>
        <source>Überarbeiteter Text</source>
        <translation>Bearbetad text</translation>
    </message>
    <message>
        <source>Übertragung abgebrochen</source>
        <translation>överföringen avbröts</translation>
    </message>
    <message>
        <source>Sprecher werden erkannt…</source>
        <translation>Identifierar talare…</translation>
    </message>
    <message>
        <source>Bereite Audio auf…</source>
        <translation>Förbereder ljud…</translation>
    </message>
    <message>
        <source>Stimmen trennen… %d %%</source>
        <translation>Separerar röster… %d %%</translation>
    </message>
    <message>
        <source>KI ergänzt Namen und Rollen…</source>
        <translation>AI lägger till namn och roller…</translation>
    </message>
    <message>
        <source>Sprecher erkennen</source>
        <translation>Identifiera talare</translation>
    </message>
    <message>
        <source>Neu erkennen</source>
        <translation>Identifiera igen</translation>
    </message>
    <message>
        <source>Trennt Sprecher über die Stimme; KI ergänzt Namen/Rollen.</source>
        <translation>Separerar talare via rösten; AI lägger till namn/roller.</translation>
    </message>
    <message>
        <source>Trennt Sprecher über die Stimme. Ein API-Key ergänzt Namen/Rollen.</source>
        <translation>Separerar talare via rösten. En API-nyckel lägger till namn/roller.</translation>
    </message>
    <message>
        <source>•</source>
        <translation>•</translation>
    </message>
    <message>
        <source>Weiterleitung abgelehnt</source>
        <translation>Omdirigering nekad</translation>
    </message>
    <message>
        <source>Datei zu groß</source>
        <translation>Filen är för stor</translation>
    </message>
    <message>
        <source>Netzwerkfehler</source>
        <translation>Nätverksfel</translation>
    </message>
    <message>
        <source>Das sieht nicht nach einem gültigen Link aus.</source>
        <translation>Det ser inte ut som en giltig länk.</translation>
    </message>
    <message>
        <source>Spotify-Links lassen sich nicht laden – Spotify gibt kein herunterladbares Audio heraus. Nutze den Apple-Podcasts-, RSS- oder direkten Audio-Link.</source>
        <translation>Spotify-länkar kan inte laddas – Spotify ger inget nedladdningsbart ljud. Använd Apple Podcasts-, RSS- eller den direkta ljudlänken.</translation>
    </message>
    <message>
        <source>Diese Apple-Podcasts-Folge konnte nicht aufgelöst werden. Versuch es mit dem RSS-Feed oder dem direkten Audio-Link.</source>
        <translation>Det här Apple Podcasts-avsnittet kunde inte hittas. Försök med RSS-flödet eller den direkta ljudlänken.</translation>
    </message>
    <message>
        <source>Im Feed wurde keine Audiodatei gefunden.</source>
        <translation>Ingen ljudfil hittades i flödet.</translation>
    </message>
    <message>
        <source>Unter diesem Link wurde kein Podcast-Audio gefunden. Nutze einen Apple-Podcasts-, RSS- oder direkten Audio-Link.</source>
        <translation>Inget podcastljud hittades på den här länken. Använd en Apple Podcasts-, RSS- eller direkt ljudlänk.</translation>
    </message>
    <message>
        <source>Podcast</source>
        <translation>Podcast</translation>
    </message>
    <message>
        <source>Podcast-Episode</source>
        <translation>Podcastavsnitt</translation>
    </message>
    <message>
        <source>Link wird aufgelöst…</source>
        <translation>Länken löses upp…</translation>
    </message>
    <message>
        <source>Episode wird geladen…</source>
        <translation>Avsnittet laddas…</translation>
    </message>
    <message>
        <source>Zeitüberschreitung</source>
        <translation>Tidsgränsen överskreds</translation>
    </message>
    <message>
        <source>Übertragung zu langsam</source>
        <translation>Överföringen är för långsam</translation>
    </message>
    <message>
        <source>Audio aufnehmen</source>
        <translation>Spela in ljud</translation>
    </message>
    <message>
        <source>Aufnahmedauer</source>
        <translation>Inspelningstid</translation>
    </message>
    <message>
        <source>Die Spracherkennung ist fehlgeschlagen.</source>
        <translation>Taligenkänningen misslyckades.</translation>
    </message>
    <message>
        <source>Eingangspegel</source>
        <translation>Ingångsnivå</translation>
    </message>
    <message>
        <source>Interview-Modus</source>
        <translation>Intervjuläge</translation>
    </message>
    <message>
        <source>Kein Mikrofon-Zugriff. Bitte in Systemeinstellungen → Datenschutz → Mikrofon erlauben.</source>
        <translation>Ingen mikrofonåtkomst. Tillåt den i Systeminställningar → Integritet → Mikrofon.</translation>
    </message>
    <message>
        <source>Kein Mikrofon-Zugriff. Bitte prüfen, ob ein Mikrofon angeschlossen und in den Audio-Einstellungen des Systems freigegeben ist.</source>
        <translation>Ingen mikrofonåtkomst. Kontrollera att en mikrofon är ansluten och aktiverad i systemets ljudinställningar.</translation>
    </message>
    <message>
        <source>Stopp &amp; Speichern</source>
        <translation>Stoppa och spara</translation>
    </message>
    <message>
        <source>Stopp &amp; Transkribieren</source>
        <translation>Stoppa och transkribera</translation>
    </message>
    <message>
        <source>Transkribiert live mit; Sprecher-Labels erscheinen und aktualisieren sich während der Aufnahme.</source>
        <translation>Transkriberar live; talaretiketter visas och uppdateras under inspelningen.</translation>
    </message>
    <message>
        <source>Warte auf die ersten Wörter…</source>
        <translation>Väntar på de första orden…</translation>
    </message>
    <message>
        <source>Wird abgeschlossen…</source>
        <translation>Avslutas…</translation>
    </message>
    <message>
        <source>Mikrofon getrennt</source>
        <translation>Mikrofonen kopplades från</translation>
    </message>
    <message>
        <source>Kein freier Speicherplatz</source>
        <translation>Inget ledigt diskutrymme</translation>
    </message>
    <message>
        <source>Das Mikrofon meldet einen Fehler.</source>
        <translation>Mikrofonen rapporterar ett fel.</translation>
    </message>
    <message>
        <source>Die Aufnahme wurde unterbrochen: %@</source>
        <translation>Inspelningen avbröts: %@</translation>
    </message>
    <message>
        <source>Eine unterbrochene Aufnahme wurde wiederhergestellt.</source>
        <translation>En avbruten inspelning återställdes.</translation>
    </message>
    <message>
        <source>Aufnahme wird abgeschlossen… noch %@</source>
        <translation>Inspelningen avslutas… %@ kvar</translation>
    </message>
    <message>
        <source>Die Aufnahme konnte nicht gesichert werden.</source>
        <translation>Inspelningen kunde inte sparas.</translation>
    </message>
    <message>
        <source>Die Aufnahme konnte nicht kodiert werden.</source>
        <translation>Inspelningen kunde inte kodas.</translation>
    </message>
</context>
</TS>
