#pragma once
// Small drawing helpers shared by the animated pictures of the processing
// screen: a cache of rendered drawings and a soft coloured glow. GUI thread
// only (QPixmapCache lives there).

#include <QColor>
#include <QRectF>
#include <QString>

#include <functional>

class QPainter;

// Drawings that change rarely are rendered once into pixmaps and kept in
// QPixmapCache, so that a frame mostly copies pixels. A key names one drawing
// (its shapes and colours) relative to its bounds; the size of the bounds and
// the device scale are added to it here.
namespace PaintCache {

// Device pixels per unit of the painter's current coordinates.
double deviceScale(const QPainter& painter);

// Paints what `draw` draws inside `bounds` (in the painter's coordinates) from
// a cached pixmap; `key` must name the drawing relative to its bounds.
// `scale` enlarges the result around the centre of `bounds` without a new
// rendering (for pulses that change every frame).
void paint(QPainter& painter, const QString& key, const QRectF& bounds, const std::function<void(QPainter&)>& draw,
           double scale = 1.0);

} // namespace PaintCache

namespace Glow {

// Paints a blurred copy of a silhouette, like a shadow without offset, in
// `colour` at `opacity`: `drawSilhouette` draws the shape (any opaque colour)
// in the painter's coordinates inside `bounds`; `key` names that shape relative
// to its bounds; `radius` is the blur radius in the painter's units; `scale`
// enlarges the glow around the centre of `bounds`. Nothing is painted for a
// radius or opacity of (about) zero.
void paint(QPainter& painter, const QString& key, const QRectF& bounds, double radius, const QColor& colour,
           double opacity, const std::function<void(QPainter&)>& drawSilhouette, double scale = 1.0);

} // namespace Glow
