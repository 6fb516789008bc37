// The start of the program as src/main.cpp makes it, timed:
//
//   parlenta-bench-startup
//
// makes the application and the ParlentaApp, shows the main window
// (offscreen unless QT_QPA_PLATFORM says otherwise) and quits as soon as the
// window is on screen with the history rows drawn in the sidebar. The app's
// data lies where the environment says (HOME, XDG_DATA_HOME, XDG_CONFIG_HOME).
// Prints one line: "startup S s, N entries", S counted from the start of the
// process (the kernel's start time of it, so loading the libraries counts).
#include "mainwindow.h"
#include "parlentaapp.h"
#include "sidebar.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <ctime>
#include <optional>

#include <unistd.h>

namespace {

// Seconds since the kernel started this process, from /proc/self/stat (field
// 22, in clock ticks since boot); none where there is no such file.
std::optional<double> secondsSinceProcessStart()
{
    QFile file(QStringLiteral("/proc/self/stat"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray stat = file.readAll();
    // The command name in parentheses may hold blanks: count after its end.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    constexpr int kStartTimeField = 22 - 3; // fields 1 and 2 lie before the parenthesis' end
    if (fields.size() <= kStartTimeField)
        return std::nullopt;
    bool ok = false;
    const double startTicks = double(fields.at(kStartTimeField).toULongLong(&ok));
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    timespec now{};
    if (!ok || ticksPerSecond <= 0 || ::clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return std::nullopt;
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9 - startTicks / double(ticksPerSecond);
}

// Waits for the first drawing of the main window and, when the history has
// rows, of the sidebar's list of them; then records the time and quits.
class FirstFrame : public QObject {
public:
    FirstFrame(ParlentaApp& parlenta, const QElapsedTimer& sinceMain)
        : parlenta_(parlenta)
        , sinceMain_(sinceMain)
    {
    }

    std::optional<double> seconds;
    int rows = 0;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !quitting_) {
            MainWindow& window = parlenta_.mainWindow();
            HistoryListView* list = window.sidebar()->historyView();
            const auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && widget->window() == &window)
                windowDrawn_ = true;
            if (watched == list->viewport())
                listDrawn_ = true;
            const int count = list->model()->rowCount();
            const bool exposed = window.windowHandle() && window.windowHandle()->isExposed();
            if (exposed && windowDrawn_ && (listDrawn_ || count == 0)) {
                quitting_ = true;
                rows = count;
                // After this paint has ended.
                QTimer::singleShot(0, this, [this] {
                    const std::optional<double> fromStart = secondsSinceProcessStart();
                    seconds = fromStart ? *fromStart : double(sinceMain_.nsecsElapsed()) / 1e9;
                    QCoreApplication::exit(0); // quit() would ask the windows first
                });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    ParlentaApp& parlenta_;
    const QElapsedTimer& sinceMain_;
    bool windowDrawn_ = false;
    bool listDrawn_ = false;
    bool quitting_ = false;
};

} // namespace

int main(int argc, char** argv)
{
    QElapsedTimer sinceMain; // where the process start time cannot be read
    sinceMain.start();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quendel"));
    QApplication::setApplicationName(QStringLiteral("Parlenta"));
    QApplication::setApplicationVersion(QStringLiteral(PARLENTA_VERSION));

    ParlentaApp parlenta;
    FirstFrame frame(parlenta, sinceMain);
    app.installEventFilter(&frame);
    parlenta.show();
    QTimer::singleShot(120000, &app, [] {
        std::fprintf(stderr, "parlenta-bench-startup: the main window was not drawn within 120 s\n");
        QCoreApplication::exit(1);
    });
    const int status = app.exec();
    app.removeEventFilter(&frame);
    if (status != 0 || !frame.seconds)
        return status != 0 ? status : 1;
    std::printf("startup %.3f s, %d entries\n", *frame.seconds, frame.rows);
    std::fflush(stdout);
    return 0;
}
