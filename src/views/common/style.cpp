#include "style.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTextDocument>

#include <algorithm>

namespace Style {

namespace {

QColor withAlpha(QColor colour, float alpha)
{
    colour.setAlphaF(alpha);
    return colour;
}

bool isDark(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

} // namespace

QFont font(TextRole role, bool bold)
{
    QFont f = QApplication::font();
    const double base = f.pointSizeF() > 0 ? f.pointSizeF() : 10.0;
    double factor = 1.0;
    bool strong = bold;
    switch (role) {
    case TextRole::LargeTitle:
        factor = 2.0;
        break;
    case TextRole::Title2:
        factor = 1.38;
        break;
    case TextRole::Title3:
        factor = 1.18;
        break;
    case TextRole::Headline:
        strong = true;
        break;
    case TextRole::Body:
        break;
    case TextRole::Subheadline:
        factor = 0.95;
        break;
    case TextRole::Callout:
        factor = 0.97;
        break;
    case TextRole::Caption:
        factor = 0.88;
        break;
    case TextRole::Caption2:
        factor = 0.82;
        break;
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
    case Tone::Primary:
        return palette.color(QPalette::WindowText);
    case Tone::Secondary: {
        // Opaque, so that a tone at a lower opacity (a track, a tint) stays a
        // grey and symbols drawn in it do not darken where their lines cross.
        const QColor text = palette.color(QPalette::WindowText);
        const QColor back = palette.color(QPalette::Window);
        const float a = 0.58f;
        return QColor::fromRgbF(text.redF() * a + back.redF() * (1 - a), text.greenF() * a + back.greenF() * (1 - a),
                                text.blueF() * a + back.blueF() * (1 - a));
    }
    case Tone::Accent:
        return palette.color(QPalette::Highlight);
    case Tone::Orange:
        return isDark(palette) ? QColor(0xFF, 0xA0, 0x3C) : QColor(0xC8, 0x6A, 0x00);
    case Tone::Green:
        return isDark(palette) ? QColor(0x4C, 0xC8, 0x6A) : QColor(0x24, 0x8A, 0x3D);
    case Tone::Yellow:
        return isDark(palette) ? QColor(0xFF, 0xD6, 0x0A) : QColor(0x9A, 0x70, 0x00);
    case Tone::Red:
        return isDark(palette) ? QColor(0xFF, 0x5A, 0x50) : QColor(0xC4, 0x1E, 0x1A);
    case Tone::Divider:
        return withAlpha(palette.color(QPalette::WindowText), 0.12f);
    case Tone::CorrectionMark:
        return withAlpha(colour(Tone::Green, palette), 0.14f);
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

QString literalMnemonics(const QString& text)
{
    return QString(text).replace(u'&', QStringLiteral("&&"));
}

QString plainToolTip(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace Style
