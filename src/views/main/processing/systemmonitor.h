#pragma once
// The machine's load for the processing screen: the load of every logical
// processor and the GPU's utilisation, sampled four times a second while the
// monitor runs. Lives on the GUI thread; its timer and every sample run there.
//
// Processor loads come from the per-cpu lines of /proc/stat, the GPU value from
// the first /sys/class/drm/card<N>/device/gpu_busy_percent that can be read.
// The pure pieces (parsing, the load arithmetic, the GPU lookup) are free
// functions in LoadSampling so that they can be tested on fixture files.

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class QTimer;

// Tick counters of one logical processor, as the kernel counts them.
struct CpuTicks {
    int cpu = -1; // the number in the "cpu<N>" line
    quint64 busy = 0; // user + nice + system + irq + softirq + steal
    quint64 total = 0; // busy + idle + iowait
};

namespace LoadSampling {

// The tick counters of every "cpu<N>" line of a /proc/stat text, in the
// kernel's order. The aggregate "cpu" line and malformed lines are skipped.
QList<CpuTicks> parseProcStat(const QByteArray& text);

// The load 0 to 1 of each processor in `current` against the previous sample.
// Processors are matched by their number, so an offline processor that drops
// out of the list does not shift the others. A processor without a previous
// sample, with no new ticks, or whose counters went backwards reports 0; busy
// ticks that grew more than total ticks report 1.
QList<double> coreLoads(const QList<CpuTicks>& previous, const QList<CpuTicks>& current);

// GPU utilisation in percent (0 to 100) from the first card<N> below
// `drmClassDir` (cards in numeric order) whose device/gpu_busy_percent holds a
// number; none when no card has one.
std::optional<double> gpuBusyPercent(const QString& drmClassDir);

} // namespace LoadSampling

class SystemMonitor : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<double> coreUsage READ coreUsage NOTIFY coreUsageChanged)
    Q_PROPERTY(std::optional<double> gpuUtilization READ gpuUtilization NOTIFY gpuUtilizationChanged)
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)
public:
    // Where the samples are read; tests point these at fixture files.
    struct Sources {
        QString procStat = QStringLiteral("/proc/stat");
        QString drmClassDir = QStringLiteral("/sys/class/drm");
    };

    static constexpr int kIntervalMs = 250;

    explicit SystemMonitor(QObject* parent = nullptr);
    SystemMonitor(Sources sources, QObject* parent = nullptr);
    ~SystemMonitor() override;

    QList<double> coreUsage() const { return coreUsage_; } // one load 0..1 per logical processor
    std::optional<double> gpuUtilization() const { return gpuUtilization_; } // percent 0..100
    bool isRunning() const { return timer_ != nullptr; }

public slots:
    // Samples at once, then every 0.25 s. Does nothing while running.
    void start();
    // Stops sampling; the published values keep their last contents.
    void stop();

signals:
    // Emitted on every sample, also when the values did not change.
    void coreUsageChanged();
    void gpuUtilizationChanged();
    void runningChanged();

private:
    void sample();
    QList<double> sampleCpu();

    Sources sources_;
    QList<double> coreUsage_;
    std::optional<double> gpuUtilization_;
    QTimer* timer_ = nullptr;
    QList<CpuTicks> prevTicks_;
};
