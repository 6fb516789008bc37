#pragma once
// The animated picture of a running transcription. From left to right: the
// source as a blue jar that drains as recognition proceeds, a stream of dots,
// the engine block (one chip per logical processor coloured by its load, a
// GPU badge and a Neural Engine badge), a second stream of dots and the
// transcript as a green jar that fills up. GUI thread only.
//
// Everything is a pure function of five inputs and the animation time: the
// ProcessingVisualizer namespace holds the colours, rows, per-element looks
// and the layout; ProcessingVisualizerWidget paints them every frame.

#include "animatedwidget.h"
#include "liquidjars.h"
#include "symbols.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <QWidget>

class QPainter;

namespace ProcessingVisualizer {

struct Inputs {
    double progress = 0; // recognition progress 0..1
    QList<double> cores; // load 0..1 of each logical processor; empty before the first sample
    double gpu = 0; // GPU load 0..1
    bool aneActive = false; // a Neural Engine encoder is installed for the selected model
    double phase = 0; // animation time in seconds
};

// Hue (1 - load) x 0.33 (green at idle, red at full load), saturation 0.85,
// brightness 0.95; the load is limited to 0..1.
QColor loadColour(double load);

// The larger of the busiest processor (0 without processors) and the GPU.
double activity(const QList<double>& cores, double gpu);

struct CoreChip {
    int index = 0; // position in the processor list
    double load = 0;
};
// Processors cut in order into rows of max(ceil(n / 2), 1); the last row holds the rest.
QList<QList<CoreChip>> coreRows(const QList<double>& usages);

// How one processor chip is drawn for load u (limited to 0..1).
struct ChipLook {
    QColor colour;
    double iconOpacity = 0; // 0.35 + 0.65 u
    double scale = 1; // 1 + 0.1 u sin(6 u + 9 phase)
    double glowOpacity = 0; // 0.9 u
    double glowRadius = 0; // 7 u
    double backgroundOpacity = 0; // 0.14 u
};
ChipLook chipLook(double load, double phase);

struct EngineBadge {
    QString title; // shown as is
    QString subtitle; // shown as is (already localized where wanted)
    QString icon = Symbol::Cpu; // a bundled symbol's name
    double activity = 0;
    double phase = 0;
    bool dim = false; // the engine is inactive
};
EngineBadge gpuBadge(double gpu, double phase);
// Pulses 0.55 + 0.45 sin(3 phase) while active; dim and idle otherwise.
EngineBadge neuralEngineBadge(bool aneActive, double phase);

struct BadgeLook {
    double a = 0; // 0 when dim, else the activity limited to 0..1
    bool secondaryColour = false; // drawn in the secondary colour (dim) instead of colour
    QColor colour; // the load colour of a (when not dim)
    double glowOpacity = 0; // a
    double glowRadius = 0; // 12 a
    double iconScale = 1; // 1 + 0.06 a sin(6 phase)
    double backgroundOpacity = 0; // (a + 0.3) x 0.1
    double outlineOpacity = 0; // 0.3 + 0.5 a
};
BadgeLook badgeLook(const EngineBadge& badge);

// Heights of the text lines, from the fonts the widget uses.
struct TextMetrics {
    double stageLabel = 14;
    double badgeTitle = 14;
    double badgeSubtitle = 12;
};

// Where everything goes, in points, with the picture's top-left corner at 0,0.
struct Layout {
    QSizeF size;
    QRectF sourceJar, sourceLabel;
    QRectF leftDots;
    QRectF engineBlock;
    QRectF grid; // the chips, or the small busy indicator without processors
    QList<QRectF> chips; // one 30 x 30 frame per processor, in processor order
    QRectF gpuBadge, neuralEngineBadge;
    QRectF rightDots;
    QRectF transcriptJar, transcriptLabel;
};

inline constexpr double kMaximumWidth = 660;
inline constexpr double kMaximumHeight = 300;

Layout layout(int coreCount, const TextMetrics& metrics);

// The uniform scale (at most 1) at which a picture of `natural` size fits
// into `available` and into the maximum of 660 x 300.
double fitScale(QSizeF natural, QSizeF available);

// The colours and fonts the picture takes from its widget.
struct PictureStyle {
    QColor primary; // text and the jars' rims
    QColor secondary; // labels, subtitles, dim badges
    QColor accent; // flow dots
    QColor blue; // source jar
    QColor green; // transcript jar
    QFont caption;
    QFont caption2;
};

// Paints the whole picture laid out by `layout` at the painter's origin.
void paint(QPainter& painter, const Layout& layout, const Inputs& inputs, const PictureStyle& style);

} // namespace ProcessingVisualizer

// The picture as a widget. It never grows beyond 660 x 300 points and scales
// down uniformly when its room is smaller than the picture. While animated and
// visible a FrameClock sets the phase about thirty times a second.
class ProcessingVisualizerWidget : public AnimatedWidget {
    Q_OBJECT
    Q_PROPERTY(double progress READ progress WRITE setProgress)
    Q_PROPERTY(QList<double> cores READ cores WRITE setCores)
    Q_PROPERTY(double gpu READ gpu WRITE setGpu)
    Q_PROPERTY(bool aneActive READ aneActive WRITE setAneActive)
public:
    explicit ProcessingVisualizerWidget(QWidget* parent = nullptr);

    double progress() const { return inputs_.progress; }
    QList<double> cores() const { return inputs_.cores; }
    double gpu() const { return inputs_.gpu; }
    bool aneActive() const { return inputs_.aneActive; }
    // What the picture is drawn from, the current phase included.
    ProcessingVisualizer::Inputs inputs() const;

    // The layout for the current processor count and fonts, unscaled.
    ProcessingVisualizer::Layout currentLayout() const;
    // Maps the layout's points to widget coordinates at the current size.
    QTransform pictureTransform() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void setProgress(double progress);
    void setCores(const QList<double>& cores);
    // GPU load 0..1 (the load monitor's percentage divided by 100).
    void setGpu(double gpu);
    void setAneActive(bool active);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    ProcessingVisualizer::PictureStyle pictureStyle() const;
    ProcessingVisualizer::TextMetrics textMetrics() const;
    void retranslate();

    ProcessingVisualizer::Inputs inputs_; // its phase is unused: the base keeps it
};
