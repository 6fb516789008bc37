#include "busyview.h"

#include "appmodel.h"
#include "localized.h"
#include "modelstore.h"
#include "processingvisualizer.h"
#include "systemmonitor.h"
#include "workflowstyle.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace WorkflowStyle;

QString BusyView::statusText(double progress, double elapsedSeconds)
{
    // Percent rounded half away from zero; seconds with one decimal and
    // always a point, whatever the app language.
    const double percent = std::isfinite(progress) ? std::clamp(progress * 100.0, -1e6, 1e6) : 0.0;
    const qlonglong rounded = std::lround(percent);
    const double seconds = std::isfinite(elapsedSeconds) ? elapsedSeconds : 0.0;
    return loc::format("Transkribiere… %lld %%  ·  %@ s", {rounded, QString::number(seconds, 'f', 1)});
}

struct BusyView::Parts {
    SystemMonitor* monitor = nullptr;
    ProcessingVisualizerWidget* picture = nullptr;
    QLabel* status = nullptr;
    QPushButton* cancel = nullptr;
};

BusyView::BusyView(AppModel& model, QWidget* parent) : QWidget(parent), model_(model), parts_(new Parts)
{
    Parts& p = *parts_;
    p.monitor = new SystemMonitor(this);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(30, 30, 30, 30);
    stack->setSpacing(20);
    stack->addStretch(1);

    p.picture = new ProcessingVisualizerWidget(this);
    p.picture->setObjectName(QStringLiteral("processingPicture"));
    p.picture->setMaximumSize(int(ProcessingVisualizer::maximumWidth), int(ProcessingVisualizer::maximumHeight));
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
    stack->addWidget(p.cancel, 0, Qt::AlignHCenter);
    stack->addStretch(1);

    connect(p.cancel, &QPushButton::clicked, this, [this] { model_.cancelTranscription(); });

    connect(&model_, &AppModel::busyProgressChanged, this, [this] {
        parts_->picture->setProgress(model_.busyProgress());
        refreshStatus();
    });
    connect(&model_, &AppModel::busyElapsedChanged, this, &BusyView::refreshStatus);
    connect(&model_, &AppModel::selectedModelIdChanged, this, &BusyView::refreshEngines);
    connect(model_.modelStore(), &ModelStore::coreMLInstalledChanged, this, &BusyView::refreshEngines);
    connect(p.monitor, &SystemMonitor::coreUsageChanged, this,
            [this] { parts_->picture->setCores(parts_->monitor->coreUsage()); });
    connect(p.monitor, &SystemMonitor::gpuUtilizationChanged, this, &BusyView::refreshEngines);

    p.picture->setProgress(model_.busyProgress());
    refreshEngines();
    retranslate();
}

BusyView::~BusyView()
{
    parts_->monitor->stop();
    delete parts_;
}

SystemMonitor& BusyView::monitor() const
{
    return *parts_->monitor;
}

void BusyView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    parts_->monitor->start();
}

void BusyView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    parts_->monitor->stop();
}

void BusyView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void BusyView::retranslate()
{
    Parts& p = *parts_;
    p.cancel->setText(loc::tr("Abbrechen"));
    p.cancel->setAccessibleName(loc::tr("Abbrechen"));
    p.cancel->setIcon(WorkflowIcons::icon(WorkflowIcons::Icon::XmarkCircle, palette().color(QPalette::ButtonText),
                                          14, devicePixelRatioF()));
    refreshStatus();
}

void BusyView::refreshStatus()
{
    const QString text = statusText(model_.busyProgress(), model_.busyElapsed());
    parts_->status->setText(text);
    parts_->status->setAccessibleName(text);
}

void BusyView::refreshEngines()
{
    Parts& p = *parts_;
    const std::optional<double> gpu = p.monitor->gpuUtilization();
    p.picture->setGpu(gpu && std::isfinite(*gpu) ? *gpu / 100.0 : 0.0);
    p.picture->setAneActive(model_.modelStore()->coreMLInstalled().contains(model_.selectedModelId()));
}
