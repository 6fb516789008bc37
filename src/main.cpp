#include "apppaths.h"
#include "languagemanager.h"
#include "mainwindow.h"
#include "parlentaapp.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <memory>

namespace {

// The name of the desktop entry (share/applications/parlenta.desktop) and of
// the app icon, so that the desktop ties the windows to them.
constexpr auto kDesktopFileName = "parlenta";

// The app icon: the installed one from the desktop's icon theme
// (share/icons/hicolor) when the desktop finds it there, else the copy in the
// resources folder, which is there also for a prefix outside the desktop's
// data folders and in the build tree. `source` tells which: "theme", the
// file's path, or "none".
QIcon appIcon(QString& source)
{
    const QString name = QString::fromLatin1(kDesktopFileName);
    if (QIcon::hasThemeIcon(name)) {
        source = QStringLiteral("theme");
        return QIcon::fromTheme(name);
    }
    const QString resources = AppPaths::resourcesDir();
    const QString file = resources + u'/' + name + QStringLiteral(".svg");
    if (!resources.isEmpty() && QFileInfo(file).isFile()) {
        QIcon icon(file);
        if (!icon.pixmap(QSize(64, 64)).isNull()) {
            source = file;
            return icon;
        }
    }
    source = QStringLiteral("none");
    return {};
}

// With PARLENTA_QUIT_WHEN_SHOWN set, the program quits as soon as its main
// window is on screen, after one line on standard output that tells which
// language, which resources folder and which icon it found: the check of an
// installed program. Exit status 1 when the window never shows.
void quitWhenShown(ParlentaApp& parlenta, const QString& iconSource)
{
    constexpr int kPollMs = 20;
    constexpr int kGiveUpMs = 20000;
    auto* poll = new QTimer(&parlenta);
    auto waited = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, &parlenta, [&parlenta, poll, waited, iconSource] {
        QWindow* window = parlenta.mainWindow().windowHandle();
        if (window && window->isExposed()) {
            poll->stop();
            const bool windowIcon = !parlenta.mainWindow().windowIcon().pixmap(QSize(32, 32)).isNull();
            std::printf("shown: version %s, language %s, resources %s, icon %s\n",
                        qPrintable(QApplication::applicationVersion()), qPrintable(LanguageManager::currentLanguage()),
                        qPrintable(AppPaths::resourcesDir()),
                        qPrintable(windowIcon ? iconSource : QStringLiteral("none")));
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
    QString iconSource;
    QApplication::setWindowIcon(appIcon(iconSource));

    ParlentaApp parlenta;
    parlenta.show();
    if (qEnvironmentVariableIsSet("PARLENTA_QUIT_WHEN_SHOWN"))
        quitWhenShown(parlenta, iconSource);
    return app.exec();
}
