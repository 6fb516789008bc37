#include "aitext.h"

#include "graphemes.h"
#include "speakerlabel.h"

#include <QChar>
#include <QStringView>

#include <optional>

namespace AIText {

namespace {

const QString& levelOneText()
{
    static const QString text = QStringLiteral(
        "Du bist ein Lektor für automatisch erzeugte Transkripte (Speech-to-Text). Glätte den folgenden Text schonend: korrigiere Zeichensetzung, Groß-/Kleinschreibung, offensichtliche Erkennungsfehler und falsch getrennte Wörter; entferne Füll- und Stotterlaute (z. B. äh, ähm, halt sowie Wortwiederholungen). Ändere den SINN NICHT und behalte die Reihenfolge bei.");
    return text;
}

const QString& levelTwoText()
{
    static const QString text = QStringLiteral(
        "Du bist ein Lektor. Überarbeite den folgenden Transkripttext grundsätzlich: korrigiere Grammatik, Stil und Wortwahl, entferne Redundanzen und Umgangssprache, und formuliere ihn klar, korrekt und gut lesbar. WICHTIG: Behalte die Reihenfolge der Aussagen bei – stelle nichts um. Der Inhalt bleibt derselbe.");
    return text;
}

const QString& levelThreeText()
{
    static const QString text = QStringLiteral(
        "Du bist ein Redakteur. Überarbeite den folgenden Transkripttext vollständig zu einem klaren, gut strukturierten, flüssigen Text. Du DARFST Aussagen umstellen und sie logisch bzw. chronologisch ordnen, sinnvoll gruppieren und zusammenfassen. Bleibe dabei inhaltlich treu zum Original.");
    return text;
}

const QString& speakerParagraph()
{
    static const QString text = QStringLiteral(
        " Der Text ist nach Sprechern gegliedert (z. B. 'Sprecher 1:', 'Interviewer:' oder mit Namen). Behalte diese Sprecher-Kennzeichnungen bei, formatiere sie einheitlich und ordne jede Aussage dem richtigen Sprecher zu.");
    return text;
}

const QString& commonTail()
{
    static const QString text = QStringLiteral(
        " Behalte die Sprache des Originals bei und übersetze nicht. Erfinde keine Inhalte und lass nichts inhaltlich Wesentliches weg. Antworte ausschließlich mit dem überarbeiteten Text – ohne Vorrede, ohne Anführungszeichen, ohne Erklärungen.");
    return text;
}

// The character between two boundaries.
QStringView characterAt(const QString& text, const QList<qsizetype>& boundaries, qsizetype index)
{
    return QStringView(text).mid(boundaries.at(index), boundaries.at(index + 1) - boundaries.at(index));
}

bool endsUnit(QStringView character)
{
    return character == u"." || character == u"!" || character == u"?" || character == u"\n";
}

qsizetype wordCount(const QString& text)
{
    qsizetype words = 0;
    bool inWord = false;
    for (const QChar c : text) {
        const bool space = c.isSpace();
        if (!space && !inWord)
            ++words;
        inWord = !space;
    }
    return words;
}

QString prefix(const QString& opening, const QStringList& labels, const QString& closing)
{
    if (labels.isEmpty())
        return {};
    return opening + labels.join(QStringLiteral(", ")) + QStringLiteral(". ") + closing + QStringLiteral("\n\n");
}

} // namespace

QString systemPrompt(int level, bool speakerAware)
{
    QString prompt = level == 1 ? levelOneText() : level == 2 ? levelTwoText() : levelThreeText();
    if (speakerAware)
        prompt += speakerParagraph();
    return prompt + commonTail();
}

QString renamingPrompt()
{
    return QStringLiteral(
        "Das folgende Transkript wurde bereits akustisch nach Stimmen in Sprecher getrennt (am Zeilenanfang 'Sprecher 1:', 'Sprecher 2:' usw.). Behalte diese Sprecher-Zuordnung grundsätzlich bei. Deine EINZIGE Aufgabe ist das Umbenennen der Sprecher-Etiketten – niemals das Erfinden von Inhalt. 1) Nur wenn aus dem vorhandenen Text zweifelsfrei ein echter Name oder eine Rolle hervorgeht (jemand stellt sich namentlich vor oder wird eindeutig angesprochen), ersetze 'Sprecher N' durchgehend und konsistent durch diese Bezeichnung. Ist nichts eindeutig erkennbar, behalte 'Sprecher N' unverändert bei. 2) Korrigiere höchstens klar falsche Sprecherwechsel an Satzgrenzen. Erfinde KEINE Namen, KEINE Rollen, KEINE Sätze und KEINEN Dialog. Ändere den WORTLAUT der Aussagen nicht, füge nichts hinzu, fasse nichts zusammen, lass nichts weg und übersetze nicht. Behalte die Sprache des Originals bei. Die zurückgegebene Textmenge muss praktisch identisch zur Eingabe sein. Antworte ausschließlich mit dem so bearbeiteten Transkript – ohne Vorrede, ohne Erklärungen.");
}

QString detectionPrompt()
{
    return QStringLiteral(
        "Du analysierst ein automatisch erzeugtes Transkript eines Gesprächs. Erkenne anhand von Inhalt, Anreden, Vorstellungen und Gesprächsverlauf, wie viele Personen sprechen, und gliedere das Transkript in Sprecher-Beiträge. Kennzeichne jeden Beitrag am Zeilenanfang mit dem Sprecher, gefolgt von einem Doppelpunkt (z. B. 'Sprecher 1:', 'Sprecher 2:'). Wenn aus dem Text Namen oder Rollen hervorgehen (z. B. jemand stellt sich vor, wird angesprochen, ist erkennbar Interviewer/Arzt/Kunde), verwende diese statt 'Sprecher N' (z. B. 'Dr. Müller:', 'Interviewerin:'). Wenn nur eine Person spricht, gib den Text unverändert ohne Sprecher-Kennzeichnung zurück. Ändere die Aussagen inhaltlich NICHT und erfinde nichts. Behalte die Sprache bei. Antworte ausschließlich mit dem gegliederten Transkript – ohne Vorrede, ohne Erklärungen.");
}

QString renamingPrefix(const QStringList& knownLabels)
{
    return prefix(
        QStringLiteral("[Bereits vergebene Sprecher-Bezeichnungen: "), knownLabels,
        QStringLiteral(
            "Verwende exakt diese weiter, wenn dieselbe Person spricht. Gib nur den bearbeiteten Abschnitt zurück.]"));
}

QString detectionPrefix(const QStringList& knownLabels)
{
    return prefix(
        QStringLiteral("[Bereits erkannte Sprecher aus vorherigen Abschnitten: "), knownLabels,
        QStringLiteral(
            "Verwende exakt diese Bezeichnungen weiter, wenn dieselbe Person spricht. Gib nur den gegliederten Text dieses Abschnitts zurück, ohne Kommentar.]"));
}

QStringList sentenceUnits(const QString& text, int maxChars)
{
    const qsizetype limit = qMax(1, maxChars);
    const QList<qsizetype> boundaries = Graphemes::boundaries(text);
    QStringList units;
    qsizetype start = 0;
    const auto close = [&](qsizetype end) {
        const QString unit = text.mid(start, end - start).trimmed();
        if (!unit.isEmpty())
            units.append(unit);
        start = end;
    };
    for (qsizetype index = 0; index + 1 < boundaries.size(); ++index) {
        if (endsUnit(characterAt(text, boundaries, index)))
            close(boundaries.at(index + 1));
    }
    close(text.size());

    QStringList result;
    result.reserve(units.size());
    for (const QString& unit : units) {
        const QList<qsizetype> positions = Graphemes::boundaries(unit);
        const qsizetype count = positions.size() - 1;
        if (count <= limit) {
            result.append(unit);
            continue;
        }
        for (qsizetype first = 0; first < count; first += limit) {
            const qsizetype last = qMin(first + limit, count);
            result.append(unit.mid(positions.at(first), positions.at(last) - positions.at(first)));
        }
    }
    return result;
}

QStringList chunk(const QString& text, int maxChars)
{
    const qsizetype limit = qMax(1, maxChars);
    const QString trimmed = text.trimmed();
    if (Graphemes::count(trimmed) <= limit)
        return {trimmed};
    QStringList chunks;
    QString current;
    qsizetype currentCount = 0; // the units' characters and the blanks between them
    for (const QString& unit : sentenceUnits(trimmed, maxChars)) {
        const qsizetype count = Graphemes::count(unit);
        if (current.isEmpty()) {
            current = unit;
            currentCount = count;
        } else if (currentCount + 1 + count <= limit) {
            current += u' ' + unit;
            currentCount += 1 + count;
        } else {
            chunks.append(current);
            current = unit;
            currentCount = count;
        }
    }
    if (!current.isEmpty())
        chunks.append(current);
    return chunks;
}

QStringList speakerLabels(const QString& text)
{
    const QList<qsizetype> boundaries = Graphemes::boundaries(text);
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype index = 0; index + 1 < boundaries.size(); ++index) {
        if (characterAt(text, boundaries, index) == u"\n") {
            lines.append(text.mid(start, boundaries.at(index) - start));
            start = boundaries.at(index + 1);
        }
    }
    lines.append(text.mid(start));

    QStringList labels;
    for (const QString& line : lines) {
        // A label without a name tells the next chunk nothing.
        const std::optional<SpeakerLabel::Label> label = SpeakerLabel::find(line);
        if (label && !label->name.isEmpty() && !labels.contains(label->name))
            labels.append(label->name);
    }
    return labels;
}

bool plausibleRefinement(const QString& original, const QString& refined)
{
    const qsizetype originalWords = wordCount(original);
    if (originalWords == 0)
        return false;
    const double ratio = double(wordCount(refined)) / double(originalWords);
    return ratio >= kPlausibleMinRatio && ratio <= kPlausibleMaxRatio;
}

} // namespace AIText
