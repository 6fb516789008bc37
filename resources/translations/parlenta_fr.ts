<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr" sourcelanguage="de">
<context>
    <name>Parlenta</name>
    <message>
        <source>%lld %%</source>
        <translation>%lld %%</translation>
    </message>
    <message>
        <source>%lld Stelle(n) werden ersetzt</source>
        <translation>%lld occurrence(s) seront remplacées</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Abgebrochen.</source>
        <translation>Annulé.</translation>
    </message>
    <message>
        <source>Abgespielte Zeit</source>
        <translation>Temps écoulé</translation>
    </message>
    <message>
        <source>Abspielen</source>
        <translation>Lire</translation>
    </message>
    <message>
        <source>Abspielposition</source>
        <translation>Position de lecture</translation>
    </message>
    <message>
        <source>Ansicht</source>
        <translation>Affichage</translation>
    </message>
    <message>
        <source>Audio- oder Videodatei hierher ziehen</source>
        <translation>Faites glisser un fichier audio ou vidéo ici</translation>
    </message>
    <message>
        <source>Audio- und Videodateien</source>
        <translation>Fichiers audio et vidéo</translation>
    </message>
    <message>
        <source>Audiodatei nicht gefunden.</source>
        <translation>Fichier audio introuvable.</translation>
    </message>
    <message>
        <source>Aufnahme</source>
        <translation>Enregistrement</translation>
    </message>
    <message>
        <source>Aufnahme und Transkript werden dauerhaft entfernt.</source>
        <translation>L’enregistrement et la transcription seront définitivement supprimés.</translation>
    </message>
    <message>
        <source>Aufnehmen</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Bei Videos wird die Tonspur transkribiert. Alles bleibt lokal auf diesem Computer.</source>
        <translation>Pour les vidéos, la piste audio est transcrite. Tout reste en local sur cet ordinateur.</translation>
    </message>
    <message>
        <source>Bei Videos wird die Tonspur transkribiert. Alles bleibt lokal auf diesem Mac.</source>
        <translation>Pour les vidéos, la piste audio est transcrite. Tout reste en local sur ce Mac.</translation>
    </message>
    <message>
        <source>Beste Qualität, auf Apple Silicon flott.</source>
        <translation>Meilleure qualité, rapide sur Apple Silicon.</translation>
    </message>
    <message>
        <source>Datei öffnen</source>
        <translation>Ouvrir un fichier</translation>
    </message>
    <message>
        <source>Datei öffnen…</source>
        <translation>Ouvrir un fichier…</translation>
    </message>
    <message>
        <source>Datenfluss</source>
        <translation>Flux de données</translation>
    </message>
    <message>
        <source>Der Schlüssel enthält unzulässige Zeichen.</source>
        <translation>La clé contient des caractères non autorisés.</translation>
    </message>
    <message>
        <source>Der Schlüssel ist leer.</source>
        <translation>La clé est vide.</translation>
    </message>
    <message>
        <source>Der Schlüssel konnte nicht aus dem Schlüsselbund entfernt werden.</source>
        <translation>Impossible de supprimer la clé du trousseau.</translation>
    </message>
    <message>
        <source>Der Schlüssel konnte nicht im Schlüsselbund gespeichert werden.</source>
        <translation>Impossible d’enregistrer la clé dans le trousseau.</translation>
    </message>
    <message>
        <source>Deutlich genauer.</source>
        <translation>Nettement plus précis.</translation>
    </message>
    <message>
        <source>Diese Transkription löschen</source>
        <translation>Supprimer cette transcription</translation>
    </message>
    <message>
        <source>Einstellungen</source>
        <translation>Réglages</translation>
    </message>
    <message>
        <source>Ergebnis</source>
        <translation>Résultat</translation>
    </message>
    <message>
        <source>Ersetzen</source>
        <translation>Remplacer</translation>
    </message>
    <message>
        <source>Ersetzen durch</source>
        <translation>Remplacer par</translation>
    </message>
    <message>
        <source>Exportieren</source>
        <translation>Exporter</translation>
    </message>
    <message>
        <source>Fehler</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>Fundstellen</source>
        <translation>Occurrences</translation>
    </message>
    <message>
        <source>Füllstand</source>
        <translation>Niveau de remplissage</translation>
    </message>
    <message>
        <source>Gesamtdauer</source>
        <translation>Durée totale</translation>
    </message>
    <message>
        <source>Groß-/Kleinschreibung</source>
        <translation>Respecter la casse</translation>
    </message>
    <message>
        <source>Guter Standard.</source>
        <translation>Un bon choix par défaut.</translation>
    </message>
    <message>
        <source>Hilfe</source>
        <translation>Aide</translation>
    </message>
    <message>
        <source>Im Dateimanager zeigen</source>
        <translation>Afficher dans le gestionnaire de fichiers</translation>
    </message>
    <message>
        <source>Im Finder zeigen</source>
        <translation>Afficher dans le Finder</translation>
    </message>
    <message>
        <source>Interview</source>
        <translation>Interview</translation>
    </message>
    <message>
        <source>Kein Modell ausgewählt/installiert.</source>
        <translation>Aucun modèle sélectionné/installé.</translation>
    </message>
    <message>
        <source>Kopieren</source>
        <translation>Copier</translation>
    </message>
    <message>
        <source>Kopiert</source>
        <translation>Copié</translation>
    </message>
    <message>
        <source>Korrektur</source>
        <translation>Correction</translation>
    </message>
    <message>
        <source>Korrektur entfernen</source>
        <translation>Supprimer la correction</translation>
    </message>
    <message>
        <source>Korrektur erstellen…</source>
        <translation>Créer une correction…</translation>
    </message>
    <message>
        <source>Korrekturen</source>
        <translation>Corrections</translation>
    </message>
    <message>
        <source>Korrigieren</source>
        <translation>Corriger</translation>
    </message>
    <message>
        <source>Lade zuerst ein Modell in den Einstellungen.</source>
        <translation>Téléchargez d’abord un modèle dans les réglages.</translation>
    </message>
    <message>
        <source>Laden</source>
        <translation>Charger</translation>
    </message>
    <message>
        <source>Löschen</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Mit anderen Einstellungen (Modell/Sprache/Sprecher) erneut transkribieren</source>
        <translation>Transcrire à nouveau avec d’autres réglages (modèle/langue/intervenants)</translation>
    </message>
    <message>
        <source>Modelle &amp; Einstellungen</source>
        <translation>Modèles et réglages</translation>
    </message>
    <message>
        <source>Neu</source>
        <translation>Nouveau</translation>
    </message>
    <message>
        <source>Neu transkribieren</source>
        <translation>Transcrire à nouveau</translation>
    </message>
    <message>
        <source>Neue Transkription</source>
        <translation>Nouvelle transcription</translation>
    </message>
    <message>
        <source>Nur ganze Wörter</source>
        <translation>Mots entiers uniquement</translation>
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
        <translation>Aide de Parlenta</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Podcast- oder Audio-Link (Apple Podcasts, RSS, MP3)…</source>
        <translation>Lien de podcast ou audio (Apple Podcasts, RSS, MP3)…</translation>
    </message>
    <message>
        <source>Quelle</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>Schnell, für Deutsch grob.</source>
        <translation>Rapide, approximatif pour l’allemand.</translation>
    </message>
    <message>
        <source>Sprecher</source>
        <translation>Intervenants</translation>
    </message>
    <message>
        <source>Stufe %lld</source>
        <translation>Niveau %lld</translation>
    </message>
    <message>
        <source>Suchen</source>
        <translation>Rechercher</translation>
    </message>
    <message>
        <source>Textdatei (.txt)</source>
        <translation>Fichier texte (.txt)</translation>
    </message>
    <message>
        <source>Transkript</source>
        <translation>Transcription</translation>
    </message>
    <message>
        <source>Transkription löschen?</source>
        <translation>Supprimer la transcription ?</translation>
    </message>
    <message>
        <source>Untertitel (.srt)</source>
        <translation>Sous-titres (.srt)</translation>
    </message>
    <message>
        <source>Verarbeitung</source>
        <translation>Traitement</translation>
    </message>
    <message>
        <source>Verlauf</source>
        <translation>Historique</translation>
    </message>
    <message>
        <source>Wiedergabe</source>
        <translation>Lecture</translation>
    </message>
    <message>
        <source>Word (.docx)</source>
        <translation>Word (.docx)</translation>
    </message>
    <message>
        <source>Zeitmarken</source>
        <translation>Horodatage</translation>
    </message>
    <message>
        <source>Zuerst ein Wort oder eine Phrase im Text markieren</source>
        <translation>Sélectionnez d’abord un mot ou une expression dans le texte</translation>
    </message>
    <message>
        <source>aktiv</source>
        <translation>actif</translation>
    </message>
    <message>
        <source>aus</source>
        <translation>désactivé</translation>
    </message>
    <message>
        <source>wird zu</source>
        <translation>devient</translation>
    </message>
    <message>
        <source>Über Corvelin</source>
        <translation>À propos de Corvelin</translation>
    </message>
    <message>
        <source>Über Corvelin…</source>
        <translation>À propos de Corvelin…</translation>
    </message>
    <message>
        <source>Überarbeiteter Text</source>
        <translation>Texte retravaillé</translation>
    </message>
</context>
</TS>
