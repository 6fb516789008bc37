#include "elidinglabel.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr int kWidestHint = 480;

} // namespace

ElidingLabel::ElidingLabel(Qt::TextElideMode mode, QWidget* parent)
    : QWidget(parent)
    , mode_(mode)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void ElidingLabel::setText(const QString& text)
{
    text_ = text;
    setToolTip(Style::plainToolTip(text)); // names from outside are never read as markup
    setAccessibleName(text);
    updateGeometry();
    update();
}

QString ElidingLabel::oneLine() const
{
    QString line = text_;
    line.replace(u'\n', u' ');
    return line;
}

QString ElidingLabel::shownText() const
{
    return fontMetrics().elidedText(oneLine(), mode_, contentsRect().width());
}

void ElidingLabel::setTone(Style::Tone tone)
{
    tone_ = tone;
    update();
}

QSize ElidingLabel::sizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    return {std::min(fm.horizontalAdvance(oneLine()), kWidestHint) + 2, fm.height()};
}

QSize ElidingLabel::minimumSizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    const int shortest = fm.horizontalAdvance(QStringLiteral("W\u2026W"));
    return {std::min(fm.horizontalAdvance(oneLine()) + 2, shortest), fm.height()};
}

void ElidingLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The palette of the widget's state: a disabled label greys out.
    p.setPen(Style::colour(tone_, palette()));
    p.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}
