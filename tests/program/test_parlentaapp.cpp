// The application: one main window with its minimum size, the single about
// and help windows, the two menu commands and the help shortcut, and window
// texts that follow the app language.
#include "aboutview.h"
#include "appmodel.h"
#include "apppaths.h"
#include "detailpane.h"
#include "helpview.h"
#include "languagemanager.h"
#include "mainwindow.h"
#include "parlentaapp.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QMenuBar>
#include <QPointer>
#include <QKeySequence>
#include <QTest>
#include <QToolBar>

namespace {

// Drives a complete ParlentaApp through its own actions, menus and key events and checks the
// windows that come of it. The fixture builds a fresh app for each test, in German and without
// onboarding, and shows its main window; the tests then trigger commands and look windows up by
// the ids "about" and "help". settle() delivers posted events between an action and its checks,
// because a closed window is destroyed only through them. QPointer holds windows that may go away,
// so that a deleted one reads as null instead of dangling.
void settle()
{
    // Outside a running event loop Qt carries out deleteLater() only when DeferredDelete is asked
    // for by type, hence the second call. A deletion may post events of its own, which the next
    // round delivers.
    for (int i = 0; i < 3; ++i) {
        QApplication::sendPostedEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

class ParlentaAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the app is built, so that whatever it loads while starting already comes from
        // there. A test binary in build/bin gives build/share/parlenta.
        AppPaths::setResourcesDirForTesting(
            QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/parlenta")));
        app = std::make_unique<ParlentaApp>();
        // The texts expected below are German, so the language is chosen here and not left to the
        // settings or the system.
        app->model().setAppLanguage(QStringLiteral("de"));
        app->model().setShowOnboarding(false);
        app->show();
        // A fatal failure in SetUp() makes GoogleTest skip the test body, while TearDown() still
        // runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&app->mainWindow()));
        settle();
    }

    void TearDown() override
    {
        // The app goes before the language is put back: the language is set through a static call
        // and outlives the app, so a test that ends in English would otherwise pass it on to the
        // next one.
        app.reset();
        LanguageManager::setLanguage(QStringLiteral("de"));
        settle();
    }

    std::unique_ptr<ParlentaApp> app;
};

// Goes one level deep: the title of a menu, then the texts of its items. A submenu adds its title
// but not its contents.
QStringList menuTexts(QMenuBar* bar)
{
    QStringList texts;
    for (QAction* menu : bar->actions()) {
        texts << menu->text();
        if (menu->menu()) {
            for (QAction* item : menu->menu()->actions())
                texts << item->text();
        }
    }
    return texts;
}

} // namespace

TEST_F(ParlentaAppTest, AboutAndHelpAreSingleWindows)
{
    // Looking a window up must not create it.
    EXPECT_EQ(app->window(QStringLiteral("about")), nullptr);
    app->aboutAction()->trigger();
    QPointer<QWidget> about = app->window(QStringLiteral("about"));
    ASSERT_TRUE(about);
    EXPECT_TRUE(about->isVisible());
    EXPECT_EQ(about->windowTitle(), QStringLiteral("Über Corvelin"));
    app->aboutAction()->trigger();
    EXPECT_EQ(app->window(QStringLiteral("about")), about.data());
    EXPECT_EQ(QApplication::topLevelWidgets().count(about.data()), 1);

    // The detail column's help button and the menu command open the same window.
    DetailPane* pane = app->mainWindow().detailPane();
    pane->helpAction()->trigger();
    QPointer<QWidget> help = app->window(QStringLiteral("help"));
    ASSERT_TRUE(help);
    EXPECT_EQ(help->windowTitle(), QStringLiteral("Hilfe"));
    app->helpAction()->trigger();
    EXPECT_EQ(app->window(QStringLiteral("help")), help.data());

    // The windows hold the About view at its fixed size and the help browser.
    EXPECT_NE(qobject_cast<AboutView*>(about.data()), nullptr);
    EXPECT_EQ(about->size(), QSize(AboutView::kWidth, AboutView::kHeight));
    auto* browser = qobject_cast<HelpView*>(help.data());
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(browser));
    EXPECT_EQ(browser->selection(), QStringLiteral("overview"));
    // Moves off the start page, so that "overview" after reopening can only come from a new
    // window.
    browser->select(QStringLiteral("ai"));

    // A closed window is made anew on the next request, without the old
    // selection; closing it leaves the program running.
    EXPECT_FALSE(help->testAttribute(Qt::WA_QuitOnClose));
    help->close();
    settle();
    // Null shows that closing destroyed the window; a merely hidden one would still be here.
    EXPECT_FALSE(help);
    app->helpAction()->trigger();
    auto* reopened = qobject_cast<HelpView*>(app->window(QStringLiteral("help")));
    ASSERT_NE(reopened, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(reopened));
    EXPECT_EQ(reopened->selection(), QStringLiteral("overview"));
}

TEST_F(ParlentaAppTest, MenuCommandsAndHelpShortcut)
{
    const QStringList texts = menuTexts(app->mainWindow().menuBar());
    EXPECT_TRUE(texts.contains(QStringLiteral("Über Corvelin…")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Parlenta-Hilfe")));
    EXPECT_EQ(app->aboutAction()->menuRole(), QAction::AboutRole);
    EXPECT_TRUE(app->helpAction()->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Question)));
    // The platform's own help keys must work beside Ctrl+?. Where a platform has none the list is
    // empty and nothing is checked.
    for (const QKeySequence& key : QKeySequence::keyBindings(QKeySequence::HelpContents))
        EXPECT_TRUE(app->helpAction()->shortcuts().contains(key));

    MainWindow& window = app->mainWindow();
    window.activateWindow();
    // The key goes to the window and not to the action, so it passes through Qt's shortcut
    // handling, which looks at the active window; hence the activation before it.
    QTest::keyClick(&window, Qt::Key_Question, Qt::ControlModifier);
    settle();
    ASSERT_NE(app->window(QStringLiteral("help")), nullptr);
    EXPECT_TRUE(app->window(QStringLiteral("help"))->isVisible());
}

TEST_F(ParlentaAppTest, MainWindowTitleAndMinimumSize)
{
    MainWindow& window = app->mainWindow();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Parlenta"));
    // Asks for less than the minimum. The checks measure the central widget, since menu bar and
    // tool bar take their height from the window.
    window.resize(300, 200);
    settle();
    EXPECT_GE(window.centralWidget()->width(), 820);
    EXPECT_GE(window.centralWidget()->height(), 560);
}

TEST_F(ParlentaAppTest, WindowsFollowTheAppLanguage)
{
    // Opened before the switch, so that a live window has to change its title; one made afterwards
    // would be English anyway.
    app->aboutAction()->trigger();
    app->model().setAppLanguage(QStringLiteral("en"));
    settle();
    EXPECT_EQ(app->mainWindow().locale().language(), QLocale::English);
    EXPECT_EQ(app->window(QStringLiteral("about"))->windowTitle(), QStringLiteral("About Corvelin"));
    EXPECT_EQ(app->aboutAction()->text(), QStringLiteral("About Corvelin…"));
    EXPECT_EQ(app->helpAction()->text(), QStringLiteral("Parlenta Help"));
    // The live widgets change their texts at once.
    DetailPane* pane = app->mainWindow().detailPane();
    EXPECT_EQ(pane->newAction()->text(), QStringLiteral("New"));
    EXPECT_EQ(pane->openAction()->text(), QStringLiteral("Open File"));

    app->model().setAppLanguage(QStringLiteral("de"));
    settle();
    EXPECT_EQ(app->mainWindow().locale().language(), QLocale::German);
    EXPECT_EQ(app->aboutAction()->text(), QStringLiteral("Über Corvelin…"));
    EXPECT_EQ(pane->openAction()->text(), QStringLiteral("Datei öffnen"));
}

// Screen readers see the about and help windows as a dialog and a window named
// by their titles, not as nameless panes; Escape and Ctrl+W close each.
TEST_F(ParlentaAppTest, AboutAndHelpAreWindowsForScreenReadersAndCloseByKey)
{
    struct Case {
        const char* id;
        QAccessible::Role role;
        QString title;
        QKeySequence key;
    };
    const Case cases[] = {
        {"about", QAccessible::Dialog, QStringLiteral("Über Corvelin"), QKeySequence(Qt::Key_Escape)},
        {"about", QAccessible::Dialog, QStringLiteral("Über Corvelin"), QKeySequence(Qt::CTRL | Qt::Key_W)},
        {"help", QAccessible::Window, QStringLiteral("Hilfe"), QKeySequence(Qt::Key_Escape)},
        {"help", QAccessible::Window, QStringLiteral("Hilfe"), QKeySequence(Qt::CTRL | Qt::Key_W)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.key.toString().toStdString());
        app->openWindow(QString::fromLatin1(c.id));
        QPointer<QWidget> window = app->window(QString::fromLatin1(c.id));
        ASSERT_TRUE(window);
        // Active, not just exposed: the key below goes to the widget with the focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        EXPECT_TRUE(window->isWindow());
        // The interface belongs to QAccessible and must not be deleted here; it is used only while
        // the window is open.
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(window);
        ASSERT_NE(access, nullptr);
        EXPECT_EQ(access->role(), c.role);
        EXPECT_EQ(access->text(QAccessible::Name), c.title);

        // Sends the key where a user's key press would arrive, so a child that swallowed Escape
        // would fail the case. Without a focus widget the window itself gets it.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.data();
        QTest::keySequence(target, c.key);
        settle();
        EXPECT_FALSE(window) << "still open";
        EXPECT_TRUE(app->mainWindow().isVisible());
    }
}
