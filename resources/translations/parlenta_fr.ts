<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr" sourcelanguage="de">
<context>
    <name>Parlenta</name>
    <message>
        <source>%@ ausgewählt</source>
        <translation>%@ sélectionné</translation>
    </message>
    <message>
        <source>%@ laden</source>
        <translation>Charger %@</translation>
    </message>
    <message>
        <source>%@ löschen</source>
        <translation>Supprimer %@</translation>
    </message>
    <message>
        <source>%@ nicht ausgewählt</source>
        <translation>%@ non sélectionné</translation>
    </message>
    <message>
        <source>%@ · %lld MB</source>
        <translation>%@ · %lld Mo</translation>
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
        <source>Adresse abgelehnt</source>
        <translation>adresse refusée</translation>
    </message>
    <message>
        <source>Aktives Modell</source>
        <translation>Modèle actif</translation>
    </message>
    <message>
        <source>Alles bereit!</source>
        <translation>Tout est prêt !</translation>
    </message>
    <message>
        <source>Ansicht</source>
        <translation>Affichage</translation>
    </message>
    <message>
        <source>Anzahl Sprecher</source>
        <translation>Nombre de locuteurs</translation>
    </message>
    <message>
        <source>API-Key nötig (Einstellungen)</source>
        <translation>Clé API requise (Réglages)</translation>
    </message>
    <message>
        <source>App-Sprache</source>
        <translation>Langue de l’app</translation>
    </message>
    <message>
        <source>Archiv konnte nicht entpackt werden</source>
        <translation>impossible de décompresser l’archive</translation>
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
        <source>Ausgabe zu groß</source>
        <translation>sortie trop volumineuse</translation>
    </message>
    <message>
        <source>Beste Qualität, braucht einen schnellen Prozessor.</source>
        <translation>Meilleure qualité, demande un processeur rapide.</translation>
    </message>
    <message>
        <source>Corvelin</source>
        <translation>Corvelin</translation>
    </message>
    <message>
        <source>Corvelin-Logo</source>
        <translation>Logo de Corvelin</translation>
    </message>
    <message>
        <source>Das Archiv der Sprecher-Modelle wurde abgelehnt.</source>
        <translation>L’archive des modèles de locuteurs a été refusée.</translation>
    </message>
    <message>
        <source>Das Transkript %@ konnte nicht gelesen werden.</source>
        <translation>Impossible de lire la transcription %@.</translation>
    </message>
    <message>
        <source>Das Transkript %@ konnte nicht gelesen werden und wurde aus dem Verlauf entfernt.</source>
        <translation>Impossible de lire la transcription %@ ; elle a été retirée de l’historique.</translation>
    </message>
    <message>
        <source>Das Transkript konnte nicht gespeichert werden: %@</source>
        <translation>Impossible d’enregistrer la transcription : %@</translation>
    </message>
    <message>
        <source>Das Transkript konnte nicht gelöscht werden: %@</source>
        <translation>Impossible de supprimer la transcription : %@</translation>
    </message>
    <message>
        <source>Datei unvollständig</source>
        <translation>fichier incomplet</translation>
    </message>
    <message>
        <source>Der Dienst hat zu lange nichts gesendet (Zeitüberschreitung).</source>
        <translation>Le service n’a rien envoyé pendant trop longtemps (délai dépassé).</translation>
    </message>
    <message>
        <source>Die Anfrage wurde vom Modell abgelehnt.</source>
        <translation>La requête a été refusée par le modèle.</translation>
    </message>
    <message>
        <source>Die Antwort der KI wurde abgeschnitten (Längengrenze erreicht).</source>
        <translation>La réponse de l’IA a été tronquée (limite de longueur atteinte).</translation>
    </message>
    <message>
        <source>Die Änderung konnte nicht gespeichert werden: %@</source>
        <translation>Impossible d’enregistrer la modification : %@</translation>
    </message>
    <message>
        <source>Die Datei %@ konnte nicht geschrieben werden: %@</source>
        <translation>Impossible d’écrire le fichier %@ : %@</translation>
    </message>
    <message>
        <source>Unbekannter Fehler.</source>
        <translation>Erreur inconnue.</translation>
    </message>
    <message>
        <source>Auf dem Datenträger ist kein Platz mehr frei.</source>
        <translation>Il n’y a plus d’espace libre sur le disque.</translation>
    </message>
    <message>
        <source>Der Datenträger ist schreibgeschützt.</source>
        <translation>Le disque est protégé en écriture.</translation>
    </message>
    <message>
        <source>Dafür fehlt die Berechtigung.</source>
        <translation>L’autorisation nécessaire manque.</translation>
    </message>
    <message>
        <source>Das Speicherkontingent ist aufgebraucht.</source>
        <translation>Le quota de stockage est épuisé.</translation>
    </message>
    <message>
        <source>Beim Lesen oder Schreiben des Datenträgers ist ein Fehler aufgetreten.</source>
        <translation>Une erreur s’est produite lors de la lecture ou de l’écriture du disque.</translation>
    </message>
    <message>
        <source>Die Datei oder der Ordner ist nicht vorhanden.</source>
        <translation>Le fichier ou le dossier n’existe pas.</translation>
    </message>
    <message>
        <source>Der Ordner des Transkripts konnte nicht angelegt werden. %@</source>
        <translation>Impossible de créer le dossier de la transcription. %@</translation>
    </message>
    <message>
        <source>Die Audiodatei konnte nicht kopiert werden. %@</source>
        <translation>Impossible de copier le fichier audio. %@</translation>
    </message>
    <message>
        <source>Das Dokument des Transkripts konnte nicht geschrieben werden. %@</source>
        <translation>Impossible d’écrire le document de la transcription. %@</translation>
    </message>
    <message>
        <source>Der Zeitpunkt des Transkripts ist ungültig.</source>
        <translation>L’heure de la transcription n’est pas valide.</translation>
    </message>
    <message>
        <source>Das Dokument des Transkripts konnte nicht kodiert werden.</source>
        <translation>Impossible d’encoder le document de la transcription.</translation>
    </message>
    <message>
        <source>Das Dokument des Transkripts konnte nicht gelesen werden.</source>
        <translation>Impossible de lire le document de la transcription.</translation>
    </message>
    <message>
        <source>Das Dokument des Transkripts ist beschädigt.</source>
        <translation>Le document de la transcription est endommagé.</translation>
    </message>
    <message>
        <source>Das Word-Dokument konnte nicht erstellt werden.</source>
        <translation>Impossible de créer le document Word.</translation>
    </message>
    <message>
        <source>Das PDF konnte nicht erstellt werden.</source>
        <translation>Impossible de créer le PDF.</translation>
    </message>
    <message>
        <source>Aufnahme</source>
        <translation>Enregistrement</translation>
    </message>
    <message>
        <source>Aufnahme starten</source>
        <translation>Démarrer l’enregistrement</translation>
    </message>
    <message>
        <source>Aufnahme und Transkript werden dauerhaft entfernt.</source>
        <translation>L’enregistrement et la transcription seront définitivement supprimés.</translation>
    </message>
    <message>
        <source>Aufnahme vorbereiten</source>
        <translation>Préparer l’enregistrement</translation>
    </message>
    <message>
        <source>Aufnahme konnte nicht gestartet werden.</source>
        <translation>L’enregistrement n’a pas pu démarrer.</translation>
    </message>
    <message>
        <source>Aufnahme wird abgeschlossen…</source>
        <translation>Finalisation de l’enregistrement…</translation>
    </message>
    <message>
        <source>Ein Sprecher-Modell ließ sich nicht laden; es wird beim nächsten Versuch neu heruntergeladen.</source>
        <translation>Un modèle de locuteurs n’a pas pu être chargé ; il sera de nouveau téléchargé à la prochaine tentative.</translation>
    </message>
    <message>
        <source>Kein Mikrofon gefunden.</source>
        <translation>Aucun microphone trouvé.</translation>
    </message>
    <message>
        <source>Das Mikrofon nimmt nicht mit 16 kHz auf.</source>
        <translation>Le microphone n’enregistre pas en 16 kHz.</translation>
    </message>
    <message>
        <source>Aufnehmen</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Automatisch</source>
        <translation>Automatique</translation>
    </message>
    <message>
        <source>Beenden</source>
        <translation>Quitter</translation>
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
        <source>Bereit zum Transkribieren</source>
        <translation>Prêt à transcrire</translation>
    </message>
    <message>
        <source>Bereit – du kannst fortfahren.</source>
        <translation>Prêt – vous pouvez continuer.</translation>
    </message>
    <message>
        <source>Beschleunigt den Encoder über die Neural Engine und spart Strom.</source>
        <translation>Accélère l’encodeur grâce au Neural Engine et économise de l’énergie.</translation>
    </message>
    <message>
        <source>Beste Qualität, auf Apple Silicon flott.</source>
        <translation>Meilleure qualité, rapide sur Apple Silicon.</translation>
    </message>
    <message>
        <source>Beta-Funktionen</source>
        <translation>Fonctions bêta</translation>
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
        <source>Deutsch</source>
        <translation>Allemand</translation>
    </message>
    <message>
        <source>Diarisiert während des Interviews periodisch – Sprecher-Labels erscheinen und verschieben sich noch. Experimentell, kostet Rechenleistung. Ohne diese Option kannst du Sprecher nach der Aufnahme wie gewohnt erkennen.</source>
        <translation>Sépare périodiquement les locuteurs pendant l’interview – les étiquettes apparaissent et peuvent encore bouger. Expérimental, demande de la puissance de calcul. Sans cette option, vous pouvez détecter les locuteurs après l’enregistrement comme d’habitude.</translation>
    </message>
    <message>
        <source>Diese Transkription löschen</source>
        <translation>Supprimer cette transcription</translation>
    </message>
    <message>
        <source>Download fehlgeschlagen: %@</source>
        <translation>Échec du téléchargement : %@</translation>
    </message>
    <message>
        <source>Einstellungen</source>
        <translation>Réglages</translation>
    </message>
    <message>
        <source>Englisch</source>
        <translation>Anglais</translation>
    </message>
    <message>
        <source>Entfernen</source>
        <translation>Supprimer</translation>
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
        <source>Fertig</source>
        <translation>Terminé</translation>
    </message>
    <message>
        <source>Französisch</source>
        <translation>Français</translation>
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
        <source>Für das aktive Modell ist noch kein %@-Key hinterlegt.</source>
        <translation>Aucune clé %@ n’est encore enregistrée pour le modèle actif.</translation>
    </message>
    <message>
        <source>Für die Transkription – lokal, einmalig herunterladen. Größere Modelle sind genauer, aber langsamer. Optional die Neural Engine pro Modell laden.</source>
        <translation>Pour la transcription – en local, à télécharger une seule fois. Les modèles plus grands sont plus précis, mais plus lents. En option, chargez le Neural Engine pour chaque modèle.</translation>
    </message>
    <message>
        <source>Für die macOS-Version: Die Neural Engine beschleunigt dort den Encoder. Unter Linux bleibt er ungenutzt.</source>
        <translation>Pour la version macOS : le Neural Engine y accélère l’encodeur. Sous Linux, il reste inutilisé.</translation>
    </message>
    <message>
        <source>Für die optionale Textüberarbeitung und Sprechernamen kannst du einen Key von **Anthropic** und/oder **OpenAI** hinterlegen und das aktive Modell wählen. Transkribieren funktioniert auch ganz ohne KI.</source>
        <translation>Pour la révision facultative du texte et les noms des locuteurs, vous pouvez enregistrer une clé **Anthropic** et/ou **OpenAI** et choisir le modèle actif. La transcription fonctionne aussi sans aucune IA.</translation>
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
        <source>Hilfetext</source>
        <translation>Texte d’aide</translation>
    </message>
    <message>
        <source>Hilfethemen</source>
        <translation>Rubriques d’aide</translation>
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
        <source>Interview starten</source>
        <translation>Démarrer l’interview</translation>
    </message>
    <message>
        <source>Interview vorbereiten</source>
        <translation>Préparer l’interview</translation>
    </message>
    <message>
        <source>Interview: Live-Sprechererkennung</source>
        <translation>Interview : détection des locuteurs en direct</translation>
    </message>
    <message>
        <source>Kein API-Key für den gewählten Anbieter hinterlegt. Bitte in den Einstellungen eintragen.</source>
        <translation>Aucune clé API n’est enregistrée pour le fournisseur choisi. Veuillez en saisir une dans les réglages.</translation>
    </message>
    <message>
        <source>KI aktivieren (optional)</source>
        <translation>Activer l’IA (facultatif)</translation>
    </message>
    <message>
        <source>KI-Textüberarbeitung &amp; Sprechernamen</source>
        <translation>Révision du texte par IA &amp; noms des locuteurs</translation>
    </message>
    <message>
        <source>Kein Modell ausgewählt/installiert.</source>
        <translation>Aucun modèle sélectionné/installé.</translation>
    </message>
    <message>
        <source>Kein Modell installiert</source>
        <translation>Aucun modèle installé</translation>
    </message>
    <message>
        <source>KI-Überarbeitung</source>
        <translation>Révision par l’IA</translation>
    </message>
    <message>
        <source>Lade Sprecher-Modelle (einmalig)…</source>
        <translation>Chargement des modèles de locuteurs (une seule fois)…</translation>
    </message>
    <message>
        <source>Lokale Transkription mit whisper.cpp</source>
        <translation>Transcription locale avec whisper.cpp</translation>
    </message>
    <message>
        <source>Lokale Transkription mit whisper.cpp (Metal / Neural Engine)</source>
        <translation>Transcription locale avec whisper.cpp (Metal / Neural Engine)</translation>
    </message>
    <message>
        <source>Sprecher-Modelle konnten nicht geladen werden.</source>
        <translation>Les modèles de locuteurs n’ont pas pu être chargés.</translation>
    </message>
    <message>
        <source>komplett neu</source>
        <translation>entièrement réécrit</translation>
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
        <source>Lade mindestens ein Modell, um fortzufahren.</source>
        <translation>Téléchargez au moins un modèle pour continuer.</translation>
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
        <source>leicht geglättet</source>
        <translation>légèrement lissé</translation>
    </message>
    <message>
        <source>Live-Sprecher (Beta)</source>
        <translation>Locuteurs en direct (bêta)</translation>
    </message>
    <message>
        <source>Live-Transkription während der Aufnahme.</source>
        <translation>Transcription en direct pendant l’enregistrement.</translation>
    </message>
    <message>
        <source>Los geht's</source>
        <translation>C’est parti</translation>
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
        <source>Modell</source>
        <translation>Modèle</translation>
    </message>
    <message>
        <source>Modell löschen</source>
        <translation>Supprimer le modèle</translation>
    </message>
    <message>
        <source>Modelle</source>
        <translation>Modèles</translation>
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
        <source>Neue Aufnahme über das Mikrofon.</source>
        <translation>Nouvel enregistrement avec le microphone.</translation>
    </message>
    <message>
        <source>Neue Transkription</source>
        <translation>Nouvelle transcription</translation>
    </message>
    <message>
        <source>Neural Engine aktiv</source>
        <translation>Neural Engine actif</translation>
    </message>
    <message>
        <source>Neural Engine laden (%lld MB)</source>
        <translation>Charger le Neural Engine (%lld Mo)</translation>
    </message>
    <message>
        <source>Neural Engine lädt…</source>
        <translation>Chargement du Neural Engine…</translation>
    </message>
    <message>
        <source>Neural Engine von %@ entfernen</source>
        <translation>Retirer le Neural Engine de %@</translation>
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
        <source>Optional. Für die KI-Überarbeitung und die Namensergänzung bei der Sprechererkennung. Du kannst beide Anbieter pflegen und das aktive Modell wählen. Keys liegen sicher im Schlüsselbund und gehen nur an den jeweiligen Anbieter.</source>
        <translation>Facultatif. Pour la révision par IA et l’ajout des noms lors de la détection des locuteurs. Vous pouvez enregistrer les deux fournisseurs et choisir le modèle actif. Les clés sont conservées en sécurité dans le trousseau et ne vont qu’à leur fournisseur.</translation>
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
        <source>Programm für die Sprechertrennung nicht gefunden (App beschädigt?).</source>
        <translation>Programme de séparation des locuteurs introuvable (app endommagée ?).</translation>
    </message>
    <message>
        <source>Quelle</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>Schließen</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Schnell, für Deutsch grob.</source>
        <translation>Rapide, approximatif pour l’allemand.</translation>
    </message>
    <message>
        <source>Schwedisch</source>
        <translation>Suédois</translation>
    </message>
    <message>
        <source>Speichern</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Speichern fehlgeschlagen (%@)</source>
        <translation>échec de l’enregistrement (%@)</translation>
    </message>
    <message>
        <source>Sprache</source>
        <translation>Langue</translation>
    </message>
    <message>
        <source>Sprache aus Audio- und Videodateien in Text – vollständig lokal auf deinem Linux-Rechner.</source>
        <translation>La parole des fichiers audio et vidéo en texte – entièrement en local sur votre ordinateur Linux.</translation>
    </message>
    <message>
        <source>Sprache aus Audio- und Videodateien in Text – vollständig lokal auf deinem Mac.</source>
        <translation>La parole des fichiers audio et vidéo en texte – entièrement en local sur votre Mac.</translation>
    </message>
    <message>
        <source>Sprachmodell laden</source>
        <translation>Télécharger un modèle vocal</translation>
    </message>
    <message>
        <source>Sprecher</source>
        <translation>Intervenants</translation>
    </message>
    <message>
        <source>Sprechererkennung</source>
        <translation>Détection des locuteurs</translation>
    </message>
    <message>
        <source>Sprechertrennung fehlgeschlagen</source>
        <translation>Échec de la séparation des locuteurs</translation>
    </message>
    <message>
        <source>Später</source>
        <translation>Plus tard</translation>
    </message>
    <message>
        <source>Stufe %lld</source>
        <translation>Niveau %lld</translation>
    </message>
    <message>
        <source>Stufe %lld – %@</source>
        <translation>Niveau %lld – %@</translation>
    </message>
    <message>
        <source>Stufe %lld…</source>
        <translation>Niveau %lld…</translation>
    </message>
    <message>
        <source>Stufe 1: schonend · Stufe 2: gründlich, Reihenfolge bleibt · Stufe 3: komplett neu, auch chronologisch</source>
        <translation>Niveau 1 : en douceur · Niveau 2 : en profondeur, l’ordre est conservé · Niveau 3 : entièrement nouveau, aussi chronologique</translation>
    </message>
    <message>
        <source>Suchen</source>
        <translation>Rechercher</translation>
    </message>
    <message>
        <source>System (Linux)</source>
        <translation>Système (Linux)</translation>
    </message>
    <message>
        <source>System (macOS)</source>
        <translation>Système (macOS)</translation>
    </message>
    <message>
        <source>Textdatei (.txt)</source>
        <translation>Fichier texte (.txt)</translation>
    </message>
    <message>
        <source>Transkribiere… %lld %%  ·  %@ s</source>
        <translation>Transcription… %lld %%  ·  %@ s</translation>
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
        <source>Transkription starten</source>
        <translation>Lancer la transcription</translation>
    </message>
    <message>
        <source>Unerwartete Antwort der API.</source>
        <translation>Réponse inattendue de l’API.</translation>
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
        <source>Version %@</source>
        <translation>Version %@</translation>
    </message>
    <message>
        <source>Weiter</source>
        <translation>Continuer</translation>
    </message>
    <message>
        <source>Wenn du die Anzahl kennst (z. B. Interview = 2), verbessert das die Trennung deutlich.</source>
        <translation>Si vous connaissez le nombre (p. ex. interview = 2), la séparation est nettement meilleure.</translation>
    </message>
    <message>
        <source>Wiedergabe</source>
        <translation>Lecture</translation>
    </message>
    <message>
        <source>Willkommen bei Parlenta</source>
        <translation>Bienvenue dans Parlenta</translation>
    </message>
    <message>
        <source>Word (.docx)</source>
        <translation>Word (.docx)</translation>
    </message>
    <message>
        <source>Zeitlimit überschritten</source>
        <translation>délai dépassé</translation>
    </message>
    <message>
        <source>Zeitmarken</source>
        <translation>Horodatage</translation>
    </message>
    <message>
        <source>Zieh eine Audio- oder Videodatei ins Fenster oder nimm etwas auf. Weitere Modelle, die Neural Engine und einen KI-Key findest du jederzeit unter „Modelle &amp; Einstellungen“.</source>
        <translation>Faites glisser un fichier audio ou vidéo dans la fenêtre ou enregistrez quelque chose. D’autres modèles, le Neural Engine et une clé d’IA se trouvent à tout moment sous « Modèles et réglages ».</translation>
    </message>
    <message>
        <source>Zuerst ein Wort oder eine Phrase im Text markieren</source>
        <translation>Sélectionnez d’abord un mot ou une expression dans le texte</translation>
    </message>
    <message>
        <source>Zum Transkribieren braucht die App mindestens ein Modell. Empfohlen ist **Small** – ein guter Kompromiss aus Tempo und Genauigkeit. Alles wird nur einmal geladen und läuft dann lokal.</source>
        <translation>Pour transcrire, l’app a besoin d’au moins un modèle. **Small** est recommandé – un bon compromis entre vitesse et précision. Tout n’est téléchargé qu’une fois, puis fonctionne en local.</translation>
    </message>
    <message>
        <source>Zurück</source>
        <translation>Retour</translation>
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
        <source>ausgewählt</source>
        <translation>sélectionné</translation>
    </message>
    <message>
        <source>der Server antwortet mit Status %lld</source>
        <translation>le serveur a répondu avec le statut %lld</translation>
    </message>
    <message>
        <source>entfernen</source>
        <translation>retirer</translation>
    </message>
    <message>
        <source>hinterlegt</source>
        <translation>enregistrée</translation>
    </message>
    <message>
        <source>keine Verbindung zum Server</source>
        <translation>pas de connexion au serveur</translation>
    </message>
    <message>
        <source>wird zu</source>
        <translation>devient</translation>
    </message>
    <message>
        <source>© 2026 Corvelin. Alle Rechte vorbehalten.</source>
        <translation>© 2026 Corvelin. Tous droits réservés.</translation>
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
        <source>überarbeitet</source>
        <translation>remanié</translation>
    </message>
    <message>
        <source>Überarbeiteter Text</source>
        <translation>Texte retravaillé</translation>
    </message>
    <message>
        <source>Übertragung abgebrochen</source>
        <translation>transfert interrompu</translation>
    </message>
    <message>
        <source>Sprecher werden erkannt…</source>
        <translation>Détection des intervenants…</translation>
    </message>
    <message>
        <source>Bereite Audio auf…</source>
        <translation>Préparation de l’audio…</translation>
    </message>
    <message>
        <source>Stimmen trennen… %d %%</source>
        <translation>Séparation des voix… %d %%</translation>
    </message>
    <message>
        <source>KI ergänzt Namen und Rollen…</source>
        <translation>L’IA ajoute noms et rôles…</translation>
    </message>
    <message>
        <source>Sprecher erkennen</source>
        <translation>Détecter les intervenants</translation>
    </message>
    <message>
        <source>Neu erkennen</source>
        <translation>Détecter à nouveau</translation>
    </message>
    <message>
        <source>Trennt Sprecher über die Stimme; KI ergänzt Namen/Rollen.</source>
        <translation>Sépare les intervenants par la voix ; l’IA ajoute noms/rôles.</translation>
    </message>
    <message>
        <source>Trennt Sprecher über die Stimme. Ein API-Key ergänzt Namen/Rollen.</source>
        <translation>Sépare les intervenants par la voix. Une clé API ajoute noms/rôles.</translation>
    </message>
    <message>
        <source>•</source>
        <translation>•</translation>
    </message>
    <message>
        <source>Weiterleitung abgelehnt</source>
        <translation>Redirection refusée</translation>
    </message>
    <message>
        <source>Datei zu groß</source>
        <translation>Fichier trop volumineux</translation>
    </message>
    <message>
        <source>Netzwerkfehler</source>
        <translation>Erreur réseau</translation>
    </message>
    <message>
        <source>Das sieht nicht nach einem gültigen Link aus.</source>
        <translation>Cela ne ressemble pas à un lien valide.</translation>
    </message>
    <message>
        <source>Spotify-Links lassen sich nicht laden – Spotify gibt kein herunterladbares Audio heraus. Nutze den Apple-Podcasts-, RSS- oder direkten Audio-Link.</source>
        <translation>Les liens Spotify ne peuvent pas être chargés – Spotify ne fournit pas d’audio téléchargeable. Utilisez le lien Apple Podcasts, RSS ou audio direct.</translation>
    </message>
    <message>
        <source>Diese Apple-Podcasts-Folge konnte nicht aufgelöst werden. Versuch es mit dem RSS-Feed oder dem direkten Audio-Link.</source>
        <translation>Impossible de résoudre cet épisode Apple Podcasts. Essayez le flux RSS ou le lien audio direct.</translation>
    </message>
    <message>
        <source>Im Feed wurde keine Audiodatei gefunden.</source>
        <translation>Aucun fichier audio n’a été trouvé dans le flux.</translation>
    </message>
    <message>
        <source>Unter diesem Link wurde kein Podcast-Audio gefunden. Nutze einen Apple-Podcasts-, RSS- oder direkten Audio-Link.</source>
        <translation>Aucun audio de podcast n’a été trouvé à ce lien. Utilisez un lien Apple Podcasts, RSS ou audio direct.</translation>
    </message>
    <message>
        <source>Podcast</source>
        <translation>Podcast</translation>
    </message>
    <message>
        <source>Podcast-Episode</source>
        <translation>Épisode de podcast</translation>
    </message>
    <message>
        <source>Link wird aufgelöst…</source>
        <translation>Résolution du lien…</translation>
    </message>
    <message>
        <source>Episode wird geladen…</source>
        <translation>Chargement de l’épisode…</translation>
    </message>
    <message>
        <source>Zeitüberschreitung</source>
        <translation>Délai dépassé</translation>
    </message>
    <message>
        <source>Übertragung zu langsam</source>
        <translation>Transfert trop lent</translation>
    </message>
    <message>
        <source>Audio aufnehmen</source>
        <translation>Enregistrer de l’audio</translation>
    </message>
    <message>
        <source>Aufnahmedauer</source>
        <translation>Durée d’enregistrement</translation>
    </message>
    <message>
        <source>Die Spracherkennung ist fehlgeschlagen.</source>
        <translation>La reconnaissance vocale a échoué.</translation>
    </message>
    <message>
        <source>Eingangspegel</source>
        <translation>Niveau d’entrée</translation>
    </message>
    <message>
        <source>Interview-Modus</source>
        <translation>Mode interview</translation>
    </message>
    <message>
        <source>Kein Mikrofon-Zugriff. Bitte in Systemeinstellungen → Datenschutz → Mikrofon erlauben.</source>
        <translation>Pas d’accès au micro. Veuillez l’autoriser dans Réglages Système → Confidentialité → Micro.</translation>
    </message>
    <message>
        <source>Kein Mikrofon-Zugriff. Bitte prüfen, ob ein Mikrofon angeschlossen und in den Audio-Einstellungen des Systems freigegeben ist.</source>
        <translation>Pas d’accès au micro. Veuillez vérifier qu’un micro est branché et activé dans les réglages audio du système.</translation>
    </message>
    <message>
        <source>Stopp &amp; Speichern</source>
        <translation>Arrêter et enregistrer</translation>
    </message>
    <message>
        <source>Stopp &amp; Transkribieren</source>
        <translation>Arrêter et transcrire</translation>
    </message>
    <message>
        <source>Transkribiert live mit; Sprecher-Labels erscheinen und aktualisieren sich während der Aufnahme.</source>
        <translation>Transcrit en direct ; les étiquettes des intervenants apparaissent et se mettent à jour pendant l’enregistrement.</translation>
    </message>
    <message>
        <source>Warte auf die ersten Wörter…</source>
        <translation>En attente des premiers mots…</translation>
    </message>
    <message>
        <source>Wird abgeschlossen…</source>
        <translation>Finalisation…</translation>
    </message>
    <message>
        <source>Mikrofon getrennt</source>
        <translation>Microphone déconnecté</translation>
    </message>
    <message>
        <source>Kein freier Speicherplatz</source>
        <translation>Plus d’espace disque libre</translation>
    </message>
    <message>
        <source>Das Mikrofon meldet einen Fehler.</source>
        <translation>Le microphone signale une erreur.</translation>
    </message>
    <message>
        <source>Die Aufnahme wurde unterbrochen: %@</source>
        <translation>L’enregistrement a été interrompu : %@</translation>
    </message>
    <message>
        <source>Eine unterbrochene Aufnahme wurde wiederhergestellt.</source>
        <translation>Un enregistrement interrompu a été récupéré.</translation>
    </message>
    <message>
        <source>Aufnahme wird abgeschlossen… noch %@</source>
        <translation>Finalisation de l’enregistrement… encore %@</translation>
    </message>
    <message>
        <source>Die Aufnahme konnte nicht gesichert werden.</source>
        <translation>L’enregistrement n’a pas pu être sauvegardé.</translation>
    </message>
    <message>
        <source>Die Aufnahme konnte nicht kodiert werden.</source>
        <translation>L’enregistrement n’a pas pu être encodé.</translation>
    </message>
</context>
</TS>
