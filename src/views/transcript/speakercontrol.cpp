#include "speakercontrol.h"

#include "localized.h"
#include "runningrow.h"
#include "style.h"
#include "symbols.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {

constexpr int kIconSize = 16;

} // namespace

SpeakerControl::SpeakerControl(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    running_ = new RunningRow(this);
    cancel_ = new QToolButton;
    cancel_->setAutoRaise(true);
    cancel_->setIconSize(QSize(kIconSize, kIconSize));
    cancel_->setCursor(Qt::PointingHandCursor);
    running_->addTrailing(cancel_);
    layout->addWidget(running_, 0, Qt::AlignVCenter);

    button_ = new QPushButton(this);
    button_->setIconSize(QSize(kIconSize, kIconSize));
    button_->setAutoDefault(false);
    button_->setCursor(Qt::PointingHandCursor);
    layout->addWidget(button_, 0, Qt::AlignVCenter);

    connect(button_, &QPushButton::clicked, this, &SpeakerControl::detectRequested);
    connect(cancel_, &QToolButton::clicked, this, &SpeakerControl::cancelRequested);
    redraw();
}

void SpeakerControl::setState(bool running, const std::optional<QString>& status, bool hasSpeakerText, bool hasAudio,
                              bool hasKey)
{
    isRunning_ = running;
    statusText_ = status;
    hasSpeakerText_ = hasSpeakerText;
    hasAudio_ = hasAudio;
    hasKey_ = hasKey;
    redraw();
}

void SpeakerControl::redraw()
{
    running_->setVisible(isRunning_);
    button_->setVisible(!isRunning_);

    running_->setText(statusText_.value_or(loc::tr("Sprecher werden erkannt…")));
    const QString cancel = loc::tr("Abbrechen");
    cancel_->setToolTip(cancel);
    cancel_->setAccessibleName(cancel);
    cancel_->setIcon(Symbols::tintedIcon(Symbol::XmarkCircleFill, Style::colour(Style::Tone::Secondary, palette())));

    const QString title = hasSpeakerText_ ? loc::tr("Neu erkennen") : loc::tr("Sprecher erkennen");
    button_->setText(title);
    button_->setAccessibleName(title);
    button_->setEnabled(hasAudio_ || hasKey_);
    button_->setToolTip(hasKey_ ? loc::tr("Trennt Sprecher über die Stimme; KI ergänzt Namen/Rollen.")
                                : loc::tr("Trennt Sprecher über die Stimme. Ein API-Key ergänzt Namen/Rollen."));
    button_->setIcon(Symbols::tintedIcon(Symbol::Person2Wave2, palette().color(QPalette::ButtonText)));
}

void SpeakerControl::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        redraw();
}
