#include "symbols.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QSvgRenderer>

namespace {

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

void renderSymbol(QPainter& painter, const QRectF& rect, const QByteArray& source, const QColor& color)
{
    QByteArray svg = source;
    svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return;
    painter.save();
    painter.setOpacity(painter.opacity() * color.alphaF());
    renderer.render(&painter, rect);
    painter.restore();
}

// Draws the bundled SVG in the palette's text colour for the icon's mode, so
// that a symbol follows light and dark palettes and greys out when disabled.
class SymbolEngine : public QIconEngine {
public:
    explicit SymbolEngine(QString name) : name_(std::move(name)) {}

    QIconEngine* clone() const override { return new SymbolEngine(name_); }
    QString key() const override { return QStringLiteral("ParlentaSymbol"); }
    QString iconName() override { return name_; }
    bool isNull() override { return svgSource(name_).isEmpty(); }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        renderSymbol(*painter, square(rect), svgSource(name_), colorFor(mode));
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
        return Symbols::pixmap(name_, logical, colorFor(mode), scale);
    }

private:
    static QRectF square(const QRect& rect)
    {
        const int side = qMin(rect.width(), rect.height());
        return QRectF(rect.x() + (rect.width() - side) / 2.0, rect.y() + (rect.height() - side) / 2.0, side, side);
    }

    static QColor colorFor(QIcon::Mode mode)
    {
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
};

} // namespace

namespace Symbols {

QString themeName(const QString& name)
{
    static const QHash<QString, QString> names = {
        {QStringLiteral("square.and.pencil"), QStringLiteral("document-new")},
        {QStringLiteral("trash"), QStringLiteral("edit-delete")},
        {QStringLiteral("mic"), QStringLiteral("audio-input-microphone")},
        {QStringLiteral("mic.circle"), QStringLiteral("audio-input-microphone")},
        {QStringLiteral("folder"), QStringLiteral("document-open")},
        {QStringLiteral("gearshape"), QStringLiteral("preferences-system")},
        {QStringLiteral("questionmark.circle"), QStringLiteral("help-contents")},
        {QStringLiteral("link"), QStringLiteral("insert-link")},
        {QStringLiteral("exclamationmark.circle"), QStringLiteral("dialog-warning")},
    };
    return names.value(name);
}

QIcon bundledIcon(const QString& name)
{
    if (svgSource(name).isEmpty())
        return {};
    return QIcon(new SymbolEngine(name));
}

QIcon icon(const QString& name)
{
    const QIcon bundled = bundledIcon(name);
    const QString theme = themeName(name);
    if (theme.isEmpty() || QIcon::themeName().isEmpty())
        return bundled;
    return QIcon::fromTheme(theme, bundled);
}

QPixmap pixmap(const QString& name, QSize size, const QColor& color, qreal devicePixelRatio)
{
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    QPixmap out(size * ratio);
    out.setDevicePixelRatio(ratio);
    out.fill(Qt::transparent);
    const QByteArray source = svgSource(name);
    if (source.isEmpty() || size.isEmpty())
        return out;
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    renderSymbol(painter, QRectF(QPointF(0, 0), QSizeF(size)), source, color);
    return out;
}

} // namespace Symbols
