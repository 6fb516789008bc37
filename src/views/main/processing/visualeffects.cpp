#include "visualeffects.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kMaximumPixels = 4096;

// The device scale rounded to sixteenths, so that small numeric noise in the
// transform does not defeat the cache.
double quantizedScale(const QPainter& painter)
{
    return std::round(PaintCache::deviceScale(painter) * 16.0) / 16.0;
}

QSize pixelSize(QSizeF size, double pixelScale)
{
    return QSize(int(std::ceil(size.width() * pixelScale)), int(std::ceil(size.height() * pixelScale)));
}

void scaleAround(QPainter& painter, QPointF centre, double scale)
{
    if (scale == 1.0)
        return;
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);
}

// Copies a cached pixmap into `target`. Antialiasing stays off: a pixmap is
// already antialiased, and Qt's antialiased path for scaled pixmaps is far slower.
void drawCached(QPainter& painter, const QRectF& target, const QPixmap& pixmap)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, painter.worldTransform().isScaling());
    painter.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
}

// What `draw` draws, rendered antialiased into a transparent image of
// `pixels` at `pixelScale` device pixels per unit; `origin` (in the drawing's
// coordinates) lands on the image's top-left corner.
QImage renderImage(QSize pixels, double pixelScale, QPointF origin, const std::function<void(QPainter&)>& draw)
{
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter ip(&image);
        ip.setRenderHint(QPainter::Antialiasing);
        ip.scale(pixelScale, pixelScale);
        ip.translate(-origin);
        draw(ip);
    }
    return image;
}

} // namespace

namespace PaintCache {

double deviceScale(const QPainter& painter)
{
    const double world = std::sqrt(std::abs(painter.worldTransform().determinant()));
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    return world * dpr;
}

void paint(QPainter& painter, const QString& key, const QRectF& bounds, const std::function<void(QPainter&)>& draw,
           double scale)
{
    const double pixelScale = quantizedScale(painter);
    const QSize pixels = pixelSize(bounds.size(), pixelScale);
    if (pixels.isEmpty() || pixels.width() > kMaximumPixels || pixels.height() > kMaximumPixels) {
        painter.save();
        scaleAround(painter, bounds.center(), scale);
        draw(painter);
        painter.restore();
        return;
    }
    const QString fullKey
        = QStringLiteral("picture/%1/%2x%3@%4").arg(key).arg(bounds.width()).arg(bounds.height()).arg(pixelScale);
    QPixmap pixmap;
    if (!QPixmapCache::find(fullKey, &pixmap)) {
        pixmap = QPixmap::fromImage(renderImage(pixels, pixelScale, bounds.topLeft(), draw));
        QPixmapCache::insert(fullKey, pixmap);
    }
    painter.save();
    scaleAround(painter, bounds.center(), scale);
    drawCached(painter, QRectF(bounds.topLeft(), QSizeF(pixels) / pixelScale), pixmap);
    painter.restore();
}

} // namespace PaintCache

namespace Glow {

namespace {

// One pass of a box blur of half-width k along a line of n values that lie
// `stride` apart; values outside the line count as 0.
void boxBlurLine(const quint8* in, quint8* out, int n, int stride, int k)
{
    const int width = 2 * k + 1;
    int sum = 0;
    for (int i = 0; i <= std::min(k, n - 1); ++i)
        sum += in[i * stride];
    for (int i = 0; i < n; ++i) {
        out[i * stride] = quint8(sum / width);
        const int enter = i + k + 1;
        const int leave = i - k;
        if (enter < n)
            sum += in[enter * stride];
        if (leave >= 0)
            sum -= in[leave * stride];
    }
}

// Three box passes in each direction, close to a Gaussian of sigma about k.
void blurAlpha(std::vector<quint8>& alpha, int w, int h, int k)
{
    std::vector<quint8> tmp(alpha.size());
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y)
            boxBlurLine(alpha.data() + y * w, tmp.data() + y * w, w, 1, k);
        for (int x = 0; x < w; ++x)
            boxBlurLine(tmp.data() + x, alpha.data() + x, h, w, k);
    }
}

} // namespace

void paint(QPainter& painter, const QString& key, const QRectF& bounds, double radius, const QColor& colour,
           double opacity, const std::function<void(QPainter&)>& drawSilhouette, double scale)
{
    if (!(radius > 0.05) || !(opacity > 0.004) || bounds.isEmpty())
        return;
    const double pixelScale = quantizedScale(painter);
    if (pixelScale <= 0)
        return;
    const double blur = std::round(radius * 4.0) / 4.0;
    const double pad = 2.0 * blur;
    const QRectF padded = bounds.adjusted(-pad, -pad, pad, pad);
    const QSize pixels = pixelSize(padded.size(), pixelScale);
    if (pixels.isEmpty() || pixels.width() > kMaximumPixels || pixels.height() > kMaximumPixels)
        return;

    const QString fullKey = QStringLiteral("glow/%1/%2x%3@%4/r%5/#%6")
                                .arg(key)
                                .arg(bounds.width())
                                .arg(bounds.height())
                                .arg(pixelScale)
                                .arg(blur)
                                .arg(colour.rgb(), 0, 16);
    QPixmap pixmap;
    if (!QPixmapCache::find(fullKey, &pixmap)) {
        QImage image = renderImage(pixels, pixelScale, padded.topLeft(), drawSilhouette);
        const int w = image.width();
        const int h = image.height();
        std::vector<quint8> alpha(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < w; ++x)
                alpha[size_t(y) * size_t(w) + size_t(x)] = quint8(qAlpha(line[x]));
        }
        // A shadow's radius is about twice its Gaussian sigma.
        blurAlpha(alpha, w, h, std::max(1, int(std::lround(blur * 0.5 * pixelScale))));
        const int r = colour.red();
        const int g = colour.green();
        const int b = colour.blue();
        for (int y = 0; y < h; ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < w; ++x) {
                const int a = alpha[size_t(y) * size_t(w) + size_t(x)];
                line[x] = qRgba(r * a / 255, g * a / 255, b * a / 255, a);
            }
        }
        pixmap = QPixmap::fromImage(image);
        QPixmapCache::insert(fullKey, pixmap);
    }

    painter.save();
    scaleAround(painter, bounds.center(), scale);
    painter.setOpacity(painter.opacity() * std::clamp(opacity, 0.0, 1.0) * colour.alphaF());
    drawCached(painter, QRectF(padded.topLeft(), QSizeF(pixels) / pixelScale), pixmap);
    painter.restore();
}

} // namespace Glow
