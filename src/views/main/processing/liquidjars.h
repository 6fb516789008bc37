#pragma once
// Two animated drawing elements of the processing picture: the liquid jar (a
// rounded glass filled to a level, with a moving wave on its surface and
// optionally strokes that stand for lines of text) and the flow dots (four
// small dots travelling across a narrow strip). GUI thread only.
//
// Both are pure functions of their inputs and of the animation time `phase`
// (seconds); the geometry lives in the LiquidJar and FlowDots namespaces, in a
// w x h rectangle with the origin at its top-left corner and y downwards. The
// widgets below paint that geometry and follow a FrameClock while animated.

#include "animatedwidget.h"

#include <QColor>
#include <QLineF>
#include <QList>
#include <QPolygonF>
#include <QSizeF>
#include <QWidget>

#include <array>

class QPainter;

namespace LiquidJar {

inline constexpr double kCornerRadius = 18.0;
inline constexpr double kGlowRadius = 8.0;
inline constexpr double kGlowOpacity = 0.35;
inline constexpr QSizeF kStandardSize{96.0, 150.0};
inline constexpr int kSurfacePointCount = 45;
// Lengths of the text strokes as fractions of the inner width, used in turn.
inline constexpr std::array<double, 4> kTextLineLengths{0.55, 0.75, 0.4, 0.65};

// The fill limited to 0..1; a negative or undefined fill counts as 0.
double clampedFill(double fill);

// Height of the wave crests: 4 while 0.02 < fill < 0.98, else 0 (flat surface).
double waveAmplitude(double fill);

// The outline of the liquid body: the bottom-left corner, the left end of the
// surface, 45 surface points (two sine periods across the width, travelling
// left with time) and the bottom-right corner. Drawn as a closed polygon.
QPolygonF liquidOutline(double fill, double phase, QSizeF size);

// Strokes below the surface, bottom up: 12 points above the bottom, 11 apart,
// starting 12 points from the left, ending once within 10 points of the surface.
QList<QLineF> textLines(double fill, QSizeF size);

struct Colours {
    QColor tint;
    QColor rim; // the foreground colour; drawn at opacity 0.28
};

// Paints one jar into `rect` (its glow spills up to about 2 x kGlowRadius outside).
void paint(QPainter& painter, const QRectF& rect, double fill, double phase, bool showText, const Colours& colours);

} // namespace LiquidJar

namespace FlowDots {

inline constexpr double kStandardWidth = 56.0;
inline constexpr int kDotCount = 4;

struct Dot {
    QPointF centre;
    double radius = 0;
    double opacity = 0;
};

// The four dots in drawing order. Intensity 0..1 makes them larger, faster
// and more opaque; above 1 counts as 1.
std::array<Dot, kDotCount> dots(double phase, double intensity, QSizeF size);

void paint(QPainter& painter, const QRectF& rect, double phase, double intensity, const QColor& accent);

} // namespace FlowDots

// A single liquid jar as a widget, 96 x 150 points plus room for its glow.
class LiquidJarWidget : public AnimatedWidget {
    Q_OBJECT
    Q_PROPERTY(double fill READ fill WRITE setFill)
    Q_PROPERTY(QColor tint READ tint WRITE setTint)
    Q_PROPERTY(bool showText READ showText WRITE setShowText)
public:
    explicit LiquidJarWidget(QWidget* parent = nullptr);

    double fill() const { return fill_; }
    QColor tint() const { return tint_; }
    bool showText() const { return showText_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void setFill(double fill);
    void setTint(const QColor& tint);
    void setShowText(bool showText);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double fill_ = 0;
    QColor tint_;
    bool showText_ = false;
};

// A strip of flow dots as a widget, 56 points wide.
class FlowDotsWidget : public AnimatedWidget {
    Q_OBJECT
    Q_PROPERTY(double intensity READ intensity WRITE setIntensity)
public:
    explicit FlowDotsWidget(QWidget* parent = nullptr);

    double intensity() const { return intensity_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void setIntensity(double intensity);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double intensity_ = 0;
};
