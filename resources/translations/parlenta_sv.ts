<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="sv" sourcelanguage="de">
<context>
    <name>Parlenta</name>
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
        <source>Ansicht</source>
        <translation>Visning</translation>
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
        <source>Aufnahme</source>
        <translation>Inspelning</translation>
    </message>
    <message>
        <source>Aufnahme und Transkript werden dauerhaft entfernt.</source>
        <translation>Inspelningen och transkriptionen tas bort permanent.</translation>
    </message>
    <message>
        <source>Aufnehmen</source>
        <translation>Spela in</translation>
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
        <source>Beste Qualität, auf Apple Silicon flott.</source>
        <translation>Bästa kvalitet, snabb på Apple Silicon.</translation>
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
        <source>Diese Transkription löschen</source>
        <translation>Radera den här transkriptionen</translation>
    </message>
    <message>
        <source>Einstellungen</source>
        <translation>Inställningar</translation>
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
        <source>Fundstellen</source>
        <translation>Träffar</translation>
    </message>
    <message>
        <source>Füllstand</source>
        <translation>Fyllnadsnivå</translation>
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
        <source>Kein Modell ausgewählt/installiert.</source>
        <translation>Ingen modell vald/installerad.</translation>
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
        <source>Lade zuerst ein Modell in den Einstellungen.</source>
        <translation>Ladda först ned en modell i inställningarna.</translation>
    </message>
    <message>
        <source>Laden</source>
        <translation>Hämta</translation>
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
        <source>Neue Transkription</source>
        <translation>Ny transkription</translation>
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
        <source>Quelle</source>
        <translation>Källa</translation>
    </message>
    <message>
        <source>Schnell, für Deutsch grob.</source>
        <translation>Snabb, grov för tyska.</translation>
    </message>
    <message>
        <source>Sprecher</source>
        <translation>Talare</translation>
    </message>
    <message>
        <source>Stufe %lld</source>
        <translation>Nivå %lld</translation>
    </message>
    <message>
        <source>Suchen</source>
        <translation>Sök</translation>
    </message>
    <message>
        <source>Textdatei (.txt)</source>
        <translation>Textfil (.txt)</translation>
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
        <source>Wiedergabe</source>
        <translation>Uppspelning</translation>
    </message>
    <message>
        <source>Word (.docx)</source>
        <translation>Word (.docx)</translation>
    </message>
    <message>
        <source>Zeitmarken</source>
        <translation>Tidsstämplar</translation>
    </message>
    <message>
        <source>Zuerst ein Wort oder eine Phrase im Text markieren</source>
        <translation>Markera först ett ord eller en fras i texten</translation>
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
        <source>wird zu</source>
        <translation>blir</translation>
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
        <source>Überarbeiteter Text</source>
        <translation>Bearbetad text</translation>
    </message>
</context>
</TS>
