#include "systemmonitor.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace LoadSampling {

namespace {

// Fields of a per-cpu line after its name, in the kernel's order.
enum Field { User, Nice, System, Idle, IoWait, Irq, SoftIrq, Steal, FieldCount };

} // namespace

QList<CpuTicks> parseProcStat(const QByteArray& text)
{
    QList<CpuTicks> out;
    for (const QByteArray& line : text.split('\n')) {
        if (!line.startsWith("cpu"))
            continue;
        const QList<QByteArray> parts = line.simplified().split(' ');
        const QByteArray name = parts.first();
        bool ok = false;
        const int cpu = name.mid(3).toInt(&ok);
        if (!ok || cpu < 0)
            continue; // the aggregate "cpu" line, or something we do not know
        // user, nice, system and idle are always there; later kernels add the rest.
        if (parts.size() < 1 + Idle + 1)
            continue;
        quint64 field[FieldCount] = {};
        bool valid = true;
        for (int i = 0; i < FieldCount && i + 1 < parts.size(); ++i) {
            field[i] = parts.at(i + 1).toULongLong(&ok);
            valid = valid && ok;
        }
        if (!valid)
            continue;
        // Guest time is already part of user and nice, so it is not added again.
        CpuTicks ticks;
        ticks.cpu = cpu;
        ticks.busy = field[User] + field[Nice] + field[System] + field[Irq] + field[SoftIrq] + field[Steal];
        ticks.total = ticks.busy + field[Idle] + field[IoWait];
        out.append(ticks);
    }
    return out;
}

QList<double> coreLoads(const QList<CpuTicks>& previous, const QList<CpuTicks>& current)
{
    QHash<int, CpuTicks> before;
    for (const CpuTicks& t : previous)
        before.insert(t.cpu, t);

    QList<double> loads;
    loads.reserve(current.size());
    for (const CpuTicks& now : current) {
        const auto it = before.constFind(now.cpu);
        if (it == before.constEnd() || now.total < it->total || now.busy < it->busy) {
            // No earlier sample, or counters that were reset: nothing to compare.
            loads.append(0.0);
            continue;
        }
        const quint64 dTotal = now.total - it->total;
        const quint64 dBusy = now.busy - it->busy;
        loads.append(dTotal == 0 ? 0.0 : std::min(double(dBusy) / double(dTotal), 1.0));
    }
    return loads;
}

std::optional<double> gpuBusyPercent(const QString& drmClassDir)
{
    static const QRegularExpression cardName(QStringLiteral("^card(\\d+)$"));
    QList<std::pair<int, QString>> cards;
    const QDir dir(drmClassDir);
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch m = cardName.match(name);
        if (m.hasMatch())
            cards.append({m.captured(1).toInt(), name});
    }
    std::sort(cards.begin(), cards.end());

    for (const auto& card : cards) {
        QFile file(dir.filePath(card.second + QStringLiteral("/device/gpu_busy_percent")));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        bool ok = false;
        const double value = file.read(64).trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(value))
            continue;
        return std::clamp(value, 0.0, 100.0);
    }
    return std::nullopt;
}

} // namespace LoadSampling

SystemMonitor::SystemMonitor(QObject* parent)
    : SystemMonitor(Sources{}, parent)
{
}

SystemMonitor::SystemMonitor(Sources sources, QObject* parent)
    : QObject(parent)
    , sources_(std::move(sources))
{
}

SystemMonitor::~SystemMonitor() = default;

void SystemMonitor::start()
{
    if (timer_)
        return;
    sample();
    timer_ = new QTimer(this);
    timer_->setInterval(kIntervalMs);
    connect(timer_, &QTimer::timeout, this, &SystemMonitor::sample);
    timer_->start();
    emit runningChanged();
}

void SystemMonitor::stop()
{
    if (!timer_)
        return;
    delete timer_;
    timer_ = nullptr;
    emit runningChanged();
}

void SystemMonitor::sample()
{
    coreUsage_ = sampleCpu();
    emit coreUsageChanged();
    gpuUtilization_ = LoadSampling::gpuBusyPercent(sources_.drmClassDir);
    emit gpuUtilizationChanged();
}

QList<double> SystemMonitor::sampleCpu()
{
    QFile file(sources_.procStat);
    if (!file.open(QIODevice::ReadOnly))
        return coreUsage_;
    const QList<CpuTicks> ticks = LoadSampling::parseProcStat(file.readAll());
    if (ticks.isEmpty())
        return coreUsage_; // an unreadable sample keeps the last loads
    QList<double> loads = LoadSampling::coreLoads(prevTicks_, ticks);
    prevTicks_ = ticks;
    return loads;
}
