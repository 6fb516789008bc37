#include "resultview.h"

#include "appmodel.h"
#include "audioplayer.h"
#include "correctionchip.h"
#include "divider.h"
#include "elidinglabel.h"
#include "localized.h"
#include "mediaplaybackdevice.h"
#include "menubutton.h"
#include "playerbar.h"
#include "refinementcontrol.h"
#include "resultcontent.h"
#include "segmentedpicker.h"
#include "speakercontrol.h"
#include "style.h"
#include "symbols.h"
#include "transcripttextview.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kMargin = 20;
constexpr int kRowSpacing = 12;
constexpr int kChipRowHeight = 26;
constexpr int kIconSize = 16;

template <class Button = QPushButton> Button* actionButton(QWidget* parent)
{
    auto* button = new Button(parent);
    button->setIconSize(QSize(kIconSize, kIconSize));
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

ResultView::ResultView(AppModel& model, const QString& id, QWidget* parent)
    : ResultView(model, id, std::make_unique<MediaPlaybackDevice>(), parent)
{
}

ResultView::ResultView(AppModel& model, const QString& id, std::unique_ptr<PlaybackDevice> device, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , id_(id)
    , player_(new AudioPlayer(std::move(device), this))
    , audioWatcher_(new QFileSystemWatcher(this))
    , folderOpener_([](const QUrl& folder) { QDesktopServices::openUrl(folder); })
    , delayedCall_(
          [this](int delayMs, std::function<void()> task) { QTimer::singleShot(delayMs, this, std::move(task)); })
{
    build();

    connect(player_, &AudioPlayer::currentTimeChanged, this, &ResultView::updatePlayback);
    connect(player_, &AudioPlayer::isPlayingChanged, this, &ResultView::updatePlayback);
    connect(textView_, &TranscriptTextView::seekRequested, player_, &AudioPlayer::seek);
    connect(textView_, &TranscriptTextView::selectionTextChanged, this, &ResultView::onSelectionText);
    connect(textView_, &TranscriptTextView::correctionRequested, this, &ResultView::requestCorrection);
    connect(&model_, &AppModel::itemChanged, this, &ResultView::showChange);
    // The AI control needs a key of the active model's provider.
    connect(&model_, &AppModel::anthropicKeyChanged, this, &ResultView::refreshActions);
    connect(&model_, &AppModel::openaiKeyChanged, this, &ResultView::refreshActions);
    connect(&model_, &AppModel::activeModelIdChanged, this, &ResultView::refreshActions);
    connect(&model_, &AppModel::speakerStatusChanged, this, &ResultView::refreshActions);
    connect(audioWatcher_, &QFileSystemWatcher::fileChanged, this, &ResultView::followAudioFile);
    connect(audioWatcher_, &QFileSystemWatcher::directoryChanged, this, &ResultView::followAudioFile);

    // What happens when the view appears.
    levels_ = ResultContent::levels(item());
    loadAudio();
    rebuildTurns();

    updateIcons();
    retranslate();
}

ResultView::~ResultView()
{
    closeSheet();
}

void ResultView::build()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    column->setSpacing(kRowSpacing);

    // Header: the name, then the facts, sharing the first baseline.
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    title_ = new ElidingLabel(Qt::ElideMiddle, this);
    title_->setFont(Style::font(Style::TextRole::Headline));
    title_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    meta_ = Style::makeLabel(Style::TextRole::Caption, Style::Tone::Secondary, this);
    meta_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const int descentGap = QFontMetrics(title_->font()).descent() - QFontMetrics(meta_->font()).descent();
    meta_->setContentsMargins(0, 0, 0, std::max(0, descentGap));
    header->addWidget(title_, 0, Qt::AlignBottom);
    header->addSpacing(12);
    header->addStretch(1);
    header->addWidget(meta_, 0, Qt::AlignBottom);
    column->addLayout(header);

    playerBar_ = new PlayerBar(player_, this);
    column->addWidget(playerBar_);

    controlsRow_ = new QWidget(this);
    auto* controls = new QHBoxLayout(controlsRow_);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(10);
    picker_ = new SegmentedPicker(controlsRow_);
    timestamps_ = new QCheckBox(controlsRow_);
    timestamps_->setChecked(showTimestamps_);
    controls->addWidget(picker_, 1, Qt::AlignVCenter);
    controls->addStretch(0);
    controls->addWidget(timestamps_, 0, Qt::AlignVCenter);
    column->addWidget(controlsRow_);

    column->addWidget(new Divider(this));

    area_ = new QStackedWidget(this);
    textView_ = new TranscriptTextView(area_);
    levelView_ = new QTextEdit(area_);
    levelView_->setReadOnly(true);
    levelView_->setAcceptRichText(false);
    levelView_->setUndoRedoEnabled(false);
    levelView_->setFrameShape(QFrame::NoFrame);
    levelView_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    levelView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    levelView_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    levelView_->setLineWrapMode(QTextEdit::WidgetWidth);
    QPalette transparent = levelView_->palette();
    transparent.setColor(QPalette::Base, Qt::transparent);
    levelView_->setPalette(transparent);
    levelView_->viewport()->setAutoFillBackground(false);
    area_->addWidget(textView_);
    area_->addWidget(levelView_);
    column->addWidget(area_, 1);

    chipScroll_ = new QScrollArea(this);
    chipScroll_->setFixedHeight(kChipRowHeight);
    chipScroll_->setFrameShape(QFrame::NoFrame);
    chipScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll_->setWidgetResizable(true);
    chipScroll_->viewport()->setAutoFillBackground(false);
    chipRow_ = new QWidget;
    auto* chips = new QHBoxLayout(chipRow_);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(8);
    chips->addStretch(1);
    chipScroll_->setWidget(chipRow_);
    chipRow_->setAutoFillBackground(false); // setWidget() turned it on
    column->addWidget(chipScroll_);

    column->addWidget(new Divider(this));

    auto* actions = new QHBoxLayout;
    actions->setSpacing(12);
    leadingActions_ = new QHBoxLayout;
    leadingActions_->setSpacing(12);
    speaker_ = new SpeakerControl(this);
    leadingActions_->addWidget(speaker_, 0, Qt::AlignVCenter);
    refinement_ = new RefinementControl(this);
    leadingActions_->addWidget(refinement_, 0, Qt::AlignVCenter);
    actions->addLayout(leadingActions_);
    reTranscribe_ = actionButton(this);
    correct_ = actionButton(this);
    copy_ = new QToolButton(this);
    copy_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    copy_->setAutoRaise(true);
    copy_->setIconSize(QSize(kIconSize, kIconSize));
    copy_->setCursor(Qt::PointingHandCursor);
    export_ = actionButton<MenuButton>(this);
    exportMenu_ = new QMenu(export_);
    exportTxt_ = exportMenu_->addAction(QString());
    exportPdf_ = exportMenu_->addAction(QString());
    exportDocx_ = exportMenu_->addAction(QString());
    exportSrt_ = exportMenu_->addAction(QString());
    revealSeparator_ = exportMenu_->addSeparator();
    reveal_ = exportMenu_->addAction(QString());
    export_->setMenu(exportMenu_);
    actions->addWidget(reTranscribe_, 0, Qt::AlignVCenter);
    actions->addWidget(correct_, 0, Qt::AlignVCenter);
    actions->addStretch(1);
    actions->addWidget(copy_, 0, Qt::AlignVCenter);
    actions->addWidget(export_, 0, Qt::AlignVCenter);
    column->addLayout(actions);

    connect(picker_, &SegmentedPicker::valueChosen, this,
            [this](qint64 value) { setSelectedView(ResultContent::ViewChoice::fromPickerValue(value)); });
    connect(timestamps_, &QCheckBox::toggled, this, &ResultView::setShowTimestamps);
    connect(refinement_, &RefinementControl::levelChosen, this, &ResultView::chooseLevel);
    connect(speaker_, &SpeakerControl::detectRequested, this, [this] { model_.detectSpeakers(item()); });
    connect(speaker_, &SpeakerControl::cancelRequested, this, [this] { model_.cancelSpeakers(item()); });
    connect(reTranscribe_, &QPushButton::clicked, this, &ResultView::reTranscribe);
    connect(correct_, &QPushButton::clicked, this, [this] { requestCorrection(selectedText_); });
    connect(copy_, &QToolButton::clicked, this, &ResultView::copyText);
    connect(exportTxt_, &QAction::triggered, this, &ResultView::exportText);
    connect(exportPdf_, &QAction::triggered, this, &ResultView::exportPDF);
    connect(exportDocx_, &QAction::triggered, this, &ResultView::exportDocx);
    connect(exportSrt_, &QAction::triggered, this, &ResultView::exportSubtitles);
    connect(reveal_, &QAction::triggered, this, &ResultView::showBundleFolder);
}

// --- the entry ---

const HistoryItem& ResultView::item() const
{
    // Drawn empty should the model no longer hold the entry; the detail
    // column then replaces the view.
    static const HistoryItem none;
    const HistoryItem* entry = model_.item(id_);
    return entry ? *entry : none;
}

void ResultView::showChange(const QString& id)
{
    if (id != id_)
        return;
    const HistoryItem& entry = item();
    const QList<qint64> levels = ResultContent::levels(entry);
    if (levels != levels_) {
        levels_ = levels;
        if (!levels.isEmpty())
            selectView(ResultContent::ViewChoice::aiLevel(levels.last()));
    }
    if (entry.speakerText != turnsText_) {
        rebuildTurns();
        if (entry.speakerText)
            selectView(ResultContent::ViewChoice::speakers());
    }
    // Picks up an audio copy that appeared; the same file stays as it plays.
    loadAudio();
    refresh();
}

void ResultView::loadAudio()
{
    watchAudio();
    if (const std::optional<QString> audio = ResultContent::existingAudio(item()))
        player_->load(QUrl::fromLocalFile(*audio));
}

void ResultView::watchAudio()
{
    // The folder shows the copy coming back; the file itself, that it goes
    // (a watched file drops out of the watch when it is deleted).
    QStringList wanted;
    const std::optional<QString>& audioPath = item().audioPath;
    if (audioPath && !audioPath->isEmpty()) {
        const QFileInfo audio(*audioPath);
        if (audio.absoluteDir().exists())
            wanted << audio.absolutePath();
        if (audio.exists())
            wanted << audio.absoluteFilePath();
    }
    const QStringList watched = audioWatcher_->files() + audioWatcher_->directories();
    for (const QString& path : watched) {
        if (!wanted.contains(path))
            audioWatcher_->removePath(path);
    }
    for (const QString& path : std::as_const(wanted)) {
        if (!watched.contains(path))
            audioWatcher_->addPath(path);
    }
}

void ResultView::followAudioFile()
{
    if (hasAudio()) {
        loadAudio(); // the file that is loaded stays as it plays
    } else {
        player_->unload();
        watchAudio();
    }
    playerBar_->setVisible(hasAudio());
}

void ResultView::rebuildTurns()
{
    const HistoryItem& entry = item();
    turnsText_ = entry.speakerText;
    speakerTurns_ = SpeakerTurns::build(entry.speakerText.value_or(QString()), entry.result.segments);
}

// --- state ---

void ResultView::setSelectedView(ResultContent::ViewChoice view)
{
    if (selectView(view))
        refresh();
}

bool ResultView::selectView(ResultContent::ViewChoice view)
{
    if (view == selectedView_)
        return false;
    selectedView_ = view;
    selectedText_.clear();
    // A selection made in the text before does not carry over.
    QTextCursor cursor = textView_->textCursor();
    if (cursor.hasSelection()) {
        cursor.clearSelection();
        textView_->setTextCursor(cursor);
    }
    return true;
}

void ResultView::setShowTimestamps(bool on)
{
    if (on == showTimestamps_)
        return;
    showTimestamps_ = on;
    refresh();
}

std::optional<qint64> ResultView::viewingLevel() const
{
    return selectedView_.level();
}

bool ResultView::hasAudio() const
{
    return ResultContent::existingAudio(item()).has_value();
}

QString ResultView::currentText() const
{
    return ResultContent::currentText(item(), selectedView_, showTimestamps_);
}

QString ResultView::searchBase() const
{
    return ResultContent::searchBase(item());
}

QString ResultView::metaString() const
{
    return ResultContent::metaString(item());
}

QString ResultView::exportBase() const
{
    return ResultContent::exportBase(item().fileName, selectedView_);
}

void ResultView::setFolderOpener(FolderOpener opener)
{
    folderOpener_ = std::move(opener);
}

void ResultView::setDelayedCall(DelayedCall call)
{
    delayedCall_ = std::move(call);
}

// --- drawing the state ---

void ResultView::refresh()
{
    const HistoryItem& entry = item();
    title_->setText(entry.fileName);
    meta_->setText(metaString());
    meta_->setAccessibleName(meta_->text());
    playerBar_->setVisible(hasAudio());

    const QList<ResultContent::PickerEntry> entries = ResultContent::pickerEntries(entry);
    QList<SegmentedPicker::Segment> segments;
    for (const ResultContent::PickerEntry& choice : entries)
        segments.append({choice.view.pickerValue(), choice.label});
    picker_->setSegments(segments, selectedView_.pickerValue());
    picker_->setVisible(!entries.isEmpty());

    {
        const QSignalBlocker block(timestamps_);
        timestamps_->setChecked(showTimestamps_);
    }
    timestamps_->setEnabled(!viewingLevel());

    refreshText();
    refreshChips();
    refreshActions();
    emit refreshed();
}

void ResultView::refreshText()
{
    const HistoryItem& entry = item();
    const LineCorrector corrector = ResultContent::lineCorrector(entry.corrections);
    switch (ResultContent::area(entry, selectedView_)) {
    case ResultContent::Area::Speaker:
        textView_->setContent(SpeakerTurns::displayLines(speakerTurns_), showTimestamps_, corrector,
                              ResultContent::speakerKey(entry, showTimestamps_));
        area_->setCurrentWidget(textView_);
        break;
    case ResultContent::Area::Level: {
        // Shown as stored: no time column, no highlight, no corrections.
        const QString text = entry.smoothed.value(*viewingLevel());
        if (levelView_->toPlainText() != text) {
            levelView_->setPlainText(text);
            // The same left edge as the transcript text.
            QTextFrameFormat root = levelView_->document()->rootFrame()->frameFormat();
            root.setLeftMargin(0);
            root.setRightMargin(0);
            root.setTopMargin(4);
            root.setBottomMargin(4);
            levelView_->document()->rootFrame()->setFrameFormat(root);
        }
        area_->setCurrentWidget(levelView_);
        break;
    }
    case ResultContent::Area::Original:
        textView_->setContent(TranscriptLines::fromSegments(entry.result.segments), showTimestamps_, corrector,
                              ResultContent::originalKey(entry, showTimestamps_));
        area_->setCurrentWidget(textView_);
        break;
    }
    updatePlayback();
}

void ResultView::refreshChips()
{
    if (const QList<Correction>& rules = item().corrections; rules != chipRules_) {
        chipRules_ = rules;
        auto* row = static_cast<QHBoxLayout*>(chipRow_->layout());
        for (CorrectionChip* chip : std::as_const(chips_)) {
            row->removeWidget(chip);
            chip->hide();
            // A chip may go from inside its own button's click.
            chip->deleteLater();
        }
        chips_.clear();
        for (const Correction& rule : std::as_const(chipRules_)) {
            auto* chip = new CorrectionChip(rule, chipRow_);
            connect(chip, &CorrectionChip::removeRequested, this,
                    [this](const QUuid& id) { model_.removeCorrection(item(), id); });
            row->insertWidget(int(chips_.size()), chip, 0, Qt::AlignVCenter);
            chips_.append(chip);
        }
    }
    chipScroll_->setVisible(!chipRules_.isEmpty());
}

void ResultView::refreshActions()
{
    const HistoryItem& entry = item();
    refinement_->setState(entry.smoothingLevel ? std::optional<qint64>(*entry.smoothingLevel) : std::nullopt,
                          ResultContent::levels(entry), model_.hasActiveKey());
    speaker_->setState(entry.speakerBusy, model_.speakerStatus(entry.id), entry.hasSpeakerText(),
                       entry.audioPath.has_value(), model_.hasActiveKey());
    reTranscribe_->setVisible(entry.audioPath.has_value());

    correct_->setEnabled(!selectedText_.isEmpty());
    if (selectedText_.isEmpty())
        correct_->setToolTip(loc::tr("Zuerst ein Wort oder eine Phrase im Text markieren"));
    else
        correct_->setToolTip(Style::plainToolTip(u'\u201E' + selectedText_ + QStringLiteral("\" korrigieren")));

    const QString copyLabel = copied_ ? loc::tr("Kopiert") : loc::tr("Kopieren");
    copy_->setText(copyLabel);
    copy_->setAccessibleName(copyLabel);
    copy_->setIcon(
        Symbols::tintedIcon(copied_ ? Symbol::Checkmark : Symbol::DocOnDoc, palette().color(QPalette::ButtonText)));

    exportSrt_->setEnabled(!entry.result.segments.isEmpty());
    revealSeparator_->setVisible(entry.bundlePath.has_value());
    reveal_->setVisible(entry.bundlePath.has_value());
}

void ResultView::updatePlayback()
{
    textView_->setPlayback(TranscriptLayouts::playbackMs(player_->currentTime()), player_->isPlaying());
}

void ResultView::onSelectionText(const QString& text)
{
    if (ResultContent::area(item(), selectedView_) == ResultContent::Area::Level)
        return;
    if (text == selectedText_)
        return;
    selectedText_ = text;
    refreshActions();
}

// --- the actions ---

void ResultView::copyText()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(currentText());
    setCopied(true);
    // Every copy schedules its own reset; the first one due ends the look.
    delayedCall_(kCopiedResetMs, [this] { setCopied(false); });
}

void ResultView::setCopied(bool copied)
{
    if (copied == copied_)
        return;
    copied_ = copied;
    refreshActions();
    emit copiedChanged(copied);
}

void ResultView::exportText()
{
    model_.exportText(exportBase() + QStringLiteral(".txt"), currentText());
}

void ResultView::exportPDF()
{
    model_.exportPDF(exportBase() + QStringLiteral(".pdf"), item().fileName, currentText());
}

void ResultView::exportDocx()
{
    model_.exportDocx(exportBase() + QStringLiteral(".docx"), item().fileName, currentText());
}

void ResultView::exportSubtitles()
{
    const HistoryItem& entry = item();
    if (entry.result.segments.isEmpty())
        return;
    model_.exportText(ResultContent::withoutExtension(entry.fileName) + QStringLiteral(".srt"), model_.srt(entry));
}

void ResultView::showBundleFolder()
{
    const HistoryItem& entry = item();
    if (entry.bundlePath && folderOpener_)
        folderOpener_(QUrl::fromLocalFile(*entry.bundlePath));
}

void ResultView::reTranscribe()
{
    model_.reTranscribe(item());
}

void ResultView::chooseLevel(qint64 level)
{
    // A stored level is never asked for again from here.
    const HistoryItem& entry = item();
    if (entry.smoothed.contains(level))
        setSelectedView(ResultContent::ViewChoice::aiLevel(level));
    else
        model_.smooth(entry, int(level));
}

void ResultView::requestCorrection(const QString& from)
{
    closeSheet();
    CorrectionDraft draft;
    draft.from = from;
    correctionFrom_ = draft;
    auto* sheet = new CorrectionSheet(searchBase(), from, this);
    sheet->setWindowModality(Qt::WindowModal);
    connect(sheet, &CorrectionSheet::saveRequested, this,
            [this](const Correction& rule) { model_.addCorrection(item(), rule); });
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        if (sheet_ == sheet) {
            sheet_ = nullptr;
            correctionFrom_.reset();
        }
        sheet->deleteLater();
    });
    sheet_ = sheet;
    sheet->open();
}

void ResultView::closeSheet()
{
    if (!sheet_)
        return;
    CorrectionSheet* sheet = sheet_;
    sheet_ = nullptr;
    correctionFrom_.reset();
    sheet->disconnect(this);
    sheet->close();
    sheet->deleteLater();
}

// --- events ---

void ResultView::retranslate()
{
    setAccessibleName(loc::tr("Ergebnis"));
    picker_->setAccessibleName(loc::tr("Ansicht"));
    timestamps_->setText(loc::tr("Zeitmarken"));
    timestamps_->setAccessibleName(loc::tr("Zeitmarken"));
    levelView_->setAccessibleName(loc::tr("Überarbeiteter Text"));
    chipScroll_->setAccessibleName(loc::tr("Korrekturen"));
    reTranscribe_->setText(loc::tr("Neu transkribieren"));
    reTranscribe_->setAccessibleName(loc::tr("Neu transkribieren"));
    reTranscribe_->setToolTip(loc::tr("Mit anderen Einstellungen (Modell/Sprache/Sprecher) erneut transkribieren"));
    correct_->setText(loc::tr("Korrigieren"));
    correct_->setAccessibleName(loc::tr("Korrigieren"));
    export_->setText(loc::tr("Exportieren"));
    export_->setAccessibleName(loc::tr("Exportieren"));
    exportMenu_->setAccessibleName(loc::tr("Exportieren"));
    exportTxt_->setText(loc::tr("Textdatei (.txt)"));
    exportPdf_->setText(loc::tr("PDF"));
    exportDocx_->setText(loc::tr("Word (.docx)"));
    exportSrt_->setText(loc::tr("Untertitel (.srt)"));
#ifdef Q_OS_MACOS
    reveal_->setText(loc::tr("Im Finder zeigen"));
#else
    reveal_->setText(loc::tr("Im Dateimanager zeigen"));
#endif
    refresh();
}

void ResultView::updateIcons()
{
    const QColor ink = palette().color(QPalette::ButtonText);
    reTranscribe_->setIcon(Symbols::tintedIcon(Symbol::ArrowClockwise, ink));
    correct_->setIcon(Symbols::tintedIcon(Symbol::PencilAndOutline, ink));
    export_->setIcon(Symbols::tintedIcon(Symbol::SquareAndArrowUp, ink));
    exportTxt_->setIcon(Symbols::tintedIcon(Symbol::DocText, ink));
    exportPdf_->setIcon(Symbols::tintedIcon(Symbol::DocRichtext, ink));
    exportDocx_->setIcon(Symbols::tintedIcon(Symbol::Doc, ink));
    exportSrt_->setIcon(Symbols::tintedIcon(Symbol::CaptionsBubble, ink));
    reveal_->setIcon(Symbols::tintedIcon(Symbol::Folder, ink));
    refreshActions();
}

void ResultView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    } else if (event->type() == QEvent::PaletteChange) {
        Style::applyTone(meta_, Style::Tone::Secondary);
        updateIcons();
    }
}

void ResultView::hideEvent(QHideEvent* event)
{
    // Leaving the view pauses; a minimised window keeps playing.
    if (!event->spontaneous())
        player_->pause();
    QWidget::hideEvent(event);
}
