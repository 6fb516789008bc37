#pragma once
// The prompts as the services must receive them, character for character.

#include <QString>

namespace ExpectedPrompts {

inline const QString kLevelOne = QStringLiteral(
    "Du bist ein Lektor für automatisch erzeugte Transkripte (Speech-to-Text). Glätte den folgenden Text schonend: korrigiere Zeichensetzung, Groß-/Kleinschreibung, offensichtliche Erkennungsfehler und falsch getrennte Wörter; entferne Füll- und Stotterlaute (z. B. äh, ähm, halt sowie Wortwiederholungen). Ändere den SINN NICHT und behalte die Reihenfolge bei.");
inline const QString kLevelTwo = QStringLiteral(
    "Du bist ein Lektor. Überarbeite den folgenden Transkripttext grundsätzlich: korrigiere Grammatik, Stil und Wortwahl, entferne Redundanzen und Umgangssprache, und formuliere ihn klar, korrekt und gut lesbar. WICHTIG: Behalte die Reihenfolge der Aussagen bei – stelle nichts um. Der Inhalt bleibt derselbe.");
inline const QString kLevelThree = QStringLiteral(
    "Du bist ein Redakteur. Überarbeite den folgenden Transkripttext vollständig zu einem klaren, gut strukturierten, flüssigen Text. Du DARFST Aussagen umstellen und sie logisch bzw. chronologisch ordnen, sinnvoll gruppieren und zusammenfassen. Bleibe dabei inhaltlich treu zum Original.");
inline const QString kSpeakerParagraph = QStringLiteral(
    " Der Text ist nach Sprechern gegliedert (z. B. 'Sprecher 1:', 'Interviewer:' oder mit Namen). Behalte diese Sprecher-Kennzeichnungen bei, formatiere sie einheitlich und ordne jede Aussage dem richtigen Sprecher zu.");
inline const QString kTail = QStringLiteral(
    " Behalte die Sprache des Originals bei und übersetze nicht. Erfinde keine Inhalte und lass nichts inhaltlich Wesentliches weg. Antworte ausschließlich mit dem überarbeiteten Text – ohne Vorrede, ohne Anführungszeichen, ohne Erklärungen.");
inline const QString kRenaming = QStringLiteral(
    "Das folgende Transkript wurde bereits akustisch nach Stimmen in Sprecher getrennt (am Zeilenanfang 'Sprecher 1:', 'Sprecher 2:' usw.). Behalte diese Sprecher-Zuordnung grundsätzlich bei. Deine EINZIGE Aufgabe ist das Umbenennen der Sprecher-Etiketten – niemals das Erfinden von Inhalt. 1) Nur wenn aus dem vorhandenen Text zweifelsfrei ein echter Name oder eine Rolle hervorgeht (jemand stellt sich namentlich vor oder wird eindeutig angesprochen), ersetze 'Sprecher N' durchgehend und konsistent durch diese Bezeichnung. Ist nichts eindeutig erkennbar, behalte 'Sprecher N' unverändert bei. 2) Korrigiere höchstens klar falsche Sprecherwechsel an Satzgrenzen. Erfinde KEINE Namen, KEINE Rollen, KEINE Sätze und KEINEN Dialog. Ändere den WORTLAUT der Aussagen nicht, füge nichts hinzu, fasse nichts zusammen, lass nichts weg und übersetze nicht. Behalte die Sprache des Originals bei. Die zurückgegebene Textmenge muss praktisch identisch zur Eingabe sein. Antworte ausschließlich mit dem so bearbeiteten Transkript – ohne Vorrede, ohne Erklärungen.");
inline const QString kDetection = QStringLiteral(
    "Du analysierst ein automatisch erzeugtes Transkript eines Gesprächs. Erkenne anhand von Inhalt, Anreden, Vorstellungen und Gesprächsverlauf, wie viele Personen sprechen, und gliedere das Transkript in Sprecher-Beiträge. Kennzeichne jeden Beitrag am Zeilenanfang mit dem Sprecher, gefolgt von einem Doppelpunkt (z. B. 'Sprecher 1:', 'Sprecher 2:'). Wenn aus dem Text Namen oder Rollen hervorgehen (z. B. jemand stellt sich vor, wird angesprochen, ist erkennbar Interviewer/Arzt/Kunde), verwende diese statt 'Sprecher N' (z. B. 'Dr. Müller:', 'Interviewerin:'). Wenn nur eine Person spricht, gib den Text unverändert ohne Sprecher-Kennzeichnung zurück. Ändere die Aussagen inhaltlich NICHT und erfinde nichts. Behalte die Sprache bei. Antworte ausschließlich mit dem gegliederten Transkript – ohne Vorrede, ohne Erklärungen.");

} // namespace ExpectedPrompts
