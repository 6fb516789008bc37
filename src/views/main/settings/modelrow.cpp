#include "modelrow.h"

#include "appmodel.h"
#include "elidinglabel.h"
#include "localized.h"
#include "modelstore.h"
#include "slimprogressbar.h"
#include "style.h"
#include "symbollabel.h"
#include "symbols.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Style;

struct ModelRow::LineWidgets {
    SymbolLabel* selection = nullptr;
    QLabel* title = nullptr;
    ElidingLabel* note = nullptr;
    SlimProgressBar* progress = nullptr;
    QToolButton* trash = nullptr;
    QPushButton* load = nullptr;

    QWidget* engineLine = nullptr;
    SymbolLabel* engineSymbol = nullptr;
    QLabel* engineText = nullptr;
    SlimProgressBar* engineProgress = nullptr;
    QPushButton* engineRemove = nullptr;
    QPushButton* engineLoad = nullptr;
};

ModelRow::ModelRow(AppModel& model, const WhisperModel& whisperModel, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , whisperModel_(whisperModel)
    , widgets_(std::make_unique<LineWidgets>())
{
    LineWidgets& p = *widgets_;
    setObjectName(QStringLiteral("modelRow-") + whisperModel_.id);

    auto* lines = new QVBoxLayout(this);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(4);

    // The model line.
    auto* modelLine = Style::row(8);
    p.selection = new SymbolLabel(Symbol::Circle, 18, Tone::Secondary, this);
    p.selection->setObjectName(QStringLiteral("selectionSymbol"));
    modelLine->addWidget(p.selection, 0, Qt::AlignVCenter);

    auto* titleBlock = new QVBoxLayout;
    titleBlock->setSpacing(1);
    p.title = new QLabel(this);
    p.title->setObjectName(QStringLiteral("modelTitle"));
    p.title->setTextFormat(Qt::PlainText);
    applyFont(p.title, TextRole::Subheadline);
    titleBlock->addWidget(p.title);
    p.note = new ElidingLabel(Qt::ElideRight, this);
    p.note->setObjectName(QStringLiteral("modelNote"));
    applyFont(p.note, TextRole::Caption);
    p.note->setTone(Tone::Secondary);
    titleBlock->addWidget(p.note);
    p.progress = new SlimProgressBar(5, this);
    p.progress->setObjectName(QStringLiteral("downloadProgress"));
    p.progress->setFixedHeight(p.note->sizeHint().height());
    titleBlock->addWidget(p.progress);
    modelLine->addLayout(titleBlock, 1);

    p.trash = new QToolButton(this);
    p.trash->setObjectName(QStringLiteral("deleteButton"));
    p.trash->setAutoRaise(true);
    p.trash->setCursor(Qt::PointingHandCursor);
    p.trash->setIconSize(QSize(16, 16));
    modelLine->addWidget(p.trash, 0, Qt::AlignVCenter);
    p.load = new QPushButton(this);
    p.load->setObjectName(QStringLiteral("downloadButton"));
    makeBorderless(p.load);
    modelLine->addWidget(p.load, 0, Qt::AlignVCenter);
    lines->addLayout(modelLine);

    // The Neural Engine line.
    p.engineLine = new QWidget(this);
    p.engineLine->setObjectName(QStringLiteral("neuralEngineLine"));
    auto* engine = Style::row(6, QMargins(22 + 4, 0, 0, 0));
    const QFont caption2 = Style::font(TextRole::Caption2);
    p.engineSymbol
        = new SymbolLabel(Symbol::Cpu, qRound(QFontMetricsF(caption2).height()), Tone::Secondary, p.engineLine);
    engine->addWidget(p.engineSymbol, 0, Qt::AlignVCenter);
    p.engineText = new QLabel(p.engineLine);
    p.engineText->setObjectName(QStringLiteral("neuralEngineText"));
    p.engineText->setTextFormat(Qt::PlainText);
    p.engineText->setFont(caption2);
    applyTone(p.engineText, Tone::Secondary);
    engine->addWidget(p.engineText, 0, Qt::AlignVCenter);
    p.engineProgress = new SlimProgressBar(4, p.engineLine);
    p.engineProgress->setObjectName(QStringLiteral("neuralEngineProgress"));
    p.engineProgress->setFixedWidth(60);
    engine->addWidget(p.engineProgress, 0, Qt::AlignVCenter);
    p.engineRemove = new QPushButton(p.engineLine);
    p.engineRemove->setObjectName(QStringLiteral("neuralEngineRemoveButton"));
    makeBorderless(p.engineRemove);
    p.engineRemove->setFont(caption2);
    engine->addWidget(p.engineRemove, 0, Qt::AlignVCenter);
    p.engineLoad = new QPushButton(p.engineLine);
    p.engineLoad->setObjectName(QStringLiteral("neuralEngineDownloadButton"));
    makeBorderless(p.engineLoad);
    p.engineLoad->setFont(caption2);
    engine->addWidget(p.engineLoad, 0, Qt::AlignVCenter);
    engine->addStretch(1);
    p.engineLine->setLayout(engine);
    lines->addWidget(p.engineLine);

    ModelStore* store = model_.modelStore();
    connect(p.load, &QPushButton::clicked, this, [this] { model_.modelStore()->download(whisperModel_); });
    connect(p.trash, &QToolButton::clicked, this, &ModelRow::deleteModel);
    connect(p.engineLoad, &QPushButton::clicked, this, [this] { model_.modelStore()->downloadCoreML(whisperModel_); });
    connect(p.engineRemove, &QPushButton::clicked, this, [this] { model_.modelStore()->deleteCoreML(whisperModel_); });

    connect(store, &ModelStore::installedChanged, this, &ModelRow::refresh);
    connect(store, &ModelStore::downloadingChanged, this, &ModelRow::refresh);
    connect(store, &ModelStore::coreMLInstalledChanged, this, &ModelRow::refresh);
    connect(store, &ModelStore::coreMLDownloadingChanged, this, &ModelRow::refresh);
    connect(store, &ModelStore::downloadFailuresChanged, this, &ModelRow::refresh);
    connect(&model_, &AppModel::selectedModelIdChanged, this, &ModelRow::refresh);

    retranslate();
}

ModelRow::~ModelRow() = default;

bool ModelRow::isInstalled() const
{
    return model_.modelStore()->installed().contains(whisperModel_.id);
}

bool ModelRow::isSelected() const
{
    return model_.selectedModelId() == whisperModel_.id;
}

QString ModelRow::firstInstalled() const
{
    const std::optional<WhisperModel> first = model_.modelStore()->firstInstalled();
    return first ? first->id : QStringLiteral("small-q5_1");
}

void ModelRow::select()
{
    if (isInstalled())
        model_.setSelectedModelId(whisperModel_.id);
}

void ModelRow::deleteModel()
{
    model_.modelStore()->deleteModel(whisperModel_);
    if (isSelected())
        model_.setSelectedModelId(firstInstalled());
}

void ModelRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        select();
    QWidget::mouseReleaseEvent(event);
}

void ModelRow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space) {
        select();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ModelRow::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor ring = palette().color(QPalette::Highlight);
    ring.setAlphaF(0.45f);
    p.setPen(QPen(ring, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 6, 6);
}

void ModelRow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

namespace {

// What the Neural Engine download offers; on Linux the encoder serves only
// the macOS build, which says so.
QString neuralEngineHelp()
{
#ifdef Q_OS_MACOS
    return loc::tr("Beschleunigt den Encoder über die Neural Engine und spart Strom.");
#else
    return loc::tr(
        "Für die macOS-Version: Die Neural Engine beschleunigt dort den Encoder. Unter Linux bleibt er ungenutzt.");
#endif
}

} // namespace

void ModelRow::retranslate()
{
    LineWidgets& p = *widgets_;
    const QString title = loc::format("%@ · %lld MB", {whisperModel_.name, whisperModel_.approxSizeMB});
    p.title->setText(title);
    setAccessibleName(title);
    // The buttons of the four rows read alike; their names say which model.
    const QString& name = whisperModel_.name;
    p.trash->setToolTip(loc::tr("Modell löschen"));
    p.trash->setAccessibleName(loc::format("%@ löschen", {name}));
    p.load->setText(loc::tr("Laden"));
    p.load->setAccessibleName(loc::format("%@ laden", {name}));
    p.progress->setAccessibleName(title);
    p.engineRemove->setText(loc::tr("entfernen"));
    p.engineRemove->setAccessibleName(loc::format("Neural Engine von %@ entfernen", {name}));
    const QString engineLoad = loc::format("Neural Engine laden (%lld MB)", {whisperModel_.coreMLSizeMB});
    p.engineLoad->setText(engineLoad);
    p.engineLoad->setAccessibleName(engineLoad);
    p.engineLoad->setToolTip(neuralEngineHelp());
#ifndef Q_OS_MACOS
    p.engineLine->setToolTip(neuralEngineHelp());
#endif
    p.engineProgress->setAccessibleName(loc::tr("Neural Engine lädt…"));
    refresh();
}

void ModelRow::refresh()
{
    LineWidgets& p = *widgets_;
    const ModelStore& store = *model_.modelStore();
    const bool installed = isInstalled();
    const QMap<QString, double> downloads = store.downloading();
    const QMap<QString, double> encoderDownloads = store.coreMLDownloading();
    const bool downloading = downloads.contains(whisperModel_.id);
    const bool encoderInstalled = store.coreMLInstalled().contains(whisperModel_.id);
    const bool encoderDownloading = encoderDownloads.contains(whisperModel_.id);

    p.selection->setSymbol(isSelected() ? Symbol::LargecircleFillCircle : Symbol::Circle);
    p.selection->setAccessibleName(isSelected() ? loc::format("%@ ausgewählt", {whisperModel_.name})
                                                : loc::format("%@ nicht ausgewählt", {whisperModel_.name}));
    p.selection->setTone(installed ? Tone::Accent : Tone::Secondary);
    p.trash->setIcon(Symbols::tintedIcon(Symbol::Trash, colour(Tone::Secondary, palette())));

    // A failed download says why in place of the note until the next one.
    const std::optional<DownloadFailure> failure
        = installed || downloading ? std::nullopt : store.downloadFailure(whisperModel_.id);
    p.note->setText(failure ? failure->text() : whisperModel_.localizedNote());
    p.note->setTone(failure ? Tone::Orange : Tone::Secondary);
    p.note->setVisible(!downloading);
    p.progress->setVisible(downloading);
    if (downloading)
        p.progress->setFraction(downloads.value(whisperModel_.id));
    p.trash->setVisible(!downloading && installed);
    p.load->setVisible(!downloading && !installed);

    p.engineLine->setVisible(installed);
    p.engineSymbol->setTone(encoderInstalled ? Tone::Accent : Tone::Secondary);
    p.engineProgress->setVisible(encoderDownloading);
    p.engineRemove->setVisible(!encoderDownloading && encoderInstalled);
    p.engineLoad->setVisible(!encoderDownloading && !encoderInstalled);
    const std::optional<DownloadFailure> encoderFailure
        = encoderInstalled || encoderDownloading ? std::nullopt : store.coreMLDownloadFailure(whisperModel_.id);
    p.engineText->setVisible(encoderDownloading || encoderInstalled || encoderFailure.has_value());
    applyTone(p.engineText, encoderFailure ? Tone::Orange : Tone::Secondary);
    if (encoderDownloading) {
        p.engineText->setText(loc::tr("Neural Engine lädt…"));
        p.engineProgress->setFraction(encoderDownloads.value(whisperModel_.id));
    } else if (encoderInstalled) {
        p.engineText->setText(loc::tr("Neural Engine aktiv"));
    } else if (encoderFailure) {
        p.engineText->setText(encoderFailure->text());
    }

    setCursor(installed ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(installed ? Qt::TabFocus : Qt::NoFocus);
    setAccessibleDescription(isSelected() ? loc::tr("ausgewählt") : QString());
}
