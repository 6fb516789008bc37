#include "systemmonitor.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

namespace {

CpuTicks ticks(int cpu, quint64 busy, quint64 total)
{
    return {cpu, busy, total};
}

bool writeFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

// A /proc/stat text whose per-cpu lines hold the given (busy, idle) ticks as
// user and idle counters.
QByteArray procStat(const QList<std::pair<quint64, quint64>>& cpus)
{
    QByteArray text = "cpu  1 2 3 4 5 6 7 8 0 0\n";
    for (int i = 0; i < cpus.size(); ++i)
        text += "cpu" + QByteArray::number(i) + ' ' + QByteArray::number(cpus[i].first) + " 0 0 "
            + QByteArray::number(cpus[i].second) + " 0 0 0 0 0 0\n";
    text += "intr 12345 0 0\nctxt 999\nbtime 1700000000\nprocs_running 2\n";
    return text;
}

} // namespace

TEST(LoadSampling, ParsesPerCpuLinesAndCountsIowaitAsIdle)
{
    const QByteArray text = "cpu  100 200 300 400 500 600 700 800 900 1000\n"
                            "cpu0 10 20 30 400 50 6 7 8 100 200\n" // guest time is inside user/nice already
                            "cpu1 1 2 3 4\n" // an old kernel's four fields
                            "cpu2 1 x 3 4 5\n" // malformed: skipped
                            "cpu3 1 2 3\n" // too short: skipped
                            "cpufreq 1 2 3 4\n" // not a processor
                            "cpu7 18446744073709551615 0 0 0\n" // the largest counter still parses
                            "intr 5 6 7\n";
    const QList<CpuTicks> parsed = LoadSampling::parseProcStat(text);
    ASSERT_EQ(parsed.size(), 3);
    EXPECT_EQ(parsed[0].cpu, 0);
    EXPECT_EQ(parsed[0].busy, 10u + 20u + 30u + 6u + 7u + 8u);
    EXPECT_EQ(parsed[0].total, parsed[0].busy + 400u + 50u);
    EXPECT_EQ(parsed[1].cpu, 1);
    EXPECT_EQ(parsed[1].busy, 6u);
    EXPECT_EQ(parsed[1].total, 10u);
    EXPECT_EQ(parsed[2].cpu, 7);
    EXPECT_EQ(parsed[2].busy, std::numeric_limits<quint64>::max());
    EXPECT_TRUE(LoadSampling::parseProcStat("").isEmpty());
}

TEST(LoadSampling, LoadsFromTwoSamples)
{
    const quint64 top = std::numeric_limits<quint64>::max();
    struct Case {
        const char* name;
        QList<CpuTicks> previous;
        QList<CpuTicks> current;
        QList<double> expected;
    } cases[] = {
        {"first sample", {}, {ticks(0, 100, 1000), ticks(1, 5, 10)}, {0.0, 0.0}},
        {"half busy", {ticks(0, 100, 1000)}, {ticks(0, 150, 1100)}, {0.5}},
        {"idle", {ticks(0, 100, 1000)}, {ticks(0, 100, 1200)}, {0.0}},
        {"no new ticks", {ticks(0, 100, 1000)}, {ticks(0, 100, 1000)}, {0.0}},
        {"busy grew more than total", {ticks(0, 100, 1000)}, {ticks(0, 300, 1100)}, {1.0}},
        {"total went backwards", {ticks(0, 100, 1000)}, {ticks(0, 120, 900)}, {0.0}},
        {"busy went backwards", {ticks(0, 100, 1000)}, {ticks(0, 50, 1100)}, {0.0}},
        {"counters wrapped", {ticks(0, top - 10, top - 5)}, {ticks(0, 20, 40)}, {0.0}},
        {"a processor went offline",
         {ticks(0, 0, 100), ticks(1, 0, 100), ticks(2, 0, 100)},
         {ticks(0, 25, 200), ticks(2, 75, 200)},
         {0.25, 0.75}},
        {"a processor came back", {ticks(0, 0, 100)}, {ticks(0, 100, 200), ticks(1, 50, 60)}, {1.0, 0.0}},
        {"all processors gone", {ticks(0, 0, 100)}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<double> loads = LoadSampling::coreLoads(c.previous, c.current);
        ASSERT_EQ(loads.size(), c.expected.size());
        for (int i = 0; i < loads.size(); ++i)
            EXPECT_DOUBLE_EQ(loads[i], c.expected[i]) << "processor " << i;
    }
}

TEST(LoadSampling, GpuBusyPercentFromFirstReadableCard)
{
    struct Case {
        const char* name;
        QList<std::pair<const char*, QByteArray>> files; // path below the drm folder, content
        std::optional<double> expected;
    } cases[] = {
        {"one card", {{"card0/device/gpu_busy_percent", "37\n"}}, 37.0},
        {"above 100", {{"card0/device/gpu_busy_percent", "130"}}, 100.0},
        {"negative", {{"card0/device/gpu_busy_percent", "-5"}}, 0.0},
        {"first card without the file",
         {{"card0/device/vendor", "0x8086"}, {"card1/device/gpu_busy_percent", "12"}},
         12.0},
        {"unreadable value skipped",
         {{"card0/device/gpu_busy_percent", "busy"}, {"card1/device/gpu_busy_percent", "64"}},
         64.0},
        {"cards in numeric order",
         {{"card10/device/gpu_busy_percent", "90"}, {"card2/device/gpu_busy_percent", "20"}},
         20.0},
        {"connectors are not cards", {{"card0-DP-1/device/gpu_busy_percent", "99"}}, std::nullopt},
        {"no card", {{"renderD128/device/gpu_busy_percent", "50"}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        for (const auto& [path, content] : c.files)
            ASSERT_TRUE(writeFile(root.filePath(QString::fromLatin1(path)), content));
        EXPECT_EQ(LoadSampling::gpuBusyPercent(root.path()), c.expected);
    }
    EXPECT_EQ(LoadSampling::gpuBusyPercent(QStringLiteral("/nonexistent/drm")), std::nullopt);
}

class SystemMonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        sources.procStat = dir.filePath(QStringLiteral("stat"));
        sources.drmClassDir = dir.filePath(QStringLiteral("drm"));
    }

    QTemporaryDir dir;
    SystemMonitor::Sources sources;
};

TEST_F(SystemMonitorTest, FirstSampleReportsZeroPerProcessorAndStartTwiceSamplesOnce)
{
    ASSERT_TRUE(writeFile(sources.procStat, procStat({{100, 900}, {200, 800}, {300, 700}})));
    ASSERT_TRUE(writeFile(sources.drmClassDir + QStringLiteral("/card0/device/gpu_busy_percent"), "42\n"));
    SystemMonitor monitor(sources);
    EXPECT_TRUE(monitor.coreUsage().isEmpty());
    EXPECT_EQ(monitor.gpuUtilization(), std::nullopt);
    EXPECT_FALSE(monitor.isRunning());

    QSignalSpy cores(&monitor, &SystemMonitor::coreUsageChanged);
    QSignalSpy gpu(&monitor, &SystemMonitor::gpuUtilizationChanged);
    monitor.start();
    monitor.start();
    EXPECT_TRUE(monitor.isRunning());
    EXPECT_EQ(cores.count(), 1);
    EXPECT_EQ(gpu.count(), 1);
    EXPECT_EQ(monitor.coreUsage(), QList<double>({0.0, 0.0, 0.0}));
    EXPECT_EQ(monitor.gpuUtilization(), 42.0);
    monitor.stop();
    EXPECT_FALSE(monitor.isRunning());
}

TEST_F(SystemMonitorTest, RestartComparesWithTicksFromBeforeTheStop)
{
    ASSERT_TRUE(writeFile(sources.procStat, procStat({{100, 900}, {200, 800}})));
    SystemMonitor monitor(sources);
    monitor.start();
    monitor.stop();

    ASSERT_TRUE(writeFile(sources.procStat, procStat({{150, 950}, {200, 900}})));
    monitor.start();
    EXPECT_EQ(monitor.coreUsage(), QList<double>({0.5, 0.0}));
    EXPECT_EQ(monitor.gpuUtilization(), std::nullopt); // no card in the fixture
    monitor.stop();
}

TEST_F(SystemMonitorTest, UnreadableSampleKeepsLastLoadsAndPublishesThemAgain)
{
    ASSERT_TRUE(writeFile(sources.procStat, procStat({{100, 900}})));
    SystemMonitor monitor(sources);
    monitor.start();
    monitor.stop();
    ASSERT_TRUE(writeFile(sources.procStat, procStat({{400, 1000}}))); // +300 busy, +100 idle
    monitor.start();
    monitor.stop();
    ASSERT_EQ(monitor.coreUsage(), QList<double>({0.75}));

    QSignalSpy cores(&monitor, &SystemMonitor::coreUsageChanged);
    ASSERT_TRUE(QFile::remove(sources.procStat));
    monitor.start();
    monitor.stop();
    EXPECT_EQ(cores.count(), 1);
    EXPECT_EQ(monitor.coreUsage(), QList<double>({0.75}));

    ASSERT_TRUE(writeFile(sources.procStat, "garbage\n"));
    monitor.start();
    monitor.stop();
    EXPECT_EQ(monitor.coreUsage(), QList<double>({0.75}));

    // The next good sample still compares with the last good one.
    ASSERT_TRUE(writeFile(sources.procStat, procStat({{400, 1100}})));
    monitor.start();
    EXPECT_EQ(monitor.coreUsage(), QList<double>({0.0}));
}

TEST_F(SystemMonitorTest, TimerSamplesUntilStopped)
{
    ASSERT_TRUE(writeFile(sources.procStat, procStat({{100, 900}, {100, 900}})));
    SystemMonitor monitor(sources);
    QSignalSpy cores(&monitor, &SystemMonitor::coreUsageChanged);
    monitor.start();
    ASSERT_TRUE(writeFile(sources.procStat, procStat({{200, 900}, {100, 1000}})));
    while (cores.count() < 3 && cores.wait(5000)) {
    }
    ASSERT_GE(cores.count(), 3);
    EXPECT_EQ(monitor.coreUsage().size(), 2);

    monitor.stop();
    const qsizetype samples = cores.count();
    const QList<double> last = monitor.coreUsage();
    QTest::qWait(3 * SystemMonitor::kIntervalMs);
    EXPECT_EQ(cores.count(), samples);
    EXPECT_EQ(monitor.coreUsage(), last);
}

TEST(SystemMonitor, ReadsThisMachine)
{
    QFile stat(QStringLiteral("/proc/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "no /proc/stat";
    const qsizetype processors = LoadSampling::parseProcStat(stat.readAll()).size();
    ASSERT_GT(processors, 0);

    SystemMonitor monitor;
    QSignalSpy cores(&monitor, &SystemMonitor::coreUsageChanged);
    monitor.start();
    ASSERT_TRUE(cores.wait(5000));
    monitor.stop();
    EXPECT_EQ(monitor.coreUsage().size(), processors);
    for (const double load : monitor.coreUsage()) {
        EXPECT_GE(load, 0.0);
        EXPECT_LE(load, 1.0);
    }
    if (const auto gpu = monitor.gpuUtilization()) {
        EXPECT_GE(*gpu, 0.0);
        EXPECT_LE(*gpu, 100.0);
    }
}
