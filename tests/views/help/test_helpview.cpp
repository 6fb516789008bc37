// The help window's content: the list follows the app language ("system"
// read from the system locale), a switch keeps the selected section and
// changes its language at once, a fresh view starts without a selection and
// selects the first section when shown, an unknown selection shows the first
// section, and the section is drawn with its symbols, bullets and tips as
// selectable text within the text column.
#include "appharness.h"
#include "helpcontent.h"
#include "helpview.h"
#include "languagemanager.h"
#include "localized.h"
#include "tintedpanel.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QSplitter>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

namespace {

class HelpViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        model = &harness.start();
        model->setAppLanguage(QStringLiteral("de"));
    }

    void TearDown() override
    {
        view.reset();
        LanguageManager::setLanguage(QStringLiteral("de"));
    }

    HelpView& show(QSize size = {860, 600})
    {
        view = std::make_unique<HelpView>(*model);
        view->resize(size);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        QApplication::processEvents();
        return *view;
    }

    QStringList sidebarTitles() const
    {
        QStringList titles;
        for (int row = 0; row < view->sidebar()->count(); ++row)
            titles << view->sidebar()->item(row)->text();
        return titles;
    }

    // The texts of the shown section as the reader sees them.
    QStringList shownTexts() const
    {
        QStringList texts;
        for (QLabel* label : view->body()->textLabels()) {
            QTextDocument document;
            if (label->textFormat() == Qt::RichText)
                document.setHtml(label->text());
            else
                document.setPlainText(label->text());
            texts << document.toPlainText();
        }
        return texts;
    }

    void clickRow(const QString& id)
    {
        for (int row = 0; row < view->sidebar()->count(); ++row) {
            QListWidgetItem* item = view->sidebar()->item(row);
            if (item->data(Qt::UserRole).toString() == id) {
                const QRect box = view->sidebar()->visualItemRect(item);
                QTest::mouseClick(view->sidebar()->viewport(), Qt::LeftButton, {}, box.center());
                return;
            }
        }
        ADD_FAILURE() << "no row " << id.toStdString();
    }

    AppHarness harness;
    AppModel* model = nullptr;
    std::unique_ptr<HelpView> view;
};

} // namespace

TEST(HelpLanguage, FollowsTheAppLanguageAndTheSystemLocale)
{
    struct Case {
        const char* appLanguage;
        QLocale system;
        const char* effective;
        bool german;
    };
    const Case cases[] = {
        {"de", QLocale(QStringLiteral("en_US")), "de", true},
        {"en", QLocale(QStringLiteral("de_DE")), "en", false},
        {"fr", QLocale(QStringLiteral("de_DE")), "fr", false},
        {"sv", QLocale(QStringLiteral("de_DE")), "sv", false},
        {"system", QLocale(QStringLiteral("de_DE")), "de", true},
        {"system", QLocale(QStringLiteral("de_CH")), "de", true},
        {"system", QLocale(QStringLiteral("fr_FR")), "fr", false},
        {"system", QLocale(QStringLiteral("sv_SE")), "sv", false},
        {"system", QLocale::c(), "en", false},
    };
    for (const Case& c : cases) {
        const QString effective = HelpView::effectiveLanguage(QString::fromLatin1(c.appLanguage), c.system);
        EXPECT_EQ(effective, QLatin1String(c.effective)) << c.appLanguage << " " << c.system.name().toStdString();
        EXPECT_EQ(&HelpContent::forLanguage(effective) == &HelpContent::german(), c.german) << c.appLanguage;
    }
}

TEST(HelpSelection, ShowsTheSelectedOrElseTheFirstSection)
{
    const auto& list = HelpContent::english();
    EXPECT_EQ(HelpView::shownSection(list, std::nullopt)->id, QStringLiteral("overview"));
    EXPECT_EQ(HelpView::shownSection(list, QStringLiteral("export"))->id, QStringLiteral("export"));
    EXPECT_EQ(HelpView::shownSection(list, QStringLiteral("no-such-section"))->id, QStringLiteral("overview"));
    EXPECT_EQ(HelpView::shownSection({}, QStringLiteral("export")), nullptr);
}

TEST_F(HelpViewTest, OpensOnTheFirstSectionAndKeepsTheSelectionAcrossLanguages)
{
    view = std::make_unique<HelpView>(*model);
    EXPECT_EQ(view->selection(), std::nullopt) << "a fresh view has no selection";
    view.reset();
    HelpView& v = show();
    EXPECT_EQ(v.selection(), QStringLiteral("overview"));
    EXPECT_EQ(v.sidebar()->count(), 15);
    EXPECT_EQ(sidebarTitles().first(), QStringLiteral("Überblick"));
    EXPECT_EQ(v.sidebar()->currentItem()->text(), QStringLiteral("Überblick"));

    clickRow(QStringLiteral("export"));
    EXPECT_EQ(v.selection(), QStringLiteral("export"));
    EXPECT_EQ(v.body()->sectionId(), QStringLiteral("export"));
    EXPECT_EQ(shownTexts().first(), QStringLiteral("Exportieren & Teilen"));

    // The language switches at once; the section stays, in the new language.
    struct Step {
        const char* appLanguage;
        const char* firstTitle;
        const char* sectionTitle;
    };
    const Step steps[] = {
        {"en", "Overview", "Export & Share"},
        {"fr", "Overview", "Export & Share"},
        {"sv", "Overview", "Export & Share"},
        {"de", "Überblick", "Exportieren & Teilen"},
    };
    for (const Step& step : steps) {
        model->setAppLanguage(QString::fromLatin1(step.appLanguage));
        QApplication::processEvents();
        SCOPED_TRACE(step.appLanguage);
        EXPECT_EQ(sidebarTitles().first(), QString::fromUtf8(step.firstTitle));
        EXPECT_EQ(v.selection(), QStringLiteral("export"));
        EXPECT_EQ(v.sidebar()->currentItem()->text(), QString::fromUtf8(step.sectionTitle));
        EXPECT_EQ(shownTexts().first(), QString::fromUtf8(step.sectionTitle));
    }

    model->setAppLanguage(QStringLiteral("system"));
    QApplication::processEvents();
    EXPECT_EQ(v.language(), HelpView::effectiveLanguage(QStringLiteral("system")));
    EXPECT_EQ(v.selection(), QStringLiteral("export"));
}

TEST_F(HelpViewTest, AnUnknownSelectionShowsTheFirstSection)
{
    HelpView& v = show();
    v.select(QStringLiteral("no-such-section"));
    ASSERT_NE(v.body(), nullptr);
    EXPECT_EQ(v.body()->sectionId(), QStringLiteral("overview"));
    EXPECT_EQ(v.sidebar()->currentItem()->data(Qt::UserRole).toString(), QStringLiteral("overview"));
}

TEST_F(HelpViewTest, DrawsTheSectionAsSelectableTextWithoutLeftoverMarkup)
{
    HelpView& v = show();
    for (const HelpSection& section : HelpContent::german()) {
        clickRow(section.id);
        ASSERT_EQ(v.body()->sectionId(), section.id);
        SCOPED_TRACE(section.id.toStdString());
        for (const QString& text : shownTexts()) {
            EXPECT_FALSE(text.contains(QStringLiteral("**"))) << text.toStdString();
            EXPECT_FALSE(text.contains(u'`')) << text.toStdString();
        }
        for (QLabel* label : v.body()->textLabels())
            EXPECT_TRUE(label->textInteractionFlags() & Qt::TextSelectableByMouse);
    }

    // "start": numbered subheadings stay text, "**Datei öffnen**" is bold,
    // one tip box with its bulb.
    clickRow(QStringLiteral("start"));
    const QStringList texts = shownTexts();
    EXPECT_TRUE(texts.contains(QStringLiteral("1. Modell laden")));
    EXPECT_EQ(v.body()->findChildren<TintedPanel*>().size(), 1);
    bool boldOpen = false;
    for (QLabel* label : v.body()->textLabels()) {
        if (label->textFormat() != Qt::RichText)
            continue;
        QTextDocument document;
        document.setHtml(label->text());
        for (auto it = document.begin().begin(); !it.atEnd(); ++it) {
            if (it.fragment().text() == QStringLiteral("Datei öffnen"))
                boldOpen = it.fragment().charFormat().fontWeight() >= QFont::Bold;
        }
    }
    EXPECT_TRUE(boldOpen);

    // "overview": six bullet rows, each with the bullet.
    clickRow(QStringLiteral("overview"));
    int bullets = 0;
    for (QLabel* label : v.body()->findChildren<QLabel*>())
        bullets += label->text() == QStringLiteral("•");
    EXPECT_EQ(bullets, 6);
}

TEST_F(HelpViewTest, KeepsTheSidebarAndTheTextColumnInTheirBounds)
{
    HelpView& v = show({1400, 800});
    EXPECT_GE(v.minimumWidth(), HelpView::kMinWidth);
    EXPECT_GE(v.minimumHeight(), HelpView::kMinHeight);
    clickRow(QStringLiteral("models"));
    QApplication::processEvents();
    EXPECT_LE(v.body()->width(), HelpSectionBody::kMaxTextWidth + 2 * HelpSectionBody::kPadding);
    EXPECT_EQ(v.body()->x(), 0) << "the text column sits at the left";
    // A long paragraph wraps within the column.
    QLabel* longest = nullptr;
    for (QLabel* label : v.body()->textLabels()) {
        if (!longest || label->text().size() > longest->text().size())
            longest = label;
    }
    ASSERT_NE(longest, nullptr);
    EXPECT_LE(longest->width(), HelpSectionBody::kMaxTextWidth);
    EXPECT_GT(longest->height(), 2 * longest->fontMetrics().height());

    // The sidebar cannot be dragged narrower than 210 or wider than 280.
    for (int wanted : {100, 600}) {
        v.splitter()->setSizes({wanted, 1400 - wanted});
        QApplication::processEvents();
        EXPECT_GE(v.sidebar()->width(), HelpView::kSidebarMinWidth) << wanted;
        EXPECT_LE(v.sidebar()->width(), HelpView::kSidebarMaxWidth) << wanted;
    }
}

TEST_F(HelpViewTest, ControlsHaveAccessibleNamesInTheAppLanguage)
{
    HelpView& v = show();
    EXPECT_EQ(v.sidebar()->accessibleName(), QStringLiteral("Hilfethemen"));
    EXPECT_EQ(v.detail()->accessibleName(), QStringLiteral("Hilfetext"));
    model->setAppLanguage(QStringLiteral("en"));
    QApplication::processEvents();
    EXPECT_EQ(v.sidebar()->accessibleName(), QStringLiteral("Help topics"));
    EXPECT_EQ(v.detail()->accessibleName(), QStringLiteral("Help text"));
}

TEST_F(HelpViewTest, RendersBothLanguagesAtWindowSize)
{
    HelpView& v = show();
    clickRow(QStringLiteral("start"));
    const QImage germanStart = v.grab().toImage();
    clickRow(QStringLiteral("ai"));
    const QImage germanAi = v.grab().toImage();
    model->setAppLanguage(QStringLiteral("en"));
    QApplication::processEvents();
    const QImage englishAi = v.grab().toImage();
    clickRow(QStringLiteral("start"));
    const QImage englishStart = v.grab().toImage();
    EXPECT_EQ(germanStart.size(), QSize(860, 600));
    EXPECT_NE(germanStart, germanAi);
    EXPECT_NE(germanAi, englishAi);
    EXPECT_NE(germanStart, englishStart);

    const QString snapshots = qEnvironmentVariable("PARLENTA_SNAPSHOT_DIR");
    if (!snapshots.isEmpty()) {
        germanStart.save(QDir(snapshots).filePath(QStringLiteral("help-de-start.png")));
        germanAi.save(QDir(snapshots).filePath(QStringLiteral("help-de-ai.png")));
        englishAi.save(QDir(snapshots).filePath(QStringLiteral("help-en-ai.png")));
        englishStart.save(QDir(snapshots).filePath(QStringLiteral("help-en-start.png")));
    }
}

TEST_F(HelpViewTest, NamesTheControlsAsTheWindowsLabelThem)
{
    // The help quotes the labels of the controls in bold; in each language
    // the quote is what the string table shows on the control.
    struct Quote {
        const char* key;
        const char* section;
    };
    const Quote quotes[] = {
        {"Modelle & Einstellungen", "start"},
        {"Datei öffnen", "start"},
        {"Transkription starten", "start"},
        {"Aufnehmen", "start"},
        {"Sprache", "languages"},
        {"App-Sprache", "languages"},
        {"Abbrechen", "transcribe"},
        {"Zeitmarken", "playback"},
        {"Sprechererkennung", "speakers"},
        {"KI-Überarbeitung", "ai"},
        {"Kopieren", "export"},
        {"Im Dateimanager zeigen", "export"},
        {"Exportieren", "storage"},
        {"Löschen", "storage"},
    };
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
    for (const char* language : {"de", "en"}) {
        model->setAppLanguage(QString::fromLatin1(language));
        const auto& list = HelpContent::forLanguage(QString::fromLatin1(language));
        for (const Quote& quote : quotes) {
            const QString label = loc::tr(quote.key);
            EXPECT_TRUE(sectionText(list, quote.section).contains(QStringLiteral("**") + label + QStringLiteral("**")))
                << language << "/" << quote.section << " quotes " << label.toStdString();
        }
    }
}

// The keyboard reaches the sidebar and the text column, each with a visible
// mark of its focus; the texts are no Tab stops (they stay selectable by mouse).
TEST_F(HelpViewTest, TabReachesOnlyTheSidebarAndTheTextColumnEachWithAVisibleFocus)
{
    HelpView& v = show();
    v.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&v));
    for (const char* id : {"overview", "start", "ai"}) {
        SCOPED_TRACE(id);
        v.select(QString::fromLatin1(id));
        QApplication::processEvents();
        v.sidebar()->setFocus(Qt::OtherFocusReason);
        QList<QWidget*> stops;
        for (int press = 0; press < 12; ++press) {
            QWidget* focused = QApplication::focusWidget();
            if (focused && !stops.contains(focused))
                stops << focused;
            QTest::keyClick(focused ? focused : &v, Qt::Key_Tab);
        }
        QStringList names;
        for (QWidget* stop : stops)
            names << QString::fromLatin1(stop->metaObject()->className()) + u':' + stop->objectName();
        EXPECT_EQ(stops, (QList<QWidget*>{v.sidebar(), v.detail()})) << names.join(u' ').toStdString();
        for (QLabel* label : v.body()->textLabels()) {
            EXPECT_FALSE(label->focusPolicy() & Qt::TabFocus) << label->text().toStdString();
            EXPECT_TRUE(label->textInteractionFlags() & Qt::TextSelectableByMouse);
        }
    }

    // Each stop looks different with the focus than without it.
    for (QWidget* stop : {static_cast<QWidget*>(v.sidebar()), static_cast<QWidget*>(v.detail())}) {
        QWidget* other = stop == v.sidebar() ? static_cast<QWidget*>(v.detail()) : v.sidebar();
        other->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        const QImage without = stop->grab().toImage();
        stop->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(stop->hasFocus());
        EXPECT_NE(stop->grab().toImage(), without) << stop->metaObject()->className();
    }
}

// Screen readers find the section title and the subheadings as headings, named
// by their text; the other texts are not.
TEST_F(HelpViewTest, TitlesAndSubheadingsAreHeadings)
{
    HelpView& v = show();
    for (const char* language : {"de", "en"}) {
        SCOPED_TRACE(language);
        model->setAppLanguage(QString::fromLatin1(language));
        v.select(QStringLiteral("start"));
        QApplication::processEvents();
        const HelpSection* section = v.shown();
        ASSERT_NE(section, nullptr);
        QStringList expected{section->title};
        for (const HelpBlock& block : section->blocks) {
            if (block.kind == HelpBlock::Kind::Subheading)
                expected << block.texts.value(0);
        }
        ASSERT_EQ(expected.size(), 4);
        QStringList headings;
        for (QLabel* label : v.body()->textLabels()) {
            QAccessibleInterface* access = QAccessible::queryAccessibleInterface(label);
            ASSERT_NE(access, nullptr);
            if (access->role() == QAccessible::Heading)
                headings << access->text(QAccessible::Name);
        }
        EXPECT_EQ(headings, expected);
    }
}
