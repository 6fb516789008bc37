#include "mediabackend.h"

#include "backgroundtask.h"

#include <QCoreApplication>
#include <QMediaFormat>
#include <QPointer>

#include <utility>
#include <vector>

namespace {

// Owns the loading job; a child of the application object, whose going waits
// for the job (the runner's destructor).
class Loader final : public QObject {
public:
    using QObject::QObject;

    bool ready = false;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> waiting;
    TaskRunner runner{1};
};

Loader* loader = nullptr; // GUI thread only

void runWaiting()
{
    loader->ready = true;
    auto waiting = std::exchange(loader->waiting, {});
    for (auto& [context, then] : waiting) {
        if (context)
            then();
    }
}

} // namespace

namespace MediaBackend {

void prepare()
{
    if (loader)
        return;
    loader = new Loader(QCoreApplication::instance());
    QObject::connect(loader, &QObject::destroyed, [] { loader = nullptr; });
    if (!QCoreApplication::instance()) {
        // No application to wait at its end: the first player loads it.
        loader->ready = true;
        return;
    }
    // Any call that needs the integration makes it; the formats are the
    // cheapest of them and touch no device.
    loader->runner.start(
        [](TaskContext<double>&) { return !QMediaFormat().supportedFileFormats(QMediaFormat::Decode).isEmpty(); },
        [](bool) { runWaiting(); });
}

bool isReady()
{
    return loader && loader->ready;
}

void whenReady(QObject* context, std::function<void()> then)
{
    prepare();
    if (loader->ready) {
        then();
        return;
    }
    loader->waiting.emplace_back(context, std::move(then));
}

} // namespace MediaBackend
