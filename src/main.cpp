#include "apppaths.h"
#include "languagemanager.h"
#include "mainwindow.h"
#include "parlentaapp.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <memory>

namespace {

// The name of the desktop entry (share/applications/parlenta.desktop) and of
// the app icon, so that the desktop ties the windows to them.
constexpr auto kDesktopFileName = "parlenta";

// With PARLENTA_QUIT_WHEN_SHOWN set, the program quits as soon as its main
// window is on screen, after one line on standard output that tells which
// language and which resources folder it found: the check of an installed
// program. Exit status 1 when the window never shows.
void quitWhenShown(ParlentaApp& parlenta)
{
    constexpr int kPollMs = 20;
    constexpr int kGiveUpMs = 20000;
    auto* poll = new QTimer(&parlenta);
    auto waited = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, &parlenta, [&parlenta, poll, waited] {
        QWindow* window = parlenta.mainWindow().windowHandle();
        if (window && window->isExposed()) {
            poll->stop();
            std::printf("shown: version %s, language %s, resources %s\n",
                        qPrintable(QApplication::applicationVersion()), qPrintable(LanguageManager::currentLanguage()),
                        qPrintable(AppPaths::resourcesDir()));
            std::fflush(stdout);
            QApplication::exit(0);
        } else if ((*waited += kPollMs) >= kGiveUpMs) {
            poll->stop();
            QApplication::exit(1);
        }
    });
    poll->start(kPollMs);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quendel"));
    QApplication::setApplicationName(QStringLiteral("Parlenta"));
    QApplication::setApplicationVersion(QStringLiteral(PARLENTA_VERSION));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopFileName));
    // The installed app icon (share/icons/hicolor); none when run from the build.
    QApplication::setWindowIcon(QIcon::fromTheme(QString::fromLatin1(kDesktopFileName)));

    ParlentaApp parlenta;
    parlenta.show();
    if (qEnvironmentVariableIsSet("PARLENTA_QUIT_WHEN_SHOWN"))
        quitWhenShown(parlenta);
    return app.exec();
}
