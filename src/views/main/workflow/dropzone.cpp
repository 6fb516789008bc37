#include "dropzone.h"

#include "activityspinner.h"
#include "appmodel.h"
#include "localized.h"
#include "modelstore.h"
#include "slimprogressbar.h"
#include "style.h"
#include "symbols.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int padding = 40; // around the content
constexpr int kOutlineInset = 24; // the dashed outline, from the edges
constexpr qreal kOutlineWidth = 2.0;
constexpr qreal kOutlineRadius = 16.0;
constexpr int kSymbolSize = 52;
constexpr int kLinkAreaMaxWidth = 540;
constexpr int kProgressBarWidth = 160;

// The whole percent of a fraction, cut off toward zero; 0 for a value that is
// not a finite fraction.
qint64 wholePercent(double fraction)
{
    const double percent = fraction * 100.0;
    if (!std::isfinite(percent) || percent < 0.0 || percent > 1.0e6)
        return 0;
    return static_cast<qint64>(std::trunc(percent));
}

// Blanks and tabs only: the button's test is narrower than the submit's.
bool blankOrTabsOnly(const QString& text)
{
    for (const QChar c : text) {
        if (c != u' ' && c != u'\t')
            return false;
    }
    return true;
}

QPushButton* largeButton(const QString& symbol, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setIcon(Symbols::icon(symbol));
    button->setIconSize(QSize(18, 18));
    button->setMinimumHeight(34);
    button->setAutoDefault(false);
    return button;
}

} // namespace

DropZone::DropZone(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
{
    setAcceptDrops(true);
    setObjectName(QStringLiteral("DropZone"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(padding, padding, padding, padding);
    outer->setSpacing(16);
    outer->addStretch(1);

    symbol_ = new QLabel(this);
    symbol_->setAlignment(Qt::AlignCenter);
    outer->addWidget(symbol_, 0, Qt::AlignHCenter);

    title_ = new QLabel(this);
    QFont titleFont = Style::font(Style::TextRole::Title3);
    titleFont.setWeight(QFont::Medium);
    title_->setFont(titleFont);
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    outer->addWidget(title_);

    subtitle_ = new QLabel(this);
    Style::applyFont(subtitle_, Style::TextRole::Callout);
    subtitle_->setAlignment(Qt::AlignCenter);
    subtitle_->setWordWrap(true);
    Style::applyTone(subtitle_, Style::Tone::Secondary);
    outer->addWidget(subtitle_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->setContentsMargins(0, 2, 0, 0);
    buttons->addStretch(1);
    openButton_ = largeButton(Symbol::Folder, this);
    recordButton_ = largeButton(Symbol::Mic, this);
    interviewButton_ = largeButton(Symbol::Person2Wave2, this);
    buttons->addWidget(openButton_);
    buttons->addWidget(recordButton_);
    buttons->addWidget(interviewButton_);
    buttons->addStretch(1);
    outer->addLayout(buttons);
    connect(openButton_, &QPushButton::clicked, &model_, &AppModel::openPanel);
    connect(recordButton_, &QPushButton::clicked, &model_, &AppModel::stageRecording);
    connect(interviewButton_, &QPushButton::clicked, &model_, &AppModel::stageInterview);

    // The link area: at most 540 wide, centred.
    auto* linkArea = new QWidget(this);
    linkArea->setMaximumWidth(kLinkAreaMaxWidth);
    auto* linkColumn = new QVBoxLayout(linkArea);
    linkColumn->setContentsMargins(0, 2, 0, 0);
    linkColumn->setSpacing(8);

    auto* linkRow = new QHBoxLayout;
    linkRow->setSpacing(8);
    linkSymbol_ = new QLabel(linkArea);
    linkRow->addWidget(linkSymbol_);
    linkField_ = new QLineEdit(linkArea);
    linkField_->setClearButtonEnabled(false);
    linkField_->setMinimumHeight(30);
    linkField_->installEventFilter(this);
    linkRow->addWidget(linkField_, 1);
    linkButton_ = new QPushButton(linkArea);
    linkButton_->setMinimumHeight(32);
    linkButton_->setAutoDefault(false);
    linkButtonSpinner_ = new ActivitySpinner(14, linkButton_);
    linkButtonSpinner_->hide();
    linkButton_->installEventFilter(this);
    linkRow->addWidget(linkButton_);
    linkColumn->addLayout(linkRow);
    connect(linkField_, &QLineEdit::returnPressed, this, &DropZone::submitLink);
    connect(linkField_, &QLineEdit::textChanged, this, &DropZone::updateLinkState);
    connect(linkButton_, &QPushButton::clicked, this, &DropZone::submitLink);

    progressRow_ = new QWidget(linkArea);
    auto* progressLayout = new QHBoxLayout(progressRow_);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    progressLayout->setSpacing(8);
    progressLayout->addStretch(1);
    progressBar_ = new SlimProgressBar(4, progressRow_);
    progressBar_->setFixedWidth(kProgressBarWidth);
    progressLayout->addWidget(progressBar_);
    const QFont caption = Style::font(Style::TextRole::Caption);
    percentLabel_ = new QLabel(progressRow_);
    percentLabel_->setFont(caption);
    Style::applyTone(percentLabel_, Style::Tone::Secondary);
    progressLayout->addWidget(percentLabel_);
    progressSpinner_ = new ActivitySpinner(14, progressRow_);
    progressLayout->addWidget(progressSpinner_);
    statusLabel_ = new QLabel(progressRow_);
    statusLabel_->setFont(caption);
    statusLabel_->setTextFormat(Qt::PlainText); // a status from the link import, shown as it is
    Style::applyTone(statusLabel_, Style::Tone::Secondary);
    progressLayout->addWidget(statusLabel_);
    progressLayout->addStretch(1);
    linkColumn->addWidget(progressRow_);

    auto* linkCentre = new QHBoxLayout;
    linkCentre->addStretch(1);
    linkCentre->addWidget(linkArea, 100);
    linkCentre->addStretch(1);
    outer->addLayout(linkCentre);

    modelHint_ = new QPushButton(this);
    modelHint_->setFlat(true);
    modelHint_->setCursor(Qt::PointingHandCursor);
    Style::applyFont(modelHint_, Style::TextRole::Callout);
    modelHint_->setAutoDefault(false);
    Style::applyTone(modelHint_, Style::Tone::Orange);
    auto* hintRow = new QHBoxLayout;
    hintRow->setContentsMargins(0, 2, 0, 0);
    hintRow->addStretch(1);
    hintRow->addWidget(modelHint_);
    hintRow->addStretch(1);
    outer->addLayout(hintRow);
    connect(modelHint_, &QPushButton::clicked, &model_, [this] { model_.setShowSettings(true); });

    outer->addStretch(1);

    connect(&model_, &AppModel::busyChanged, this, &DropZone::updateLinkState);
    connect(&model_, &AppModel::linkChanged, this, &DropZone::updateLinkState);
    if (ModelStore* store = model_.modelStore())
        connect(store, &ModelStore::installedChanged, this, &DropZone::updateModelHint);

    retranslate();
    updateSymbol();
    updateLinkState();
    updateModelHint();
}

void DropZone::retranslate()
{
    title_->setText(loc::tr("Audio- oder Videodatei hierher ziehen"));
#ifdef Q_OS_MACOS
    subtitle_->setText(loc::tr("Bei Videos wird die Tonspur transkribiert. Alles bleibt lokal auf diesem Mac."));
#else
    subtitle_->setText(loc::tr("Bei Videos wird die Tonspur transkribiert. Alles bleibt lokal auf diesem Computer."));
#endif
    openButton_->setText(loc::tr("Datei öffnen…"));
    recordButton_->setText(loc::tr("Aufnehmen"));
    interviewButton_->setText(loc::tr("Interview"));
    linkField_->setPlaceholderText(loc::tr("Podcast- oder Audio-Link (Apple Podcasts, RSS, MP3)…"));
    linkButton_->setAccessibleName(loc::tr("Laden"));
    modelHint_->setText(loc::tr("Lade zuerst ein Modell in den Einstellungen."));
    for (QPushButton* button : {openButton_, recordButton_, interviewButton_, modelHint_})
        button->setAccessibleName(button->text());
    linkField_->setAccessibleName(linkField_->placeholderText());
    // Keep the button as wide as its text while the spinner stands in for it.
    linkButton_->setText(loc::tr("Laden"));
    linkButton_->setMinimumWidth(linkButton_->sizeHint().width());
    updateLinkState();
}

void DropZone::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    else if (event->type() == QEvent::PaletteChange)
        updateSymbol();
    QWidget::changeEvent(event);
}

void DropZone::updateSymbol()
{
    const QColor secondary = Style::colour(Style::Tone::Secondary, palette());
    const QColor color = targeted_ ? Style::colour(Style::Tone::Accent, palette()) : secondary;
    const qreal ratio = devicePixelRatioF();
    symbol_->setPixmap(Symbols::pixmap(Symbol::Waveform, QSize(kSymbolSize, kSymbolSize), color, ratio));
    linkSymbol_->setPixmap(Symbols::pixmap(Symbol::Link, QSize(16, 16), secondary, ratio));
    modelHint_->setIcon(
        Symbols::tintedIcon(Symbol::ExclamationmarkCircle, Style::colour(Style::Tone::Orange, palette())));
}

void DropZone::setTargeted(bool targeted)
{
    if (targeted_ == targeted)
        return;
    targeted_ = targeted;
    updateSymbol();
    update();
}

void DropZone::updateLinkState()
{
    const bool linkBusy = model_.linkBusy();
    const bool busy = model_.isBusy();
    linkField_->setEnabled(!linkBusy && !busy);
    linkButton_->setEnabled(!linkBusy && !busy && !blankOrTabsOnly(linkField_->text()));
    linkButton_->setText(linkBusy ? QString() : loc::tr("Laden"));
    linkButtonSpinner_->setVisible(linkBusy);
    placeButtonSpinner();

    progressRow_->setVisible(linkBusy);
    const double fraction = model_.linkProgress();
    const bool haveFraction = fraction > 0.0;
    progressBar_->setVisible(haveFraction);
    percentLabel_->setVisible(haveFraction);
    progressSpinner_->setVisible(!haveFraction);
    if (haveFraction) {
        progressBar_->setFraction(std::isfinite(fraction) ? qBound(0.0, fraction, 1.0) : 0.0);
        percentLabel_->setText(loc::format("%lld %%", {wholePercent(fraction)}));
    }
    statusLabel_->setText(model_.linkStatus().value_or(QString()));
}

void DropZone::placeButtonSpinner()
{
    const QSize hint = linkButtonSpinner_->sizeHint();
    linkButtonSpinner_->setGeometry(
        QRect(QPoint((linkButton_->width() - hint.width()) / 2, (linkButton_->height() - hint.height()) / 2), hint));
}

void DropZone::updateModelHint()
{
    const ModelStore* store = model_.modelStore();
    modelHint_->setVisible(store && store->installed().isEmpty());
}

void DropZone::submitLink()
{
    const QString text = linkField_->text().trimmed();
    if (text.isEmpty())
        return;
    model_.stageLink(text);
}

bool DropZone::handleDrop(const QMimeData* mime)
{
    if (!mime)
        return false;
    const QList<QUrl> urls = mime->urls();
    if (urls.isEmpty())
        return false;
    // Only the first item counts; one that is no local file is taken and ignored.
    const QUrl first = urls.first();
    if (first.isLocalFile()) {
        const QString path = first.toLocalFile();
        AppModel* model = &model_;
        // Staging replaces this view, so it runs after the drop has been answered.
        QMetaObject::invokeMethod(
            model, [model, path] { model->stage(path); }, Qt::QueuedConnection);
    }
    return true;
}

void DropZone::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData() && event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
        setTargeted(true);
    } else {
        event->ignore();
    }
}

void DropZone::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void DropZone::dragLeaveEvent(QDragLeaveEvent* event)
{
    setTargeted(false);
    event->accept();
}

void DropZone::dropEvent(QDropEvent* event)
{
    setTargeted(false);
    if (handleDrop(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

bool DropZone::eventFilter(QObject* watched, QEvent* event)
{
    // A drag over the link field belongs to the drop zone: a dropped file is
    // staged, never pasted into the field as its path.
    if (watched == linkField_) {
        switch (event->type()) {
        case QEvent::DragEnter:
            dragEnterEvent(static_cast<QDragEnterEvent*>(event));
            return true;
        case QEvent::DragMove:
            dragMoveEvent(static_cast<QDragMoveEvent*>(event));
            return true;
        case QEvent::DragLeave:
            dragLeaveEvent(static_cast<QDragLeaveEvent*>(event));
            return true;
        case QEvent::Drop:
            dropEvent(static_cast<QDropEvent*>(event));
            return true;
        default:
            break;
        }
    }
    if (watched == linkButton_ && event->type() == QEvent::Resize)
        placeButtonSpinner();
    return QWidget::eventFilter(watched, event);
}

void DropZone::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color = Style::colour(Style::Tone::Secondary, palette());
    color.setAlphaF(0.4f);
    if (targeted_)
        color = Style::colour(Style::Tone::Accent, palette());
    QPen pen(color, kOutlineWidth);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setDashPattern({8.0 / kOutlineWidth, 8.0 / kOutlineWidth}); // in units of the pen width
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The stroke lies inside the shape: inset by half the line width.
    const qreal half = kOutlineWidth / 2.0;
    const QRectF shape = QRectF(rect()).adjusted(kOutlineInset, kOutlineInset, -kOutlineInset, -kOutlineInset);
    painter.drawRoundedRect(shape.adjusted(half, half, -half, -half), kOutlineRadius - half, kOutlineRadius - half);
}
