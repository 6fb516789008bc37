#include "interviewview.h"

#include "activityspinner.h"
#include "appmodel.h"
#include "divider.h"
#include "format.h"
#include "interviewsession.h"
#include "localized.h"
#include "microphonenotice.h"
#include "modelstore.h"
#include "style.h"
#include "symbollabel.h"
#include "symbols.h"
#include "toggleswitch.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

constexpr int kTimeColumnWidth = 44;

// The red dot of the header: opaque while recording, dim otherwise. Its
// "lit" property says which.
class RecordingDot : public QWidget {
public:
    explicit RecordingDot(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(10, 10);
        setProperty("lit", false);
    }
    void setLit(bool lit)
    {
        if (property("lit").toBool() == lit)
            return;
        setProperty("lit", lit);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor red = Style::colour(Style::Tone::Red, palette());
        red.setAlphaF(property("lit").toBool() ? 1.0f : 0.3f);
        painter.setBrush(red);
        painter.drawEllipse(QRectF(rect()));
    }
};

} // namespace

InterviewView::InterviewView(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
{
    setObjectName(QStringLiteral("InterviewView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);

    // Header.
    auto* header = Style::row(10);
    dot_ = new RecordingDot(this);
    header->addWidget(dot_, 0, Qt::AlignVCenter);
    title_ = Style::makeLabel(Style::TextRole::Headline, Style::Tone::Primary, this);
    header->addWidget(title_);
    time_ = Style::makeLabel(Style::TextRole::Body, Style::Tone::Secondary, this);
    QFont timeFont = time_->font();
    timeFont.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    timeFont.setStyleHint(QFont::Monospace);
    time_->setFont(timeFont);
    header->addWidget(time_);
    header->addStretch(1);
    speakerCaption_ = Style::makeLabel(Style::TextRole::Body, Style::Tone::Primary, this);
    header->addWidget(speakerCaption_);
    speakerSwitch_ = new ToggleSwitch(this);
    speakerSwitch_->setObjectName(QStringLiteral("speakerSwitch"));
    speakerCaption_->setBuddy(speakerSwitch_);
    header->addWidget(speakerSwitch_);
    cancel_ = new QPushButton(this);
    cancel_->setAutoDefault(false);
    header->addWidget(cancel_);
    stop_ = new QPushButton(this);
    stop_->setAutoDefault(false);
    stop_->setDefault(true);
    stop_->setIcon(Symbols::icon(Symbol::StopCircleFill));
    header->addWidget(stop_);
    layout->addLayout(header);

    // The microphone notice, a failed start, the note.
    notice_ = new QWidget(this);
    auto* noticeRow = Style::row(6);
    noticeRow->addWidget(new SymbolLabel(Symbol::MicSlash, 16, Style::Tone::Orange, notice_));
    noticeText_ = Style::makeLabel(Style::TextRole::Body, Style::Tone::Orange, notice_, true);
    noticeRow->addWidget(noticeText_, 1);
    notice_->setLayout(noticeRow);
    layout->addWidget(notice_);
    startFailure_ = Style::makeLabel(Style::TextRole::Body, Style::Tone::Orange, this, true);
    startFailure_->setObjectName(QStringLiteral("startFailure"));
    layout->addWidget(startFailure_);
    interruption_ = Style::makeLabel(Style::TextRole::Body, Style::Tone::Orange, this, true);
    interruption_->setObjectName(QStringLiteral("interruption"));
    layout->addWidget(interruption_);
    note_ = Style::makeLabel(Style::TextRole::Caption, Style::Tone::Secondary, this, true);
    layout->addWidget(note_);
    layout->addWidget(new Divider(this));

    // The transcript so far.
    scroll_ = Style::verticalScrollArea(this);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* content = new QWidget(scroll_);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    speakerText_ = Style::makeLabel(Style::TextRole::Body, Style::Tone::Primary, content, true);
    speakerText_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    speakerText_->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    contentLayout->addWidget(speakerText_);
    placeholder_ = Style::makeLabel(Style::TextRole::Body, Style::Tone::Secondary, content);
    placeholder_->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    placeholder_->setMinimumHeight(40 + placeholder_->sizeHint().height()); // 40 below the top
    contentLayout->addWidget(placeholder_);
    list_ = new QWidget(content);
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    listLayout_->setSpacing(6);
    contentLayout->addWidget(list_);
    contentLayout->addStretch(1);
    scroll_->setWidget(content);
    layout->addWidget(scroll_, 1);
    // New rows are laid out after the change that brought them, in more than
    // one pass when their text wraps: the end is followed through every growth
    // of the range until the user scrolls.
    QScrollBar* bar = scroll_->verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (followBottom_)
            bar->setValue(maximum);
    });
    connect(bar, &QScrollBar::actionTriggered, this, [this] { followBottom_ = false; });

    // The finishing row.
    finishing_ = new QWidget(this);
    auto* finishingRow = Style::row(8);
    finishingRow->addWidget(new ActivitySpinner(16, finishing_));
    finishingStatus_ = Style::makeLabel(Style::TextRole::Body, Style::Tone::Primary, finishing_, true);
    finishingRow->addWidget(finishingStatus_, 1);
    finishing_->setLayout(finishingRow);
    layout->addWidget(finishing_);

    // Return finishes the interview: the window's default button.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (stop_->isEnabled())
                stop_->click();
        });
    }

    connect(cancel_, &QPushButton::clicked, this, &InterviewView::cancelInterview);
    connect(stop_, &QPushButton::clicked, this, &InterviewView::stopAndSave);
    connect(speakerSwitch_, &QAbstractButton::toggled, this, [this](bool on) {
        showSpeaker_ = on;
        chooseContent();
    });
    connect(&model_, &AppModel::interviewSessionChanged, this, &InterviewView::bind);

    bind();
    retranslate();
}

InterviewView::~InterviewView() = default;

void InterviewView::bind()
{
    if (session_)
        session_->disconnect(this);
    session_ = model_.interviewSession();
    if (session_) {
        connect(session_, &InterviewSession::changed, this, &InterviewView::refresh);
        connect(session_, &InterviewSession::segmentsChanged, this, &InterviewView::refreshSegments);
        connect(session_, &QObject::destroyed, this, [this] {
            session_ = nullptr;
            refresh();
            refreshSegments();
        });
    }
    refresh();
    refreshSegments();
}

QString InterviewView::rowTime(int row) const
{
    return row >= 0 && row < rows_.size() ? rows_[row].time->text() : QString();
}

QString InterviewView::rowText(int row) const
{
    return row >= 0 && row < rows_.size() ? rows_[row].text->text() : QString();
}

void InterviewView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void InterviewView::retranslate()
{
    title_->setText(loc::tr("Interview-Modus"));
    speakerCaption_->setText(loc::tr("Sprecher"));
    speakerSwitch_->setAccessibleName(loc::tr("Sprecher"));
    cancel_->setText(Style::literalMnemonics(loc::tr("Abbrechen")));
    cancel_->setAccessibleName(loc::tr("Abbrechen"));
    noticeText_->setText(microphoneNotice());
    note_->setText(
        loc::tr("Transkribiert live mit; Sprecher-Labels erscheinen und aktualisieren sich während der Aufnahme."));
    placeholder_->setText(loc::tr("Warte auf die ersten Wörter…"));
    refresh();
}

void InterviewView::refresh()
{
    if (!title_)
        return; // still being built
    const InterviewSession* session = session_;
    const bool recording = session && session->isRecording();
    const bool finalizing = session && session->isFinalizing();
    const bool interrupted = session && session->interruption().has_value();
    const bool holds = session && session->holdsRecording();

    static_cast<RecordingDot*>(dot_)->setLit(recording);
    const QString time = Format::minutesSecondsFromSeconds(session ? session->elapsed() : 0.0);
    time_->setText(time);
    // Screen readers hear the time, not only what it is.
    time_->setAccessibleName(loc::tr("Aufnahmedauer") + u' ' + time);
    time_->setAccessibleDescription(time);

    const bool hasSpeakerText = session && session->speakerText().has_value();
    speakerCaption_->setVisible(hasSpeakerText);
    speakerSwitch_->setVisible(hasSpeakerText);
    cancel_->setEnabled(!finalizing);
    const QString stop = finalizing ? loc::tr("Wird abgeschlossen…") : loc::tr("Stopp & Speichern");
    stop_->setText(Style::literalMnemonics(stop));
    stop_->setAccessibleName(stop);
    // After an interruption, what was recorded is stored as after a stop.
    stop_->setEnabled((recording || interrupted) && holds && !finalizing);

    notice_->setVisible(session && session->permissionDenied());
    interruption_->setText(session ? session->interruptionNotice() : QString());
    interruption_->setVisible(interrupted);
    // A start that did not begin recording says why in its status line.
    const QString status = session ? session->status() : QString();
    const bool startFailed = !holds && !finalizing && !status.isEmpty();
    startFailure_->setText(startFailed ? status : QString());
    startFailure_->setVisible(startFailed);

    finishing_->setVisible(finalizing);
    finishingStatus_->setText(status);

    if (hasSpeakerText)
        speakerText_->setText(*session->speakerText());
    chooseContent();
}

void InterviewView::refreshSegments()
{
    static const QList<TranscriptSegment> none;
    const QList<TranscriptSegment>& segments = session_ ? session_->segments() : none;
    // The session only appends; anything else builds the list again.
    bool appended = segments.size() >= rows_.size();
    for (qsizetype i = 0; appended && i < rows_.size(); ++i)
        appended = rows_[i].id == segments[i].id.toString();
    if (!appended) {
        for (const Row& row : rows_)
            delete row.time->parentWidget();
        rows_.clear();
    }
    const qsizetype before = rows_.size();
    for (qsizetype i = rows_.size(); i < segments.size(); ++i) {
        const TranscriptSegment& segment = segments[i];
        auto* rowWidget = new QWidget(list_);
        auto* rowLayout = Style::row(10);
        Row row;
        row.id = segment.id.toString();
        row.time = Style::makeLabel(Style::TextRole::Caption, Style::Tone::Secondary, rowWidget);
        row.time->setFixedWidth(kTimeColumnWidth);
        row.time->setAlignment(Qt::AlignRight | Qt::AlignTop);
        row.time->setText(Format::minutesSeconds(segment.startMs));
        row.text = Style::makeLabel(Style::TextRole::Body, Style::Tone::Primary, rowWidget, true);
        row.text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        row.text->setText(segment.text);
        rowLayout->addWidget(row.time, 0, Qt::AlignTop);
        rowLayout->addWidget(row.text, 1, Qt::AlignTop);
        rowWidget->setLayout(rowLayout);
        listLayout_->addWidget(rowWidget);
        rows_.append(row);
    }
    if (rows_.size() != before || !appended) {
        followBottom_ = true;
        scroll_->verticalScrollBar()->setValue(scroll_->verticalScrollBar()->maximum());
    }
    chooseContent();
}

void InterviewView::chooseContent()
{
    const bool speaker = showSpeaker_ && session_ && session_->speakerText().has_value();
    const bool empty = !session_ || session_->segments().isEmpty();
    speakerText_->setVisible(speaker);
    placeholder_->setVisible(!speaker && empty);
    list_->setVisible(!speaker && !empty);
}

void InterviewView::stopAndSave()
{
    model_.stopInterview();
}

void InterviewView::cancelInterview()
{
    model_.cancelInterview();
}
