#include "recordsheet.h"

#include "appmodel.h"
#include "format.h"
#include "levelmeter.h"
#include "localized.h"
#include "microphonenotice.h"
#include "recorder.h"
#include "style.h"
#include "symbols.h"

#include <QDateTime>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

RecordSheet::RecordSheet(AppModel& model, QWidget* parent)
    : QDialog(parent)
    , model_(model)
{
    setObjectName(QStringLiteral("RecordSheet"));
    setFixedSize(kWidth, kHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 28, 28, 28);
    layout->setSpacing(20);
    layout->setAlignment(Qt::AlignHCenter);

    title_ = Style::makeLabel(Style::TextRole::Title2, Style::Tone::Primary, this, false, true);
    title_->setAlignment(Qt::AlignCenter);
    layout->addWidget(title_);

    meter_ = new LevelMeter(this);
    layout->addWidget(meter_, 0, Qt::AlignHCenter);

    time_ = Style::makeLabel(Style::TextRole::Body, Style::Tone::Primary, this);
    QFont timeFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    timeFont.setPixelSize(34);
    timeFont.setWeight(QFont::DemiBold);
    time_->setFont(timeFont);
    time_->setAlignment(Qt::AlignCenter);
    layout->addWidget(time_);

    notice_ = Style::makeLabel(Style::TextRole::Caption, Style::Tone::Red, this, true);
    notice_->setAlignment(Qt::AlignCenter);
    layout->addWidget(notice_);

    auto* buttons = Style::row(16);
    buttons->addStretch(1);
    cancel_ = new QPushButton(this);
    cancel_->setAutoDefault(false);
    action_ = new QPushButton(this);
    action_->setDefault(true); // Return starts or stops
    buttons->addWidget(cancel_);
    buttons->addWidget(action_);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addStretch(1);

    connect(cancel_, &QPushButton::clicked, this, &RecordSheet::discard);
    connect(action_, &QPushButton::clicked, this, &RecordSheet::startOrStop);
    connect(&model_.recorder(), &Recorder::changed, this, &RecordSheet::refresh);
    connect(&model_, &AppModel::memoChanged, this, &RecordSheet::refresh);
    // The model closes the sheet once it has handed the memo over.
    connect(&model_, &AppModel::showRecorderChanged, this, [this] {
        if (!model_.showRecorder() && isVisible() && !recorder().isRecording() && !model_.memoHandingOver())
            done(QDialog::Accepted);
    });

    retranslate();
}

RecordSheet::~RecordSheet() = default;

Recorder& RecordSheet::recorder() const
{
    return model_.recorder();
}

void RecordSheet::reject()
{
    if (recorder().holdsRecording() || model_.memoHandingOver())
        return;
    QDialog::reject();
}

void RecordSheet::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

void RecordSheet::retranslate()
{
    setWindowTitle(loc::tr("Aufnahme"));
    title_->setText(loc::tr("Audio aufnehmen"));
    meter_->setAccessibleName(loc::tr("Eingangspegel"));
    cancel_->setText(Style::literalMnemonics(loc::tr("Abbrechen")));
    cancel_->setAccessibleName(loc::tr("Abbrechen"));
    refresh();
}

void RecordSheet::refresh()
{
    const Recorder& memo = recorder();
    const bool recording = memo.isRecording();
    const bool handingOver = model_.memoHandingOver();
    // A recording that ended by itself is handed over like a stopped one.
    const bool interrupted = memo.interruption().has_value() && !memo.lost();
    meter_->setLevel(memo.level(), recording);
    const QString time = Format::minutesSecondsFromSeconds(memo.elapsed(), Format::MinuteDigits::Two);
    time_->setText(time);
    // Screen readers hear the time, not only what it is.
    time_->setAccessibleName(loc::tr("Aufnahmedauer") + u' ' + time);
    time_->setAccessibleDescription(time);
    QString notice;
    if (memo.lost())
        notice = loc::tr("Die Aufnahme konnte nicht gesichert werden.");
    else if (memo.interruption() && !recording)
        notice = loc::format("Die Aufnahme wurde unterbrochen: %@", {*memo.interruption()});
    else if (memo.permissionDenied() || (startFailed_ && !recording))
        notice = microphoneNotice();
    notice_->setText(notice);
    notice_->setVisible(!notice.isEmpty());
    const bool stopShown = recording || interrupted;
    const QString action = stopShown ? loc::tr("Stopp & Transkribieren") : loc::tr("Aufnahme starten");
    action_->setText(Style::literalMnemonics(action));
    action_->setAccessibleName(action);
    if (action_->property("recording") != QVariant(stopShown)) { // the meter refreshes ten times a second
        action_->setProperty("recording", stopShown);
        action_->setIcon(Symbols::icon(stopShown ? Symbol::StopCircleFill : Symbol::RecordCircle));
    }
    action_->setEnabled(!handingOver);
    cancel_->setEnabled(!handingOver);
}

void RecordSheet::startOrStop()
{
    if (model_.memoHandingOver())
        return;
    const Recorder& memo = recorder();
    if (!memo.holdsRecording()) {
        // With access granted the recorder starts at once; when it did not,
        // there is no microphone to record from, and the notice says so.
        const bool granted = model_.microphone().status() == MicrophoneAccess::Status::Authorized;
        model_.startMemo();
        startFailed_ = granted && !memo.isRecording();
        refresh();
        return;
    }
    // Qt finishes the file a moment after the stop; the model hands it over
    // once complete and closes the sheet. Until then both buttons are off.
    model_.stopMemo();
}

void RecordSheet::discard()
{
    if (model_.memoHandingOver())
        return;
    model_.cancelMemo(); // which closes the sheet, as the model's flag is cleared
    if (isVisible())
        QDialog::reject();
}
