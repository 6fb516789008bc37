#include "playerbar.h"

#include "audioplayer.h"
#include "format.h"
#include "localized.h"
#include "style.h"
#include "symbols.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kButtonSize = 28;

// The text also as the description, which screen readers read after the
// label's name.
void showTime(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setAccessibleDescription(text);
}

int sliderValue(double seconds)
{
    if (!std::isfinite(seconds))
        return 0;
    return int(std::clamp(std::round(seconds * 1000.0), 0.0, 2.0e9));
}

// A click on the groove moves the handle there at once (and starts a drag),
// instead of stepping a page toward the click.
class ScrubSlider final : public QSlider {
public:
    using QSlider::QSlider;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && maximum() > minimum()) {
            QStyleOptionSlider option;
            initStyleOption(&option);
            const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
            const QPoint at = event->position().toPoint();
            if (!handle.contains(at)) {
                const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
                const int span = std::max(1, groove.width() - handle.width());
                const int x = at.x() - groove.x() - handle.width() / 2;
                setValue(QStyle::sliderValueFromPosition(minimum(), maximum(), x, span, option.upsideDown));
            }
        }
        QSlider::mousePressEvent(event);
    }
};

} // namespace

PlayerBar::PlayerBar(AudioPlayer* player, QWidget* parent)
    : QWidget(parent)
    , player_(player)
    , playButton_(new QToolButton(this))
    , elapsed_(new QLabel(this))
    , slider_(new ScrubSlider(Qt::Horizontal, this))
    , total_(new QLabel(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(12);

    playButton_->setAutoRaise(true);
    playButton_->setIconSize(QSize(kButtonSize, kButtonSize));
    playButton_->setFocusPolicy(Qt::TabFocus);
    playButton_->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0px; }"));
    playButton_->setCursor(Qt::PointingHandCursor);

    const QFont caption = Style::font(Style::TextRole::Caption);
    const int labelWidth = std::max(40, QFontMetrics(caption).horizontalAdvance(QStringLiteral("000:00")) + 2);
    for (QLabel* label : {elapsed_, total_}) {
        label->setFont(caption);
        label->setFixedWidth(labelWidth);
        label->setTextFormat(Qt::PlainText);
        Style::applyTone(label, Style::Tone::Secondary);
    }
    elapsed_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    total_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    slider_->setMinimum(0);
    slider_->setSingleStep(1000);
    slider_->setPageStep(10000);

    row->addWidget(playButton_, 0, Qt::AlignVCenter);
    row->addWidget(elapsed_, 0, Qt::AlignVCenter);
    row->addWidget(slider_, 1, Qt::AlignVCenter);
    row->addWidget(total_, 0, Qt::AlignVCenter);

    connect(playButton_, &QToolButton::clicked, player_, &AudioPlayer::togglePlay);
    connect(slider_, &QSlider::valueChanged, this, &PlayerBar::onSliderValueChanged);
    connect(player_, &AudioPlayer::isPlayingChanged, this, &PlayerBar::updatePlaying);
    connect(player_, &AudioPlayer::currentTimeChanged, this, &PlayerBar::updatePosition);
    connect(player_, &AudioPlayer::durationChanged, this, &PlayerBar::updateDuration);

    updateIcons();
    updateDuration();
    updatePosition();
    retranslate();
}

void PlayerBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    } else if (event->type() == QEvent::PaletteChange) {
        for (QLabel* label : {elapsed_, total_})
            Style::applyTone(label, Style::Tone::Secondary);
        updateIcons();
    }
    QWidget::changeEvent(event);
}

void PlayerBar::retranslate()
{
    setAccessibleName(loc::tr("Wiedergabe"));
    elapsed_->setAccessibleName(loc::tr("Abgespielte Zeit"));
    slider_->setAccessibleName(loc::tr("Abspielposition"));
    total_->setAccessibleName(loc::tr("Gesamtdauer"));
    updatePlaying();
}

void PlayerBar::updateIcons()
{
    // Accent discs; the triangle and the bars are cut out of them.
    const QColor accent = Style::colour(Style::Tone::Accent, palette());
    playIcon_ = Symbols::tintedIcon(Symbol::PlayCircleFill, accent);
    pauseIcon_ = Symbols::tintedIcon(Symbol::PauseCircleFill, accent);
    updatePlaying();
}

void PlayerBar::updatePlaying()
{
    const bool playing = player_->isPlaying();
    playButton_->setIcon(playing ? pauseIcon_ : playIcon_);
    const QString text = playing ? loc::tr("Pause") : loc::tr("Abspielen");
    playButton_->setToolTip(text);
    playButton_->setAccessibleName(text);
}

void PlayerBar::updatePosition()
{
    const double t = player_->currentTime();
    showTime(elapsed_, Format::minutesSecondsFromSeconds(t));
    if (!slider_->isSliderDown()) {
        const QSignalBlocker block(slider_);
        slider_->setValue(sliderValue(t));
    }
}

void PlayerBar::updateDuration()
{
    const double d = player_->duration();
    showTime(total_, Format::minutesSecondsFromSeconds(d));
    const QSignalBlocker block(slider_);
    slider_->setMaximum(sliderValue(std::max(d, 0.1)));
    slider_->setValue(sliderValue(player_->currentTime()));
}

void PlayerBar::onSliderValueChanged(int valueMs)
{
    player_->seek(valueMs / 1000.0);
}
