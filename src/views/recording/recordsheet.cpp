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

#include <cmath>

RecordSheet::RecordSheet(AppModel& model, QWidget* parent)
    : QDialog(parent)
    , model_(model)
    , recorder_(std::make_unique<Recorder>(model.microphone()))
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
    connect(recorder_.get(), &Recorder::changed, this, &RecordSheet::refresh);

    retranslate();
}

RecordSheet::~RecordSheet()
{
    // What the recorder reports while it goes (a recording ended by the
    // sheet's end) no longer reaches this half-destroyed sheet.
    recorder_->disconnect(this);
    recorder_.reset();
}

QString RecordSheet::timeString(double seconds)
{
    const qint64 whole = std::isfinite(seconds) && seconds > 0 ? qint64(std::min(seconds, 1e15)) : 0;
    return QStringLiteral("%1:%2").arg(whole / 60, 2, 10, QLatin1Char('0')).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

void RecordSheet::reject()
{
    if (recorder_->isRecording() || handingOver_)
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
    time_->setAccessibleName(loc::tr("Aufnahmedauer"));
    notice_->setText(microphoneNotice());
    cancel_->setText(Style::literalMnemonics(loc::tr("Abbrechen")));
    cancel_->setAccessibleName(loc::tr("Abbrechen"));
    refresh();
}

void RecordSheet::refresh()
{
    const bool recording = recorder_->isRecording();
    meter_->setLevel(recorder_->level(), recording);
    time_->setText(timeString(recorder_->elapsed()));
    notice_->setVisible(recorder_->permissionDenied() || (startFailed_ && !recording));
    const QString action = recording ? loc::tr("Stopp & Transkribieren") : loc::tr("Aufnahme starten");
    action_->setText(Style::literalMnemonics(action));
    action_->setAccessibleName(action);
    if (action_->property("recording") != QVariant(recording)) { // the meter refreshes ten times a second
        action_->setProperty("recording", recording);
        action_->setIcon(Symbols::icon(recording ? Symbol::StopCircleFill : Symbol::RecordCircle));
    }
    action_->setEnabled(!handingOver_);
    cancel_->setEnabled(!handingOver_);
}

void RecordSheet::startOrStop()
{
    if (handingOver_)
        return;
    if (!recorder_->isRecording()) {
        // With access granted the recorder starts at once; when it did not,
        // there is no microphone to record from, and the notice says so.
        const bool granted = model_.microphone().status() == MicrophoneAccess::Status::Authorized;
        recorder_->start();
        startFailed_ = granted && !recorder_->isRecording();
        refresh();
        return;
    }
    // Qt finishes the file a moment after the stop; it is handed over once
    // complete. Until then the sheet stays open with both buttons disabled.
    handingOver_ = true;
    refresh();
    QPointer<RecordSheet> self(this);
    recorder_->stop([self](const QString& file) {
        if (self)
            self->handOver(file);
    });
}

void RecordSheet::handOver(const QString& file)
{
    handingOver_ = false;
    if (file.isEmpty()) {
        // Nothing was recorded: the sheet stays open.
        refresh();
        return;
    }
    // Not looked up: every app language stores the same name.
    const QString name = QStringLiteral("Aufnahme ") + Format::date(QDateTime::currentDateTime());
    AppModel& model = model_;
    model.setShowRecorder(false); // the window closes the sheet
    if (isVisible())
        done(QDialog::Accepted);
    model.transcribe(file, name);
}

void RecordSheet::discard()
{
    if (handingOver_)
        return;
    recorder_->cancel();
    QDialog::reject();
}
