// The translation check: every German key that the sources look up with
// loc::tr("...") or loc::format("...") must have a finished, non-empty
// translation in each table (English, French, Swedish), and every translation
// must carry the same placeholders as its key, so that filling a format never
// drops or swaps a value.
#include "testpaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

const QStringList tableLanguages = {QStringLiteral("en"), QStringLiteral("fr"), QStringLiteral("sv")};

struct SourceKeys {
    QSet<QString> keys;
    QStringList problems; // lookups the check cannot read as one literal
};

// The text of a C++ string literal's body, escapes resolved.
QString unescape(const QString& body)
{
    QString out;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        if (c != u'\\' || i + 1 >= body.size()) {
            out.append(c);
            continue;
        }
        const QChar e = body.at(++i);
        switch (e.unicode()) {
        case 'n':
            out.append(u'\n');
            break;
        case 't':
            out.append(u'\t');
            break;
        case 'r':
            out.append(u'\r');
            break;
        default:
            out.append(e);
            break; // \" \\ \' \?
        }
    }
    return out;
}

SourceKeys scanSources(const QString& root)
{
    // loc::tr( or loc::format( then one string literal (escaped quotes allowed);
    // what follows tells whether the key is a single literal.
    static const QRegularExpression lookup(
        QStringLiteral(R"re(\bloc::(?:tr|format)\s*\(\s*"((?:[^"\\\n]|\\.)*)"\s*(.?))re"));
    static const QRegularExpression anyLookup(QStringLiteral(R"re(\bloc::(?:tr|format)\s*\(\s*(.?))re"));
    SourceKeys found;
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            found.problems << QStringLiteral("cannot read ") + path;
            continue;
        }
        const QString text = QString::fromUtf8(file.readAll());
        const QString where = path.mid(root.size() + 1);
        for (auto m = lookup.globalMatch(text); m.hasNext();) {
            const QRegularExpressionMatch match = m.next();
            if (match.captured(2) == u'"')
                found.problems << where + QStringLiteral(": key split over several literals: \"") + match.captured(1)
                        + u'"';
            found.keys.insert(unescape(match.captured(1)));
        }
        // A lookup whose argument is no literal cannot be checked; only the
        // definitions in localized.* take their key as a parameter.
        if (!where.endsWith(QStringLiteral("localized.h")) && !where.endsWith(QStringLiteral("localized.cpp"))) {
            for (auto m = anyLookup.globalMatch(text); m.hasNext();) {
                const QRegularExpressionMatch match = m.next();
                const qsizetype lineStart = text.lastIndexOf(u'\n', match.capturedStart()) + 1;
                const bool inComment = QStringView(text)
                                           .mid(lineStart, match.capturedStart() - lineStart)
                                           .contains(QStringLiteral("//"));
                if (!inComment && match.captured(1) != u'"')
                    found.problems << where + QStringLiteral(": lookup without a literal key at offset ")
                            + QString::number(match.capturedStart());
            }
        }
    }
    return found;
}

struct Entry {
    QString translation;
    bool finished = false;
};

struct Table {
    QString language;
    QMap<QString, Entry> entries; // German key -> translation
    QString error;
};

Table readTable(const QString& path)
{
    Table table;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        table.error = QStringLiteral("cannot open ") + path;
        return table;
    }
    QXmlStreamReader xml(&file);
    QString context;
    QString source;
    Entry entry;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (name == u"TS") {
                table.language = xml.attributes().value(QLatin1String("language")).toString();
            } else if (name == u"context") {
                context.clear();
            } else if (name == u"name") {
                context = xml.readElementText();
            } else if (name == u"message") {
                source.clear();
                entry = {};
            } else if (name == u"source") {
                source = xml.readElementText();
            } else if (name == u"translation") {
                const auto type = xml.attributes().value(QLatin1String("type"));
                entry.finished = type.isEmpty(); // not "unfinished", "vanished" or "obsolete"
                entry.translation = xml.readElementText();
            }
        } else if (xml.isEndElement() && xml.name() == u"message" && context == u"Parlenta") {
            table.entries.insert(source, entry);
        }
    }
    if (xml.hasError())
        table.error = path + QStringLiteral(": ") + xml.errorString() + QStringLiteral(" at line ")
            + QString::number(xml.lineNumber());
    return table;
}

// The placeholders of a format as loc::fill reads them, each with the number
// of the value it takes, sorted: "%d von %d" and "%2$d of %1$d" agree. "%%"
// and a lone "%" count too.
QStringList placeholders(const QString& format)
{
    static const QRegularExpression token(QStringLiteral(R"(%(?:%|(?:(\d+)\$)?(l*[dsi@u]))?)"));
    QStringList found;
    int next = 0;
    for (auto m = token.globalMatch(format); m.hasNext();) {
        const QRegularExpressionMatch match = m.next();
        if (match.captured(2).isEmpty()) {
            found << match.captured(0);
            continue;
        }
        const int position = match.captured(1).isEmpty() ? ++next : match.captured(1).toInt();
        found << QString::number(position) + u':' + match.captured(2);
    }
    std::sort(found.begin(), found.end());
    return found;
}

QString quoted(const QString& text)
{
    QString shown = text;
    shown.replace(u'\n', QStringLiteral("\\n"));
    return u'"' + shown + u'"';
}

// The familiar forms ("tu") in a French text, as found: the second person
// singular pronouns and possessives anywhere, and the tu imperatives at the
// start of a sentence or clause (elsewhere "charge" or "enregistre" are a noun
// or the third person). Words end at letters, so "tâche", "texte" or "statut"
// never match; "ton" after an article is the noun (a tone).
QStringList familiarForms(const QString& text)
{
    constexpr auto options = QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;
    static const QRegularExpression pronoun(
        QStringLiteral(R"((?<!\p{L})(?:(?:tu|toi|te|ta|tes)(?!\p{L})|t['’](?=\p{L})))"), options);
    static const QRegularExpression possessiveTon(
        QStringLiteral(R"((?<!\p{L})(?<!\b(?:le|un|du|au|de|ce) )ton(?!\p{L}))"), options);
    static const QRegularExpression imperative(
        QStringLiteral(R"((?:^|[.!?:;,–—(]\s*|(?<!\p{L})(?:et|ou|puis)\s+))"
                       R"(\K(?:fais|télécharge|charge|enregistre|choisis|sélectionne|ouvre|glisse|clique|saisis|)"
                       R"(ajoute|essaie|réessaie|vérifie|attends|lance|appuie)(?!\p{L}))"),
        options);
    QStringList found;
    for (const QRegularExpression* form : {&pronoun, &possessiveTon, &imperative}) {
        for (auto m = form->globalMatch(text); m.hasNext();)
            found << m.next().captured(0);
    }
    return found;
}

} // namespace

TEST(Translations, FamiliarFrenchFormsAreFoundAsWholeWords)
{
    struct Case {
        const char* text;
        const char* forms; // as found, joined with "|"
    };
    const Case cases[] = {
        {"Prêt – tu peux continuer.", "tu"},
        {"en local sur ton Mac", "ton"},
        {"Ta clé et tes réglages, pour toi.", "Ta|tes|toi"},
        {"Je te montre ce qui t’aide, t'aide.", "te|t’|t'"},
        {"Télécharge au moins un modèle.", "Télécharge"},
        {"En option, charge le Neural Engine.", "charge"},
        {"Fais glisser un fichier ou enregistre quelque chose.", "Fais|enregistre"},
        {"Téléchargez d’abord un modèle. Vous pouvez continuer.", ""},
        {"La tâche, le texte et le statut de votre transcription.", ""},
        {"La charge du processeur ; l’app enregistre le fichier.", ""},
        {"Le ton de la voix reste en local, totalement.", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(familiarForms(QString::fromUtf8(c.text)).join(u'|').toStdString(), c.forms) << c.text;
}

TEST(Translations, FrenchAddressesTheUserFormally)
{
    const Table table = readTable(TestPaths::sourceDir() + QStringLiteral("/resources/translations/parlenta_fr.ts"));
    ASSERT_TRUE(table.error.isEmpty()) << table.error.toStdString();
    ASSERT_FALSE(table.entries.isEmpty());
    QStringList failures;
    for (auto entry = table.entries.cbegin(); entry != table.entries.cend(); ++entry) {
        const QStringList forms = familiarForms(entry->translation);
        if (!forms.isEmpty())
            failures << quoted(entry->translation) + QStringLiteral(" uses ") + forms.join(QStringLiteral(", "));
    }
    EXPECT_TRUE(failures.isEmpty()) << "French says \"vous\" throughout; " << failures.size() << " use \"tu\":\n"
                                    << failures.join(u'\n').toStdString();
}

TEST(Translations, PlaceholderReadingMatchesFill)
{
    EXPECT_EQ(placeholders(QStringLiteral("Stimmen trennen… %d %%")),
              (QStringList{QStringLiteral("%%"), QStringLiteral("1:d")}));
    EXPECT_EQ(placeholders(QStringLiteral("%d von %@")), placeholders(QStringLiteral("%2$@ of %1$d")));
    EXPECT_NE(placeholders(QStringLiteral("%d von %@")), placeholders(QStringLiteral("%@ of %d")));
    EXPECT_NE(placeholders(QStringLiteral("100 %%")), placeholders(QStringLiteral("100 %")));
    EXPECT_NE(placeholders(QStringLiteral("%d Teile")), placeholders(QStringLiteral("%ld parts")));
    EXPECT_EQ(placeholders(QStringLiteral("kein Wert")), QStringList());
}

TEST(Translations, SourceScanReadsEscapedAndSplitLiterals)
{
    QTemporaryDir scanned;
    ASSERT_TRUE(scanned.isValid());
    const QString dir = scanned.path();
    ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("/sub")));
    QFile file(dir + QStringLiteral("/sub/a.cpp"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"(auto a = loc::tr("Sag \"Hallo\"");
auto b = loc::format(
    "Teil %d von %d", {1, 2});
auto c = loc::tr("geteilt " "Schlüssel");
auto d = loc::tr(name);
// Looked up with loc::tr() in the view.
auto e = loc::tr("Pfad C:\\Temp");
)");
    file.close();
    const SourceKeys found = scanSources(dir);
    EXPECT_EQ(found.keys,
              (QSet<QString>{QStringLiteral("Sag \"Hallo\""), QStringLiteral("Teil %d von %d"),
                             QStringLiteral("geteilt "), QStringLiteral("Pfad C:\\Temp")}));
    ASSERT_EQ(found.problems.size(), 2) << found.problems.join(u'\n').toStdString();
    EXPECT_TRUE(found.problems.at(0).contains(QStringLiteral("split")));
    EXPECT_TRUE(found.problems.at(1).contains(QStringLiteral("without a literal")));
}

TEST(Translations, TableReadingKeepsOnlyFinishedEntriesOfOurContext)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("parlenta_fr.ts"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr" sourcelanguage="de">
<context><name>Parlenta</name>
  <message><source>Fertig &amp; gut</source><translation>Fini &amp; bon</translation></message>
  <message><source>Offen</source><translation type="unfinished">Ouvert</translation></message>
  <message><source>Leer</source><translation></translation></message>
</context>
<context><name>Other</name>
  <message><source>Fremd</source><translation>Étranger</translation></message>
</context>
</TS>
)");
    file.close();
    const Table table = readTable(path);
    ASSERT_TRUE(table.error.isEmpty()) << table.error.toStdString();
    EXPECT_EQ(table.language, QStringLiteral("fr"));
    EXPECT_EQ(table.entries.keys(),
              (QStringList{QStringLiteral("Fertig & gut"), QStringLiteral("Leer"), QStringLiteral("Offen")}));
    EXPECT_TRUE(table.entries.value(QStringLiteral("Fertig & gut")).finished);
    EXPECT_EQ(table.entries.value(QStringLiteral("Fertig & gut")).translation, QStringLiteral("Fini & bon"));
    EXPECT_FALSE(table.entries.value(QStringLiteral("Offen")).finished);
    EXPECT_TRUE(table.entries.value(QStringLiteral("Leer")).translation.isEmpty());
}

TEST(Translations, EveryKeyIsTranslatedWithItsPlaceholders)
{
    const SourceKeys sources = scanSources(TestPaths::sourceDir() + QStringLiteral("/src"));
    ASSERT_FALSE(sources.keys.isEmpty());
    QStringList failures = sources.problems;

    QStringList keys(sources.keys.begin(), sources.keys.end());
    std::sort(keys.begin(), keys.end());
    for (const QString& language : tableLanguages) {
        const Table table = readTable(TestPaths::sourceDir() + QStringLiteral("/resources/translations/parlenta_")
                                      + language + QStringLiteral(".ts"));
        if (!table.error.isEmpty()) {
            failures << table.error;
            continue;
        }
        if (table.language != language)
            failures << language + QStringLiteral(": the table says language ") + quoted(table.language);
        for (const QString& key : keys) {
            const auto entry = table.entries.constFind(key);
            if (entry == table.entries.cend() || !entry->finished || entry->translation.trimmed().isEmpty())
                failures << language + QStringLiteral(": no translation for ") + quoted(key);
        }
        for (auto entry = table.entries.cbegin(); entry != table.entries.cend(); ++entry) {
            if (!entry->translation.isEmpty() && placeholders(entry.key()) != placeholders(entry->translation))
                failures << language + QStringLiteral(": placeholders differ: ") + quoted(entry.key())
                        + QStringLiteral(" -> ") + quoted(entry->translation);
        }
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " problem(s):\n" << failures.join(u'\n').toStdString();
}
