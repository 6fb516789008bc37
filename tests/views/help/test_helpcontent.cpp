// The help content: both lists hold the fifteen sections with the same ids,
// symbols and block kinds in the same order, with their fixed titles and
// subheadings; block ids follow their rule; every text renders without
// leftover markup or an unintended list; and no text tells of macOS features
// this Linux build does not have.
#include "helpcontent.h"
#include "helpmarkup.h"
#include "symbols.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>

namespace {

struct ExpectedSection {
    const char* id;
    const char* icon;
    const char* germanTitle;
    const char* englishTitle;
    const char* blocks; // P paragraph, H subheading, B<n> bullets, T tip
};

const ExpectedSection kSections[] = {
    {"overview", "sparkles", "Überblick", "Overview", "P P B6"},
    {"start", "play.circle", "Erste Schritte", "Getting Started", "H P H P H P T"},
    {"models", "cpu", "Modelle & Neural Engine", "Models & Neural Engine", "P B3 H P T"},
    {"languages", "globe", "Sprachen", "Languages", "H P H P"},
    {"transcribe", "waveform", "Transkribieren", "Transcribing", "P B3 T"},
    {"playback", "play.rectangle", "Wiedergabe & Cursor", "Playback & Cursor", "P B4"},
    {"speakers", "person.2.wave.2", "Sprechererkennung", "Speaker Detection", "P B2 P T"},
    {"ai", "wand.and.stars", "KI-Textüberarbeitung", "AI Text Refinement", "P B3 P T"},
    {"export", "square.and.arrow.up", "Exportieren & Teilen", "Export & Share", "P B5"},
    {"storage", "folder", "Aufnahmen & Speicherort", "Recordings & Storage", "P P"},
    {"settings", "gearshape", "Einstellungen", "Settings", "B3"},
    {"privacy", "lock.shield", "Datenschutz", "Privacy", "P P"},
    {"distribute", "shippingbox", "Weitergabe der App", "Sharing the App", "P P"},
    {"trouble", "exclamationmark.triangle", "Problemlösung", "Troubleshooting", "B5"},
    {"about", "info.circle", "Über Corvelin", "About Corvelin", "P P"},
};

QString blockKinds(const HelpSection& section)
{
    QStringList kinds;
    for (const HelpBlock& block : section.blocks) {
        switch (block.kind) {
        case HelpBlock::Kind::Paragraph:
            kinds << QStringLiteral("P");
            break;
        case HelpBlock::Kind::Subheading:
            kinds << QStringLiteral("H");
            break;
        case HelpBlock::Kind::Tip:
            kinds << QStringLiteral("T");
            break;
        case HelpBlock::Kind::Bullets:
            kinds << QStringLiteral("B") + QString::number(block.texts.size());
            break;
        }
    }
    return kinds.join(u' ');
}

QStringList subheadings(const HelpSection& section)
{
    QStringList found;
    for (const HelpBlock& block : section.blocks) {
        if (block.kind == HelpBlock::Kind::Subheading)
            found << block.texts;
    }
    return found;
}

// Every text of both lists with where it stands, and whether it is Markdown.
struct Text {
    QString where;
    QString text;
    bool markdown;
};

std::vector<Text> allTexts()
{
    std::vector<Text> texts;
    for (const auto* list : {&HelpContent::german(), &HelpContent::english()}) {
        const QString language = list == &HelpContent::german() ? QStringLiteral("de/") : QStringLiteral("en/");
        for (const HelpSection& section : *list) {
            texts.push_back({language + section.id + QStringLiteral(" title"), section.title, false});
            for (const HelpBlock& block : section.blocks) {
                for (const QString& text : block.texts)
                    texts.push_back({language + section.id, text, block.kind != HelpBlock::Kind::Subheading});
            }
        }
    }
    return texts;
}

} // namespace

TEST(HelpContent, BothListsHoldTheFifteenSectionsInOrder)
{
    const auto& german = HelpContent::german();
    const auto& english = HelpContent::english();
    ASSERT_EQ(german.size(), std::size(kSections));
    ASSERT_EQ(english.size(), std::size(kSections));
    for (size_t i = 0; i < std::size(kSections); ++i) {
        const ExpectedSection& expected = kSections[i];
        SCOPED_TRACE(expected.id);
        for (const HelpSection* section : {&german[i], &english[i]}) {
            EXPECT_EQ(section->id, QLatin1String(expected.id));
            EXPECT_EQ(section->icon, QLatin1String(expected.icon));
            EXPECT_EQ(blockKinds(*section), QLatin1String(expected.blocks));
            EXPECT_FALSE(Symbols::bundledIcon(section->icon).isNull()) << "a bundled symbol";
        }
        EXPECT_EQ(german[i].title, QString::fromUtf8(expected.germanTitle));
        EXPECT_EQ(english[i].title, QString::fromUtf8(expected.englishTitle));
    }

    EXPECT_EQ(subheadings(german[1]),
              (QStringList{QStringLiteral("1. Modell laden"), QStringLiteral("2. Datei transkribieren"),
                           QStringLiteral("3. Aufnehmen")}));
    EXPECT_EQ(subheadings(english[1]),
              (QStringList{QStringLiteral("1. Download a model"), QStringLiteral("2. Transcribe a file"),
                           QStringLiteral("3. Record")}));
    EXPECT_EQ(subheadings(german[2]), QStringList{QStringLiteral("Neural Engine (Core ML)")});
    EXPECT_EQ(subheadings(english[2]), QStringList{QStringLiteral("Neural Engine (Core ML)")});
    EXPECT_EQ(subheadings(german[3]),
              (QStringList{QStringLiteral("Sprache der Aufnahme"), QStringLiteral("Sprache der App")}));
    EXPECT_EQ(subheadings(english[3]),
              (QStringList{QStringLiteral("Spoken language"), QStringLiteral("App language")}));
}

TEST(HelpContent, ListFollowsTheLanguageCode)
{
    EXPECT_EQ(&HelpContent::forLanguage(QStringLiteral("de")), &HelpContent::german());
    EXPECT_EQ(&HelpContent::forLanguage(QStringLiteral("de-CH")), &HelpContent::german());
    for (const char* code : {"en", "fr", "sv", "", "d"})
        EXPECT_EQ(&HelpContent::forLanguage(QString::fromLatin1(code)), &HelpContent::english()) << code;
    // Made once: the same list on every call.
    EXPECT_EQ(&HelpContent::german(), &HelpContent::german());
}

TEST(HelpContent, BlockIdsFollowTheirRuleAndAreUniqueInASection)
{
    HelpBlock bullets{HelpBlock::Kind::Bullets, {QStringLiteral("a"), QStringLiteral("b")}};
    EXPECT_EQ(bullets.id(), QStringLiteral("b:a|b"));
    EXPECT_EQ((HelpBlock{HelpBlock::Kind::Paragraph, {QStringLiteral("x")}}).id(), QStringLiteral("p:x"));
    EXPECT_EQ((HelpBlock{HelpBlock::Kind::Subheading, {QStringLiteral("x")}}).id(), QStringLiteral("h:x"));
    EXPECT_EQ((HelpBlock{HelpBlock::Kind::Tip, {QStringLiteral("x")}}).id(), QStringLiteral("t:x"));

    for (const auto* list : {&HelpContent::german(), &HelpContent::english()}) {
        for (const HelpSection& section : *list) {
            QSet<QString> ids;
            for (const HelpBlock& block : section.blocks) {
                EXPECT_FALSE(ids.contains(block.id())) << section.id.toStdString();
                ids.insert(block.id());
                for (const QString& text : block.texts)
                    EXPECT_FALSE(text.trimmed().isEmpty()) << section.id.toStdString();
            }
        }
    }
}

TEST(HelpContent, EveryTextRendersWithoutLeftoverMarkupOrList)
{
    for (const Text& text : allTexts()) {
        SCOPED_TRACE(text.where.toStdString() + ": " + text.text.toStdString());
        if (!text.markdown) {
            // Titles and subheadings are shown as they stand: no markup in them.
            for (const char* mark : {"*", "`", "_", "["})
                EXPECT_FALSE(text.text.contains(QLatin1String(mark)));
            continue;
        }
        QTextDocument document;
        document.setHtml(HelpMarkup::toHtml(text.text));
        const QString shown = document.toPlainText();
        for (const char* mark : {"**", "__", "`", "]("})
            EXPECT_FALSE(shown.contains(QLatin1String(mark)));
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
            EXPECT_EQ(block.textList(), nullptr);
        EXPECT_EQ(document.blockCount(), 1);
    }
}

TEST(HelpContent, TellsTheFactsOfThisLinuxBuild)
{
    // Names of macOS features and places that do not exist here, as words.
    const char* const macOnly[] = {"Finder",
                                   "Metal",
                                   "Apple",
                                   "Mac",
                                   "macOS-Schlüsselbund",
                                   "macOS keychain",
                                   "notari[sz]",
                                   "Disk-Image",
                                   "disk image",
                                   "Rechtsklick",
                                   "right-click",
                                   "AVFoundation",
                                   "Systemeinstellungen",
                                   "System Settings",
                                   "Application Support"};
    for (const Text& text : allTexts()) {
        for (const char* word : macOnly) {
            const QRegularExpression pattern(QStringLiteral("\\b") + QString::fromUtf8(word) + QStringLiteral("\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
            EXPECT_FALSE(text.text.contains(pattern))
                << text.where.toStdString() << " names " << word << ": " << text.text.toStdString();
        }
    }

    auto sectionText = [](const std::vector<HelpSection>& list, const char* id) {
        QString joined;
        for (const HelpSection& section : list) {
            if (section.id == QLatin1String(id)) {
                for (const HelpBlock& block : section.blocks)
                    joined += block.texts.join(u' ') + u' ';
            }
        }
        return joined;
    };
    for (const auto* list : {&HelpContent::german(), &HelpContent::english()}) {
        // Both AI services, DOCX among the exports, the word click that seeks
        // to the word itself, the install command the program's build carries.
        EXPECT_TRUE(sectionText(*list, "ai").contains(QStringLiteral("OpenAI")));
        EXPECT_TRUE(sectionText(*list, "privacy").contains(QStringLiteral("KI-Modells"))
                    || sectionText(*list, "privacy").contains(QStringLiteral("AI model")));
        EXPECT_TRUE(sectionText(*list, "export").contains(QStringLiteral(".docx")));
        EXPECT_TRUE(sectionText(*list, "overview").contains(QStringLiteral(".docx")));
        EXPECT_TRUE(sectionText(*list, "distribute").contains(QStringLiteral("cmake --install build --prefix")));
        EXPECT_TRUE(sectionText(*list, "models").contains(QStringLiteral("CPU")));
        EXPECT_TRUE(sectionText(*list, "storage").contains(QStringLiteral("~/.local/share/Parlenta/Aufnahmen")));
    }
    EXPECT_TRUE(sectionText(HelpContent::german(), "playback").contains(QStringLiteral("genau zu diesem Wort")));
    EXPECT_TRUE(sectionText(HelpContent::english(), "playback").contains(QStringLiteral("exactly to that word")));
    EXPECT_TRUE(sectionText(HelpContent::german(), "storage").contains(QStringLiteral("Im Dateimanager zeigen")));
    EXPECT_TRUE(sectionText(HelpContent::english(), "storage").contains(QStringLiteral("Show in File Manager")));
}

// FFmpeg comes from the system, not with the app; the section on passing the
// app on names every library and program the installed program needs from the
// other machine's packages, and what it brings itself.
TEST(HelpContent, NamesWhereEachDependencyComesFrom)
{
    const QRegularExpression bundledFfmpeg(
        QStringLiteral("mitgeliefert\\w*\\s+FFmpeg|(included|bundled|shipped)\\s+FFmpeg"),
        QRegularExpression::CaseInsensitiveOption);
    for (const Text& text : allTexts())
        EXPECT_FALSE(text.text.contains(bundledFfmpeg)) << text.where.toStdString() << ": " << text.text.toStdString();

    const char* const needed[]
        = {"Qt 6",   "Qt Multimedia", "Qt SVG",     "GStreamer", "libav", "PulseAudio", "FFmpeg",      "`ffmpeg`",
           "libzip", "ICU",           "QtKeychain", "Secret",    "`tar`", "`bzip2`",    "sherpa-onnx", "ONNX Runtime"};
    for (const auto* list : {&HelpContent::german(), &HelpContent::english()}) {
        QString distribute;
        for (const HelpSection& section : *list) {
            if (section.id == u"distribute") {
                for (const HelpBlock& block : section.blocks)
                    distribute += block.texts.join(u' ') + u' ';
            }
        }
        for (const char* name : needed)
            EXPECT_TRUE(distribute.contains(QString::fromUtf8(name))) << name << " in " << distribute.toStdString();
    }
}
