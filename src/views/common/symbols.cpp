#include "symbols.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr float kDisabledOpacity = 0.4f;

QByteArray svgSource(const QString& name)
{
    static QHash<QString, QByteArray> cache;
    const auto found = cache.constFind(name);
    if (found != cache.constEnd())
        return *found;
    QFile file(QStringLiteral(":/icons/") + name + QStringLiteral(".svg"));
    QByteArray data;
    if (file.open(QIODevice::ReadOnly))
        data = file.readAll();
    cache.insert(name, data);
    return data;
}

void renderSymbol(QPainter& painter, const QRectF& rect, const QByteArray& source, const QColor& colour)
{
    QByteArray svg = source;
    svg.replace("currentColor", colour.name(QColor::HexRgb).toLatin1());
    QSvgRenderer renderer(svg);
    if (!renderer.isValid() || rect.isEmpty())
        return;
    if (colour.alphaF() >= 1.0f) {
        renderer.render(&painter, rect);
        return;
    }
    // A see-through colour applies to the drawing as a whole: drawn opaque
    // first, so that lines that cross or meet do not show darker.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QRect pixels = painter.transform().mapRect(rect).toAlignedRect();
    const QSize layerSize(std::max(1, int(std::ceil(pixels.width() * ratio))),
                          std::max(1, int(std::ceil(pixels.height() * ratio))));
    QImage layer(layerSize, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter layerPainter(&layer);
        layerPainter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&layerPainter, QRectF(QPointF(0, 0), QSizeF(layerSize)));
    }
    painter.save();
    painter.setOpacity(painter.opacity() * colour.alphaF());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect, layer);
    painter.restore();
}

QRectF square(const QRectF& rect)
{
    const qreal side = qMin(rect.width(), rect.height());
    return {rect.x() + (rect.width() - side) / 2.0, rect.y() + (rect.height() - side) / 2.0, side, side};
}

// Draws the bundled SVG in one colour for the icon's mode: the palette's text
// colour for the mode (a symbol then follows light and dark palettes and
// greys out when disabled), or a fixed tone that is dimmed when disabled.
class SymbolEngine : public QIconEngine {
public:
    SymbolEngine(QString name, std::optional<QColor> tone)
        : name_(std::move(name))
        , tone_(std::move(tone))
    {
    }

    QIconEngine* clone() const override { return new SymbolEngine(name_, tone_); }
    QString key() const override { return QStringLiteral("ParlentaSymbol"); }
    QString iconName() override { return name_; }
    bool isNull() override { return svgSource(name_).isEmpty(); }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        renderSymbol(*painter, square(rect), svgSource(name_), colourFor(mode));
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = qMin(size.width(), size.height());
        return {side, side};
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        const QSize logical = actualSize(size, mode, QIcon::Off);
        return Symbols::pixmap(name_, logical, colourFor(mode), scale);
    }

private:
    QColor colourFor(QIcon::Mode mode) const
    {
        if (tone_) {
            QColor colour = *tone_;
            if (mode == QIcon::Disabled)
                colour.setAlphaF(colour.alphaF() * kDisabledOpacity);
            return colour;
        }
        const QPalette palette = QApplication::palette();
        switch (mode) {
        case QIcon::Disabled:
            return palette.color(QPalette::Disabled, QPalette::WindowText);
        case QIcon::Selected:
            return palette.color(QPalette::Active, QPalette::HighlightedText);
        default:
            return palette.color(QPalette::Active, QPalette::WindowText);
        }
    }

    QString name_;
    std::optional<QColor> tone_;
};

} // namespace

namespace Symbols {

QString themeName(const QString& name)
{
    static const QHash<QString, QString> names = {
        {Symbol::SquareAndPencil, QStringLiteral("document-new")},
        {Symbol::Trash, QStringLiteral("edit-delete")},
        {Symbol::Mic, QStringLiteral("audio-input-microphone")},
        {Symbol::MicCircle, QStringLiteral("audio-input-microphone")},
        {Symbol::Folder, QStringLiteral("document-open")},
        {Symbol::Gearshape, QStringLiteral("preferences-system")},
        {Symbol::QuestionmarkCircle, QStringLiteral("help-contents")},
        {Symbol::Link, QStringLiteral("insert-link")},
        {Symbol::ExclamationmarkCircle, QStringLiteral("dialog-warning")},
    };
    return names.value(name);
}

QIcon bundledIcon(const QString& name)
{
    if (svgSource(name).isEmpty())
        return {};
    return QIcon(new SymbolEngine(name, std::nullopt));
}

QIcon tintedIcon(const QString& name, const QColor& colour)
{
    if (svgSource(name).isEmpty())
        return {};
    return QIcon(new SymbolEngine(name, colour));
}

QIcon icon(const QString& name)
{
    const QIcon bundled = bundledIcon(name);
    const QString theme = themeName(name);
    if (theme.isEmpty() || QIcon::themeName().isEmpty())
        return bundled;
    return QIcon::fromTheme(theme, bundled);
}

QPixmap pixmap(const QString& name, QSize size, const QColor& colour, qreal devicePixelRatio)
{
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // Buttons ask for their icon on every paint; a drawing is parsed once per look.
    const QString key = QStringLiteral("symbol/%1/%2x%3/%4/%5")
                            .arg(name)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(colour.rgba(), 8, 16)
                            .arg(ratio);
    QPixmap out;
    if (QPixmapCache::find(key, &out))
        return out;
    out = QPixmap(size * ratio);
    out.setDevicePixelRatio(ratio);
    out.fill(Qt::transparent);
    const QByteArray source = svgSource(name);
    if (!source.isEmpty() && !size.isEmpty()) {
        QPainter painter(&out);
        painter.setRenderHint(QPainter::Antialiasing);
        renderSymbol(painter, QRectF(QPointF(0, 0), QSizeF(size)), source, colour);
    }
    QPixmapCache::insert(key, out);
    return out;
}

void paint(QPainter& painter, const QString& name, const QRectF& box, const QColor& colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    renderSymbol(painter, square(box), svgSource(name), colour);
    painter.restore();
}

} // namespace Symbols
