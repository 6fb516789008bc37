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
                const QRect groove =
                    style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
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
    , m_player(player)
    , m_playButton(new QToolButton(this))
    , m_elapsed(new QLabel(this))
    , m_slider(new ScrubSlider(Qt::Horizontal, this))
    , m_total(new QLabel(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(12);

    m_playButton->setAutoRaise(true);
    m_playButton->setIconSize(QSize(kButtonSize, kButtonSize));
    m_playButton->setFocusPolicy(Qt::TabFocus);
    m_playButton->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0px; }"));
    m_playButton->setCursor(Qt::PointingHandCursor);

    const QFont caption = Style::font(Style::TextRole::Caption);
    const int labelWidth = std::max(40, QFontMetrics(caption).horizontalAdvance(QStringLiteral("000:00")) + 2);
    for (QLabel* label : {m_elapsed, m_total}) {
        label->setFont(caption);
        label->setFixedWidth(labelWidth);
        label->setTextFormat(Qt::PlainText);
        Style::applyTone(label, Style::Tone::Secondary);
    }
    m_elapsed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_total->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_slider->setMinimum(0);
    m_slider->setSingleStep(1000);
    m_slider->setPageStep(10000);

    row->addWidget(m_playButton, 0, Qt::AlignVCenter);
    row->addWidget(m_elapsed, 0, Qt::AlignVCenter);
    row->addWidget(m_slider, 1, Qt::AlignVCenter);
    row->addWidget(m_total, 0, Qt::AlignVCenter);

    connect(m_playButton, &QToolButton::clicked, m_player, &AudioPlayer::togglePlay);
    connect(m_slider, &QSlider::valueChanged, this, &PlayerBar::onSliderValueChanged);
    connect(m_player, &AudioPlayer::isPlayingChanged, this, &PlayerBar::updatePlaying);
    connect(m_player, &AudioPlayer::currentTimeChanged, this, &PlayerBar::updatePosition);
    connect(m_player, &AudioPlayer::durationChanged, this, &PlayerBar::updateDuration);

    updateIcons();
    updateDuration();
    updatePosition();
    retranslate();
}

QString PlayerBar::timeText(double seconds)
{
    if (!std::isfinite(seconds))
        return QStringLiteral("0:00");
    // Truncated toward zero to whole milliseconds, then the same form as the
    // time column; hours show as minutes.
    return Format::minutesSeconds(qint64(std::clamp(std::trunc(seconds * 1000.0), 0.0, 9.0e15)));
}

void PlayerBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    } else if (event->type() == QEvent::PaletteChange) {
        for (QLabel* label : {m_elapsed, m_total})
            Style::applyTone(label, Style::Tone::Secondary);
        updateIcons();
    }
    QWidget::changeEvent(event);
}

void PlayerBar::retranslate()
{
    setAccessibleName(loc::tr("Wiedergabe"));
    m_elapsed->setAccessibleName(loc::tr("Abgespielte Zeit"));
    m_slider->setAccessibleName(loc::tr("Abspielposition"));
    m_total->setAccessibleName(loc::tr("Gesamtdauer"));
    updatePlaying();
}

void PlayerBar::updateIcons()
{
    // Accent discs; the triangle and the bars are cut out of them.
    const QColor accent = Style::colour(Style::Tone::Accent, palette());
    m_playIcon = Symbols::tintedIcon(Symbol::PlayCircleFill, accent);
    m_pauseIcon = Symbols::tintedIcon(Symbol::PauseCircleFill, accent);
    updatePlaying();
}

void PlayerBar::updatePlaying()
{
    const bool playing = m_player->isPlaying();
    m_playButton->setIcon(playing ? m_pauseIcon : m_playIcon);
    const QString text = playing ? loc::tr("Pause") : loc::tr("Abspielen");
    m_playButton->setToolTip(text);
    m_playButton->setAccessibleName(text);
}

void PlayerBar::updatePosition()
{
    const double t = m_player->currentTime();
    showTime(m_elapsed, timeText(t));
    if (!m_slider->isSliderDown()) {
        const QSignalBlocker block(m_slider);
        m_slider->setValue(sliderValue(t));
    }
}

void PlayerBar::updateDuration()
{
    const double d = m_player->duration();
    showTime(m_total, timeText(d));
    const QSignalBlocker block(m_slider);
    m_slider->setMaximum(sliderValue(std::max(d, 0.1)));
    m_slider->setValue(sliderValue(m_player->currentTime()));
}

void PlayerBar::onSliderValueChanged(int valueMs)
{
    m_player->seek(valueMs / 1000.0);
}
