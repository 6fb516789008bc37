#include "workflowstyle.h"

#include "resultstyle.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStyleOptionButton>

#include <algorithm>
#include <cmath>

namespace WorkflowStyle {

QFont font(TextRole role, bool bold)
{
    QFont f = QApplication::font();
    const double base = f.pointSizeF() > 0 ? f.pointSizeF() : 10.0;
    double factor = 1.0;
    bool strong = bold;
    switch (role) {
    case TextRole::LargeTitle: factor = 2.0; break;
    case TextRole::Title2: factor = 1.38; break;
    case TextRole::Title3: factor = 1.18; break;
    case TextRole::Headline: strong = true; break;
    case TextRole::Body: break;
    case TextRole::Subheadline: factor = 0.95; break;
    case TextRole::Callout: factor = 0.97; break;
    case TextRole::Caption: factor = 0.88; break;
    case TextRole::Caption2: factor = 0.82; break;
    }
    f.setPointSizeF(std::max(7.5, base * factor));
    f.setBold(strong);
    return f;
}

void applyFont(QWidget* widget, TextRole role, bool bold)
{
    widget->setFont(font(role, bold));
}

QColor colour(Tone tone, const QPalette& palette)
{
    switch (tone) {
    case Tone::Primary: return palette.color(QPalette::WindowText);
    case Tone::Secondary: {
        const QColor text = palette.color(QPalette::WindowText);
        const QColor back = palette.color(QPalette::Window);
        const double a = 0.58;
        return QColor::fromRgbF(float(text.redF() * a + back.redF() * (1 - a)),
                                float(text.greenF() * a + back.greenF() * (1 - a)),
                                float(text.blueF() * a + back.blueF() * (1 - a)));
    }
    case Tone::Accent: return palette.color(QPalette::Highlight);
    case Tone::Orange: return palette.color(QPalette::Window).lightness() < 128 ? QColor(0xFF, 0xA0, 0x3C)
                                                                                : QColor(0xC8, 0x6A, 0x00);
    case Tone::Green: return palette.color(QPalette::Window).lightness() < 128 ? QColor(0x4C, 0xC8, 0x6A)
                                                                               : QColor(0x24, 0x8A, 0x3D);
    }
    return palette.color(QPalette::WindowText);
}

void applyTone(QWidget* widget, Tone tone)
{
    QPalette pal = widget->palette();
    const QColor c = colour(tone, QApplication::palette(widget));
    pal.setColor(QPalette::WindowText, c);
    pal.setColor(QPalette::Text, c);
    pal.setColor(QPalette::ButtonText, c);
    widget->setPalette(pal);
}

QLabel* makeLabel(TextRole role, Tone tone, QWidget* parent, bool wordWrap, bool bold)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wordWrap);
    applyFont(label, role, bold);
    applyTone(label, tone);
    return label;
}

QString boldMarkup(const QString& text)
{
    const QStringList parts = text.split(QStringLiteral("**"));
    QString html;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString escaped = parts[i].toHtmlEscaped();
        if (i % 2 == 0)
            html += escaped;
        else if (i + 1 < parts.size()) // between a pair of markers
            html += QStringLiteral("<b>") + escaped + QStringLiteral("</b>");
        else // a lone marker stays as written
            html += QStringLiteral("**") + escaped;
    }
    return html;
}

QHBoxLayout* row(int spacing, const QMargins& margins)
{
    auto* layout = new QHBoxLayout;
    layout->setSpacing(spacing);
    layout->setContentsMargins(margins);
    return layout;
}

QScrollArea* verticalScrollArea(QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

void makeBorderless(QPushButton* button)
{
    button->setFlat(true);
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral(
        "QPushButton { border: none; padding: 1px 4px; background: transparent; color: palette(highlight); }"
        "QPushButton:hover { text-decoration: underline; }"
        "QPushButton:disabled { color: palette(mid); }"));
}

} // namespace WorkflowStyle

using namespace WorkflowStyle;

// --- TintedPanel ---

TintedPanel::TintedPanel(double radius, QWidget* parent) : QWidget(parent), radius_(radius) {}

void TintedPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = colour(Tone::Secondary, palette());
    fill.setAlphaF(0.08f);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), radius_, radius_);
}

// --- ToggleSwitch ---

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ToggleSwitch::sizeHint() const { return {40, 24}; }

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(2, 2, -2, -2);
    const double r = track.height() / 2;
    QColor on = palette().color(QPalette::Highlight);
    QColor off = colour(Tone::Secondary, palette());
    off.setAlphaF(0.35f);
    if (!isEnabled()) {
        on.setAlphaF(0.4f);
        off.setAlphaF(0.18f);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? on : off);
    p.drawRoundedRect(track, r, r);
    const double knob = track.height() - 4;
    const double x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    QColor shadow(0, 0, 0, 40);
    p.setBrush(shadow);
    p.drawEllipse(QRectF(x, track.top() + 2.6, knob, knob));
    p.setBrush(QColor(Qt::white));
    p.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    if (hasFocus()) {
        QColor ring = palette().color(QPalette::Highlight);
        ring.setAlphaF(0.5f);
        p.setPen(QPen(ring, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), r + 1, r + 1);
    }
}

// --- SymbolLabel ---

SymbolLabel::SymbolLabel(const QString& symbol, int size, Tone tone, QWidget* parent)
    : QLabel(parent), symbol_(symbol), size_(size), tone_(tone)
{
    setFixedSize(size, size);
    setAlignment(Qt::AlignCenter);
    render();
}

void SymbolLabel::setSymbol(const QString& symbol)
{
    if (symbol_ == symbol)
        return;
    symbol_ = symbol;
    render();
}

void SymbolLabel::setTone(Tone tone)
{
    if (tone_ == tone)
        return;
    tone_ = tone;
    render();
}

void SymbolLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        render();
}

void SymbolLabel::showEvent(QShowEvent* event)
{
    QLabel::showEvent(event);
    render();
}

void SymbolLabel::render()
{
    setPixmap(Symbols::pixmap(symbol_, QSize(size_, size_), colour(tone_, QApplication::palette(this)), devicePixelRatioF()));
}

// --- SymbolText ---

SymbolText::SymbolText(const QString& symbol, TextRole role, Tone tone, QWidget* parent, bool bold)
    : QWidget(parent), tone_(tone)
{
    const QFont f = WorkflowStyle::font(role, bold);
    const int iconSize = qRound(QFontMetricsF(f).height() * 1.05);
    auto* layout = row(6);
    symbol_ = new SymbolLabel(symbol, iconSize, tone, this);
    label_ = new QLabel(this);
    label_->setTextFormat(Qt::PlainText);
    label_->setFont(f);
    applyTone(label_, tone);
    layout->addWidget(symbol_, 0, Qt::AlignVCenter);
    layout->addWidget(label_, 1, Qt::AlignVCenter);
    setLayout(layout);
}

void SymbolText::setText(const QString& text)
{
    label_->setText(text);
    setAccessibleName(text);
}

QString SymbolText::text() const { return label_->text(); }

void SymbolText::setSymbol(const QString& symbol) { symbol_->setSymbol(symbol); }

void SymbolText::setTone(Tone tone)
{
    tone_ = tone;
    symbol_->setTone(tone);
    applyTone(label_, tone);
}

// --- ElidingLabel ---

ElidingLabel::ElidingLabel(Qt::TextElideMode mode, QWidget* parent) : QWidget(parent), mode_(mode)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void ElidingLabel::setText(const QString& text)
{
    text_ = text;
    setToolTip(ResultStyle::plainToolTip(text)); // file names are never read as markup
    setAccessibleName(text);
    updateGeometry();
    update();
}

QString ElidingLabel::shownText() const
{
    return fontMetrics().elidedText(text_, mode_, width());
}

void ElidingLabel::setTone(Tone tone)
{
    tone_ = tone;
    update();
}

QSize ElidingLabel::sizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    return {std::min(fm.horizontalAdvance(text_), 480) + 2, fm.height()};
}

QSize ElidingLabel::minimumSizeHint() const { return {20, fontMetrics().height()}; }

void ElidingLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(colour(tone_, palette()));
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}

// --- SlimProgressBar ---

SlimProgressBar::SlimProgressBar(int thickness, QWidget* parent) : QProgressBar(parent), thickness_(thickness)
{
    setRange(0, 1000);
    setValue(0);
    setTextVisible(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SlimProgressBar::setFraction(double fraction)
{
    const double f = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    setValue(int(std::lround(f * 1000)));
}

QSize SlimProgressBar::sizeHint() const { return {120, thickness_ + 4}; }
QSize SlimProgressBar::minimumSizeHint() const { return {24, thickness_ + 4}; }

void SlimProgressBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0, (height() - thickness_) / 2.0, width(), thickness_);
    const double r = thickness_ / 2.0;
    QColor back = colour(Tone::Secondary, palette());
    back.setAlphaF(0.22f);
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    p.drawRoundedRect(track, r, r);
    const double f = double(value() - minimum()) / std::max(1, maximum() - minimum());
    if (f > 0) {
        QRectF done = track;
        done.setWidth(std::max(track.height(), track.width() * f));
        p.setBrush(palette().color(QPalette::Highlight));
        p.drawRoundedRect(done, r, r);
    }
}

// --- Divider ---

Divider::Divider(QWidget* parent) : QFrame(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Divider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QColor line = colour(Tone::Secondary, palette());
    line.setAlphaF(0.3f);
    p.fillRect(rect(), line);
}
