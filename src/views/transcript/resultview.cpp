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
#include "resultcontent.h"
#include "segmentedpicker.h"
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

template <class Button = QPushButton>
Button* actionButton(QWidget* parent)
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
    , m_model(model)
    , m_id(id)
    , m_player(new AudioPlayer(std::move(device), this))
    , m_audioWatcher(new QFileSystemWatcher(this))
    , m_folderOpener([](const QUrl& folder) { QDesktopServices::openUrl(folder); })
    , m_delayedCall([this](int delayMs, std::function<void()> task) {
        QTimer::singleShot(delayMs, this, std::move(task));
    })
{
    build();

    connect(m_player, &AudioPlayer::currentTimeChanged, this, &ResultView::updatePlayback);
    connect(m_player, &AudioPlayer::isPlayingChanged, this, &ResultView::updatePlayback);
    connect(m_textView, &TranscriptTextView::seekRequested, m_player, &AudioPlayer::seek);
    connect(m_textView, &TranscriptTextView::selectionTextChanged, this, &ResultView::onSelectionText);
    connect(m_textView, &TranscriptTextView::correctionRequested, this, &ResultView::requestCorrection);
    connect(&m_model, &AppModel::itemChanged, this, &ResultView::showChange);
    connect(m_audioWatcher, &QFileSystemWatcher::fileChanged, this, &ResultView::followAudioFile);
    connect(m_audioWatcher, &QFileSystemWatcher::directoryChanged, this, &ResultView::followAudioFile);

    // What happens when the view appears.
    m_levels = ResultContent::levels(item());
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
    m_title = new ElidingLabel(Qt::ElideMiddle, this);
    m_title->setFont(Style::font(Style::TextRole::Headline));
    m_title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_meta = Style::makeLabel(Style::TextRole::Caption, Style::Tone::Secondary, this);
    m_meta->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const int descentGap = QFontMetrics(m_title->font()).descent() - QFontMetrics(m_meta->font()).descent();
    m_meta->setContentsMargins(0, 0, 0, std::max(0, descentGap));
    header->addWidget(m_title, 0, Qt::AlignBottom);
    header->addSpacing(12);
    header->addStretch(1);
    header->addWidget(m_meta, 0, Qt::AlignBottom);
    column->addLayout(header);

    m_playerBar = new PlayerBar(m_player, this);
    column->addWidget(m_playerBar);

    m_controlsRow = new QWidget(this);
    auto* controls = new QHBoxLayout(m_controlsRow);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(10);
    m_picker = new SegmentedPicker(m_controlsRow);
    m_timestamps = new QCheckBox(m_controlsRow);
    m_timestamps->setChecked(m_showTimestamps);
    controls->addWidget(m_picker, 1, Qt::AlignVCenter);
    controls->addStretch(0);
    controls->addWidget(m_timestamps, 0, Qt::AlignVCenter);
    column->addWidget(m_controlsRow);

    column->addWidget(new Divider(this));

    m_area = new QStackedWidget(this);
    m_textView = new TranscriptTextView(m_area);
    m_levelView = new QTextEdit(m_area);
    m_levelView->setReadOnly(true);
    m_levelView->setAcceptRichText(false);
    m_levelView->setUndoRedoEnabled(false);
    m_levelView->setFrameShape(QFrame::NoFrame);
    m_levelView->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_levelView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_levelView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_levelView->setLineWrapMode(QTextEdit::WidgetWidth);
    QPalette transparent = m_levelView->palette();
    transparent.setColor(QPalette::Base, Qt::transparent);
    m_levelView->setPalette(transparent);
    m_levelView->viewport()->setAutoFillBackground(false);
    m_area->addWidget(m_textView);
    m_area->addWidget(m_levelView);
    column->addWidget(m_area, 1);

    m_chipScroll = new QScrollArea(this);
    m_chipScroll->setFixedHeight(kChipRowHeight);
    m_chipScroll->setFrameShape(QFrame::NoFrame);
    m_chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipScroll->setWidgetResizable(true);
    m_chipScroll->viewport()->setAutoFillBackground(false);
    m_chipRow = new QWidget;
    auto* chips = new QHBoxLayout(m_chipRow);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(8);
    chips->addStretch(1);
    m_chipScroll->setWidget(m_chipRow);
    m_chipRow->setAutoFillBackground(false); // setWidget() turned it on
    column->addWidget(m_chipScroll);

    column->addWidget(new Divider(this));

    auto* actions = new QHBoxLayout;
    actions->setSpacing(12);
    m_leadingActions = new QHBoxLayout;
    m_leadingActions->setSpacing(12);
    actions->addLayout(m_leadingActions);
    m_reTranscribe = actionButton(this);
    m_correct = actionButton(this);
    m_copy = new QToolButton(this);
    m_copy->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_copy->setAutoRaise(true);
    m_copy->setIconSize(QSize(kIconSize, kIconSize));
    m_copy->setCursor(Qt::PointingHandCursor);
    m_export = actionButton<MenuButton>(this);
    m_exportMenu = new QMenu(m_export);
    m_exportTxt = m_exportMenu->addAction(QString());
    m_exportPdf = m_exportMenu->addAction(QString());
    m_exportDocx = m_exportMenu->addAction(QString());
    m_exportSrt = m_exportMenu->addAction(QString());
    m_revealSeparator = m_exportMenu->addSeparator();
    m_reveal = m_exportMenu->addAction(QString());
    m_export->setMenu(m_exportMenu);
    actions->addWidget(m_reTranscribe, 0, Qt::AlignVCenter);
    actions->addWidget(m_correct, 0, Qt::AlignVCenter);
    actions->addStretch(1);
    actions->addWidget(m_copy, 0, Qt::AlignVCenter);
    actions->addWidget(m_export, 0, Qt::AlignVCenter);
    column->addLayout(actions);

    connect(m_picker, &SegmentedPicker::valueChosen, this, &ResultView::setSelectedView);
    connect(m_timestamps, &QCheckBox::toggled, this, &ResultView::setShowTimestamps);
    connect(m_reTranscribe, &QPushButton::clicked, this, &ResultView::reTranscribe);
    connect(m_correct, &QPushButton::clicked, this, [this] { requestCorrection(m_selectedText); });
    connect(m_copy, &QToolButton::clicked, this, &ResultView::copyText);
    connect(m_exportTxt, &QAction::triggered, this, &ResultView::exportText);
    connect(m_exportPdf, &QAction::triggered, this, &ResultView::exportPDF);
    connect(m_exportDocx, &QAction::triggered, this, &ResultView::exportDocx);
    connect(m_exportSrt, &QAction::triggered, this, &ResultView::exportSubtitles);
    connect(m_reveal, &QAction::triggered, this, &ResultView::showBundleFolder);
}

// --- the entry ---

const HistoryItem& ResultView::item() const
{
    // Drawn empty should the model no longer hold the entry; the detail
    // column then replaces the view.
    static const HistoryItem none;
    const HistoryItem* entry = m_model.item(m_id);
    return entry ? *entry : none;
}

void ResultView::showChange(const QString& id)
{
    if (id != m_id)
        return;
    const HistoryItem& entry = item();
    const QList<qint64> levels = ResultContent::levels(entry);
    if (levels != m_levels) {
        m_levels = levels;
        if (!levels.isEmpty())
            selectView(levels.last());
    }
    if (entry.speakerText != m_turnsText) {
        rebuildTurns();
        if (entry.speakerText)
            selectView(ResultContent::kSpeakerView);
    }
    // Picks up an audio copy that appeared; the same file stays as it plays.
    loadAudio();
    refresh();
}

void ResultView::loadAudio()
{
    watchAudio();
    if (const std::optional<QString> audio = ResultContent::existingAudio(item()))
        m_player->load(QUrl::fromLocalFile(*audio));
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
    const QStringList watched = m_audioWatcher->files() + m_audioWatcher->directories();
    for (const QString& path : watched) {
        if (!wanted.contains(path))
            m_audioWatcher->removePath(path);
    }
    for (const QString& path : std::as_const(wanted)) {
        if (!watched.contains(path))
            m_audioWatcher->addPath(path);
    }
}

void ResultView::followAudioFile()
{
    if (hasAudio()) {
        loadAudio(); // the file that is loaded stays as it plays
    } else {
        m_player->unload();
        watchAudio();
    }
    m_playerBar->setVisible(hasAudio());
}

void ResultView::rebuildTurns()
{
    const HistoryItem& entry = item();
    m_turnsText = entry.speakerText;
    m_speakerTurns = SpeakerTurns::build(entry.speakerText.value_or(QString()), entry.result.segments);
}

// --- state ---

void ResultView::setSelectedView(qint64 view)
{
    if (selectView(view))
        refresh();
}

bool ResultView::selectView(qint64 view)
{
    if (view == m_selectedView)
        return false;
    m_selectedView = view;
    m_selectedText.clear();
    // A selection made in the text before does not carry over.
    QTextCursor cursor = m_textView->textCursor();
    if (cursor.hasSelection()) {
        cursor.clearSelection();
        m_textView->setTextCursor(cursor);
    }
    return true;
}

void ResultView::setShowTimestamps(bool on)
{
    if (on == m_showTimestamps)
        return;
    m_showTimestamps = on;
    refresh();
}

std::optional<qint64> ResultView::viewingLevel() const
{
    return ResultContent::viewingLevel(m_selectedView);
}

bool ResultView::hasAudio() const
{
    return ResultContent::existingAudio(item()).has_value();
}

QString ResultView::currentText() const
{
    return ResultContent::currentText(item(), m_selectedView, m_showTimestamps);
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
    return ResultContent::exportBase(item().fileName, m_selectedView);
}

void ResultView::setFolderOpener(FolderOpener opener)
{
    m_folderOpener = std::move(opener);
}

void ResultView::setDelayedCall(DelayedCall call)
{
    m_delayedCall = std::move(call);
}

// --- drawing the state ---

void ResultView::refresh()
{
    const HistoryItem& entry = item();
    m_title->setText(entry.fileName);
    m_meta->setText(metaString());
    m_meta->setAccessibleName(m_meta->text());
    m_playerBar->setVisible(hasAudio());

    const QList<ResultContent::PickerEntry> entries = ResultContent::pickerEntries(entry);
    QList<SegmentedPicker::Segment> segments;
    for (const ResultContent::PickerEntry& choice : entries)
        segments.append({choice.value, choice.label});
    m_picker->setSegments(segments, m_selectedView);
    m_picker->setVisible(!entries.isEmpty());

    {
        const QSignalBlocker block(m_timestamps);
        m_timestamps->setChecked(m_showTimestamps);
    }
    m_timestamps->setEnabled(!viewingLevel());

    refreshText();
    refreshChips();
    refreshActions();
    emit refreshed();
}

void ResultView::refreshText()
{
    const HistoryItem& entry = item();
    const LineCorrector corrector = ResultContent::lineCorrector(entry.corrections);
    switch (ResultContent::area(entry, m_selectedView)) {
    case ResultContent::Area::Speaker:
        m_textView->setContent(SpeakerTurns::displayLines(m_speakerTurns), m_showTimestamps, corrector,
                               ResultContent::speakerKey(entry, m_showTimestamps));
        m_area->setCurrentWidget(m_textView);
        break;
    case ResultContent::Area::Level: {
        // Shown as stored: no time column, no highlight, no corrections.
        const QString text = entry.smoothed.value(*viewingLevel());
        if (m_levelView->toPlainText() != text) {
            m_levelView->setPlainText(text);
            // The same left edge as the transcript text.
            QTextFrameFormat root = m_levelView->document()->rootFrame()->frameFormat();
            root.setLeftMargin(0);
            root.setRightMargin(0);
            root.setTopMargin(4);
            root.setBottomMargin(4);
            m_levelView->document()->rootFrame()->setFrameFormat(root);
        }
        m_area->setCurrentWidget(m_levelView);
        break;
    }
    case ResultContent::Area::Original:
        m_textView->setContent(TranscriptLines::fromSegments(entry.result.segments), m_showTimestamps, corrector,
                               ResultContent::originalKey(entry, m_showTimestamps));
        m_area->setCurrentWidget(m_textView);
        break;
    }
    updatePlayback();
}

void ResultView::refreshChips()
{
    if (const QList<Correction>& rules = item().corrections; rules != m_chipRules) {
        m_chipRules = rules;
        auto* row = static_cast<QHBoxLayout*>(m_chipRow->layout());
        for (CorrectionChip* chip : std::as_const(m_chips)) {
            row->removeWidget(chip);
            chip->hide();
            // A chip may go from inside its own button's click.
            chip->deleteLater();
        }
        m_chips.clear();
        for (const Correction& rule : std::as_const(m_chipRules)) {
            auto* chip = new CorrectionChip(rule, m_chipRow);
            connect(chip, &CorrectionChip::removeRequested, this,
                    [this](const QUuid& id) { m_model.removeCorrection(item(), id); });
            row->insertWidget(int(m_chips.size()), chip, 0, Qt::AlignVCenter);
            m_chips.append(chip);
        }
    }
    m_chipScroll->setVisible(!m_chipRules.isEmpty());
}

void ResultView::refreshActions()
{
    const HistoryItem& entry = item();
    m_reTranscribe->setVisible(entry.audioPath.has_value());

    m_correct->setEnabled(!m_selectedText.isEmpty());
    if (m_selectedText.isEmpty())
        m_correct->setToolTip(loc::tr("Zuerst ein Wort oder eine Phrase im Text markieren"));
    else
        m_correct->setToolTip(Style::plainToolTip(u'\u201E' + m_selectedText + QStringLiteral("\" korrigieren")));

    const QString copyLabel = m_copied ? loc::tr("Kopiert") : loc::tr("Kopieren");
    m_copy->setText(copyLabel);
    m_copy->setAccessibleName(copyLabel);
    m_copy->setIcon(
        Symbols::tintedIcon(m_copied ? Symbol::Checkmark : Symbol::DocOnDoc, palette().color(QPalette::ButtonText)));

    m_exportSrt->setEnabled(!entry.result.segments.isEmpty());
    m_revealSeparator->setVisible(entry.bundlePath.has_value());
    m_reveal->setVisible(entry.bundlePath.has_value());
}

void ResultView::updatePlayback()
{
    m_textView->setPlayback(TranscriptLayouts::playbackMs(m_player->currentTime()), m_player->isPlaying());
}

void ResultView::onSelectionText(const QString& text)
{
    if (ResultContent::area(item(), m_selectedView) == ResultContent::Area::Level)
        return;
    if (text == m_selectedText)
        return;
    m_selectedText = text;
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
    m_delayedCall(kCopiedResetMs, [this] { setCopied(false); });
}

void ResultView::setCopied(bool copied)
{
    if (copied == m_copied)
        return;
    m_copied = copied;
    refreshActions();
    emit copiedChanged(copied);
}

void ResultView::exportText()
{
    m_model.exportText(exportBase() + QStringLiteral(".txt"), currentText());
}

void ResultView::exportPDF()
{
    m_model.exportPDF(exportBase() + QStringLiteral(".pdf"), item().fileName, currentText());
}

void ResultView::exportDocx()
{
    m_model.exportDocx(exportBase() + QStringLiteral(".docx"), item().fileName, currentText());
}

void ResultView::exportSubtitles()
{
    const HistoryItem& entry = item();
    if (entry.result.segments.isEmpty())
        return;
    m_model.exportText(ResultContent::withoutExtension(entry.fileName) + QStringLiteral(".srt"), m_model.srt(entry));
}

void ResultView::showBundleFolder()
{
    const HistoryItem& entry = item();
    if (entry.bundlePath && m_folderOpener)
        m_folderOpener(QUrl::fromLocalFile(*entry.bundlePath));
}

void ResultView::reTranscribe()
{
    m_model.reTranscribe(item());
}

void ResultView::requestCorrection(const QString& from)
{
    closeSheet();
    CorrectionDraft draft;
    draft.from = from;
    m_correctionFrom = draft;
    auto* sheet = new CorrectionSheet(searchBase(), from, this);
    sheet->setWindowModality(Qt::WindowModal);
    connect(sheet, &CorrectionSheet::saveRequested, this,
            [this](const Correction& rule) { m_model.addCorrection(item(), rule); });
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        if (m_sheet == sheet) {
            m_sheet = nullptr;
            m_correctionFrom.reset();
        }
        sheet->deleteLater();
    });
    m_sheet = sheet;
    sheet->open();
}

void ResultView::closeSheet()
{
    if (!m_sheet)
        return;
    CorrectionSheet* sheet = m_sheet;
    m_sheet = nullptr;
    m_correctionFrom.reset();
    sheet->disconnect(this);
    sheet->close();
    sheet->deleteLater();
}

// --- events ---

void ResultView::retranslate()
{
    setAccessibleName(loc::tr("Ergebnis"));
    m_picker->setAccessibleName(loc::tr("Ansicht"));
    m_timestamps->setText(loc::tr("Zeitmarken"));
    m_timestamps->setAccessibleName(loc::tr("Zeitmarken"));
    m_levelView->setAccessibleName(loc::tr("Überarbeiteter Text"));
    m_chipScroll->setAccessibleName(loc::tr("Korrekturen"));
    m_reTranscribe->setText(loc::tr("Neu transkribieren"));
    m_reTranscribe->setAccessibleName(loc::tr("Neu transkribieren"));
    m_reTranscribe->setToolTip(loc::tr("Mit anderen Einstellungen (Modell/Sprache/Sprecher) erneut transkribieren"));
    m_correct->setText(loc::tr("Korrigieren"));
    m_correct->setAccessibleName(loc::tr("Korrigieren"));
    m_export->setText(loc::tr("Exportieren"));
    m_export->setAccessibleName(loc::tr("Exportieren"));
    m_exportMenu->setAccessibleName(loc::tr("Exportieren"));
    m_exportTxt->setText(loc::tr("Textdatei (.txt)"));
    m_exportPdf->setText(loc::tr("PDF"));
    m_exportDocx->setText(loc::tr("Word (.docx)"));
    m_exportSrt->setText(loc::tr("Untertitel (.srt)"));
#ifdef Q_OS_MACOS
    m_reveal->setText(loc::tr("Im Finder zeigen"));
#else
    m_reveal->setText(loc::tr("Im Dateimanager zeigen"));
#endif
    refresh();
}

void ResultView::updateIcons()
{
    const QColor ink = palette().color(QPalette::ButtonText);
    m_reTranscribe->setIcon(Symbols::tintedIcon(Symbol::ArrowClockwise, ink));
    m_correct->setIcon(Symbols::tintedIcon(Symbol::PencilAndOutline, ink));
    m_export->setIcon(Symbols::tintedIcon(Symbol::SquareAndArrowUp, ink));
    m_exportTxt->setIcon(Symbols::tintedIcon(Symbol::DocText, ink));
    m_exportPdf->setIcon(Symbols::tintedIcon(Symbol::DocRichtext, ink));
    m_exportDocx->setIcon(Symbols::tintedIcon(Symbol::Doc, ink));
    m_exportSrt->setIcon(Symbols::tintedIcon(Symbol::CaptionsBubble, ink));
    m_reveal->setIcon(Symbols::tintedIcon(Symbol::Folder, ink));
    refreshActions();
}

void ResultView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    } else if (event->type() == QEvent::PaletteChange) {
        Style::applyTone(m_meta, Style::Tone::Secondary);
        updateIcons();
    }
}

void ResultView::hideEvent(QHideEvent* event)
{
    // Leaving the view pauses; a minimised window keeps playing.
    if (!event->spontaneous())
        m_player->pause();
    QWidget::hideEvent(event);
}
