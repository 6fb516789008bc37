#include "busyview.h"

#include "appmodel.h"
#include "format.h"
#include "localized.h"
#include "modelstore.h"
#include "processingvisualizer.h"
#include "style.h"
#include "symbols.h"
#include "systemmonitor.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Style;

namespace {

// The progress 0..1 as a whole percent, rounded half away from zero.
qlonglong wholePercent(double progress)
{
    const double percent = std::isfinite(progress) ? std::clamp(progress * 100.0, -1e6, 1e6) : 0.0;
    return std::lround(percent);
}

// On this screen the picture stands for the run's progress: assistive
// technology reads it as a progress bar whose value is the whole percent of
// the status line ("42 %").
class ProgressPictureAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ProgressPictureAccessible(ProcessingVisualizerWidget* picture)
        : QAccessibleWidget(picture, QAccessible::ProgressBar)
    {
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return loc::format("%lld %%", {percent()});
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return percent(); }
    void setCurrentValue(const QVariant&) override {} // the run sets it, nobody else
    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    qlonglong percent() const { return wholePercent(static_cast<ProcessingVisualizerWidget*>(widget())->progress()); }
};

QAccessibleInterface* progressPictureAccessible(const QString& className, QObject* object)
{
    if (className != QLatin1StringView(ProcessingVisualizerWidget::staticMetaObject.className()))
        return nullptr;
    auto* picture = qobject_cast<ProcessingVisualizerWidget*>(object);
    if (!picture || !qobject_cast<BusyView*>(picture->parentWidget()))
        return nullptr;
    return new ProgressPictureAccessible(picture);
}

} // namespace

QString BusyView::statusText(double progress, double elapsedSeconds)
{
    // Percent rounded half away from zero; seconds with one decimal and
    // always a point, whatever the app language.
    const double seconds = std::isfinite(elapsedSeconds) ? elapsedSeconds : 0.0;
    return loc::format("Transkribiere… %lld %%  ·  %@ s", {wholePercent(progress), Format::fixed(seconds, 1)});
}

struct BusyView::ScreenWidgets {
    SystemMonitor* monitor = nullptr;
    ProcessingVisualizerWidget* picture = nullptr;
    QLabel* status = nullptr;
    QPushButton* cancel = nullptr;
};

BusyView::BusyView(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , widgets_(std::make_unique<ScreenWidgets>())
{
    ScreenWidgets& p = *widgets_;
    p.monitor = new SystemMonitor(this);
    QAccessible::installFactory(progressPictureAccessible); // once: Qt ignores a factory it has

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(30, 30, 30, 30);
    stack->setSpacing(20);
    stack->addStretch(1);

    p.picture = new ProcessingVisualizerWidget(this);
    p.picture->setObjectName(QStringLiteral("processingPicture"));
    p.picture->setMaximumSize(int(ProcessingVisualizer::kMaximumWidth), int(ProcessingVisualizer::kMaximumHeight));
    p.picture->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    stack->addWidget(p.picture, 4, Qt::AlignHCenter);

    p.status = new QLabel(this);
    p.status->setObjectName(QStringLiteral("busyStatus"));
    p.status->setTextFormat(Qt::PlainText);
    p.status->setAlignment(Qt::AlignCenter);
    applyFont(p.status, TextRole::Title3);
    applyTone(p.status, Tone::Secondary);
    stack->addWidget(p.status, 0, Qt::AlignHCenter);

    p.cancel = new QPushButton(this);
    p.cancel->setObjectName(QStringLiteral("cancelButton"));
    p.cancel->setAutoDefault(false);
    p.cancel->setIconSize(QSize(14, 14));
    stack->addWidget(p.cancel, 0, Qt::AlignHCenter);
    stack->addStretch(1);

    connect(p.cancel, &QPushButton::clicked, this, [this] { model_.cancelTranscription(); });

    connect(&model_, &AppModel::busyProgressChanged, this, [this] {
        ProcessingVisualizerWidget* picture = widgets_->picture;
        const qlonglong before = wholePercent(picture->progress());
        picture->setProgress(model_.busyProgress());
        if (const qlonglong now = wholePercent(picture->progress()); now != before) {
            QAccessibleValueChangeEvent event(picture, now);
            QAccessible::updateAccessibility(&event);
        }
        refreshStatus();
    });
    connect(&model_, &AppModel::busyElapsedChanged, this, &BusyView::refreshStatus);
    connect(&model_, &AppModel::selectedModelIdChanged, this, &BusyView::refreshEngines);
    connect(model_.modelStore(), &ModelStore::coreMLInstalledChanged, this, &BusyView::refreshEngines);
    connect(p.monitor, &SystemMonitor::coreUsageChanged, this,
            [this] { widgets_->picture->setCores(widgets_->monitor->coreUsage()); });
    connect(p.monitor, &SystemMonitor::gpuUtilizationChanged, this, &BusyView::refreshEngines);

    p.picture->setProgress(model_.busyProgress());
    refreshEngines();
    retranslate();
}

BusyView::~BusyView()
{
    widgets_->monitor->stop();
}

SystemMonitor& BusyView::monitor() const
{
    return *widgets_->monitor;
}

void BusyView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    widgets_->monitor->start();
}

void BusyView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    widgets_->monitor->stop();
}

void BusyView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void BusyView::retranslate()
{
    ScreenWidgets& p = *widgets_;
    p.cancel->setText(loc::tr("Abbrechen"));
    p.cancel->setAccessibleName(loc::tr("Abbrechen"));
    p.cancel->setIcon(Symbols::tintedIcon(Symbol::XmarkCircle, palette().color(QPalette::ButtonText)));
    refreshStatus();
}

void BusyView::refreshStatus()
{
    const QString text = statusText(model_.busyProgress(), model_.busyElapsed());
    widgets_->status->setText(text);
    widgets_->status->setAccessibleName(text);
}

void BusyView::refreshEngines()
{
    ScreenWidgets& p = *widgets_;
    const std::optional<double> gpu = p.monitor->gpuUtilization();
    p.picture->setGpu(gpu && std::isfinite(*gpu) ? *gpu / 100.0 : 0.0);
    p.picture->setAneActive(model_.modelStore()->coreMLInstalled().contains(model_.selectedModelId()));
}
