#include "resultstyle.h"

#include <QTextDocument>
#include <QWidget>

#include <algorithm>

namespace ResultStyle {

QColor secondary(const QPalette& palette)
{
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(0.6f);
    return color;
}

QColor attention()
{
    return QColor(224, 128, 0);
}

QColor correctionGreen()
{
    return QColor(52, 199, 89);
}

QColor divider(const QPalette& palette)
{
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(0.12f);
    return color;
}

namespace {

QFont scaled(const QFont& base, qreal factor, QFont::Weight weight)
{
    QFont font = base;
    const qreal size = base.pointSizeF() > 0 ? base.pointSizeF() : 10.0;
    font.setPointSizeF(std::max(7.0, size * factor));
    font.setWeight(weight);
    return font;
}

} // namespace

QFont headline(const QFont& base)
{
    return scaled(base, 1.0, QFont::DemiBold);
}

QFont caption(const QFont& base)
{
    return scaled(base, 0.85, QFont::Normal);
}

QFont caption2(const QFont& base)
{
    return scaled(base, 0.75, QFont::Normal);
}

QFont title2(const QFont& base)
{
    return scaled(base, 1.3, QFont::Bold);
}

void makeSecondary(QWidget* widget)
{
    QPalette palette = widget->palette();
    const QColor color = secondary(palette);
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

QString plainToolTip(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace ResultStyle
