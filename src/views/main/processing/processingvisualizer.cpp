#include "processingvisualizer.h"

#include "activityspinner.h"
#include "localized.h"
#include "style.h"
#include "symbols.h"
#include "visualeffects.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace ProcessingVisualizer {

namespace {

constexpr double kStageWidth = 96;
constexpr double kStageHeight = 150;
constexpr double kStageSpacing = 8; // between a jar and its label
constexpr double kRowSpacing = 8; // between the five elements of the picture
constexpr double kChipSize = 30;
constexpr double kChipSpacing = 6; // between chips and between chip rows
constexpr double kChipIconSize = 19;
constexpr double kBusyIndicatorSize = 16;
constexpr double kBlockSpacing = 14; // between the chips and the badges
constexpr double kBlockMinimumWidth = 250;
constexpr double kBadgeWidth = 116;
constexpr double kBadgeSpacing = 12;
constexpr double kBadgePadding = 10;
constexpr double kBadgeLineSpacing = 3;
constexpr double kBadgeIconLine = 30;
constexpr double kBadgeIconSize = 26;

double limited(double value)
{
    if (!(value > 0.0))
        return 0.0; // also NaN
    return std::min(value, 1.0);
}

QList<int> rowLengths(int n)
{
    QList<int> rows;
    if (n <= 0)
        return rows;
    const int per = std::max((n + 1) / 2, 1);
    for (int left = n; left > 0; left -= per)
        rows.append(std::min(per, left));
    return rows;
}

QColor withOpacity(QColor colour, double opacity)
{
    colour.setAlphaF(float(std::clamp(opacity, 0.0, 1.0) * colour.alphaF()));
    return colour;
}

} // namespace

QColor loadColour(double load)
{
    return QColor::fromHsvF(float((1.0 - limited(load)) * 0.33), 0.85f, 0.95f, 1.0f);
}

double activity(const QList<double>& cores, double gpu)
{
    double busiest = 0.0;
    if (!cores.isEmpty())
        busiest = *std::max_element(cores.cbegin(), cores.cend());
    return std::max(busiest, gpu);
}

QList<QList<CoreChip>> coreRows(const QList<double>& usages)
{
    QList<QList<CoreChip>> rows;
    int index = 0;
    for (const int length : rowLengths(int(usages.size()))) {
        QList<CoreChip> row;
        for (int i = 0; i < length; ++i, ++index)
            row.append({index, usages.at(index)});
        rows.append(row);
    }
    return rows;
}

ChipLook chipLook(double load, double phase)
{
    const double u = limited(load);
    ChipLook look;
    look.colour = loadColour(u);
    look.iconOpacity = 0.35 + 0.65 * u;
    look.scale = 1.0 + 0.1 * u * std::sin(6.0 * u + 9.0 * phase);
    look.glowOpacity = 0.9 * u;
    look.glowRadius = 7.0 * u;
    look.backgroundOpacity = 0.14 * u;
    return look;
}

EngineBadge gpuBadge(double gpu, double phase)
{
    // On macOS the subtitle names the GPU interface, Metal; elsewhere, where
    // Metal does not exist, it names the platform.
#ifdef Q_OS_MACOS
    const QString subtitle = QStringLiteral("Metal");
#else
    const QString subtitle = QStringLiteral("Linux");
#endif
    return {QStringLiteral("GPU"), subtitle, Symbol::Cpu, gpu, phase, false};
}

EngineBadge neuralEngineBadge(bool aneActive, double phase)
{
    return {QStringLiteral("Neural Engine"),
            aneActive ? loc::tr("aktiv") : loc::tr("aus"),
            Symbol::Brain,
            aneActive ? 0.55 + 0.45 * std::sin(3.0 * phase) : 0.0,
            phase,
            !aneActive};
}

BadgeLook badgeLook(const EngineBadge& badge)
{
    BadgeLook look;
    look.a = badge.dim ? 0.0 : limited(badge.activity);
    look.secondaryColour = badge.dim;
    look.colour = loadColour(look.a);
    look.glowOpacity = look.a;
    look.glowRadius = 12.0 * look.a;
    look.iconScale = 1.0 + 0.06 * look.a * std::sin(6.0 * badge.phase);
    look.backgroundOpacity = (look.a + 0.3) * 0.1;
    look.outlineOpacity = 0.3 + 0.5 * look.a;
    return look;
}

Layout layout(int coreCount, const TextMetrics& metrics)
{
    Layout out;
    const QList<int> rows = rowLengths(coreCount);
    const int widest = rows.isEmpty() ? 0 : *std::max_element(rows.cbegin(), rows.cend());
    auto rowWidth = [](int chips) { return chips * kChipSize + (chips - 1) * kChipSpacing; };
    const double gridWidth = rows.isEmpty() ? kBusyIndicatorSize : rowWidth(widest);
    const double gridHeight = rows.isEmpty() ? kBusyIndicatorSize : rowWidth(int(rows.size()));
    const double badgeHeight
        = 2 * kBadgePadding + kBadgeIconLine + 2 * kBadgeLineSpacing + metrics.badgeTitle + metrics.badgeSubtitle;
    const double badgeRowWidth = 2 * kBadgeWidth + kBadgeSpacing;
    const double blockWidth = std::max({kBlockMinimumWidth, gridWidth, badgeRowWidth});
    const double blockHeight = gridHeight + kBlockSpacing + badgeHeight;
    const double stageTotal = kStageHeight + kStageSpacing + metrics.stageLabel;
    const double rowHeight = std::max(stageTotal, blockHeight);

    double x = 0;
    auto stage = [&](QRectF& jar, QRectF& label) {
        jar = QRectF(x, std::round((rowHeight - stageTotal) / 2), kStageWidth, kStageHeight);
        label
            = QRectF(x - kRowSpacing, jar.bottom() + kStageSpacing, kStageWidth + 2 * kRowSpacing, metrics.stageLabel);
        x += kStageWidth + kRowSpacing;
    };
    auto dots = [&](QRectF& strip) {
        strip = QRectF(x, 0, FlowDots::kStandardWidth, rowHeight);
        x += FlowDots::kStandardWidth + kRowSpacing;
    };

    stage(out.sourceJar, out.sourceLabel);
    dots(out.leftDots);

    // Whole points where it costs nothing, so that cached drawings land on pixels.
    out.engineBlock = QRectF(x, std::round((rowHeight - blockHeight) / 2), blockWidth, blockHeight);
    out.grid = QRectF(x + std::round((blockWidth - gridWidth) / 2), out.engineBlock.top(), gridWidth, gridHeight);
    for (int r = 0; r < rows.size(); ++r) {
        const double left = x + std::round((blockWidth - rowWidth(rows.at(r))) / 2);
        const double top = out.grid.top() + r * (kChipSize + kChipSpacing);
        for (int c = 0; c < rows.at(r); ++c)
            out.chips.append(QRectF(left + c * (kChipSize + kChipSpacing), top, kChipSize, kChipSize));
    }
    const double badgeLeft = x + std::round((blockWidth - badgeRowWidth) / 2);
    const double badgeTop = out.grid.bottom() + kBlockSpacing;
    out.gpuBadge = QRectF(badgeLeft, badgeTop, kBadgeWidth, badgeHeight);
    out.neuralEngineBadge = QRectF(badgeLeft + kBadgeWidth + kBadgeSpacing, badgeTop, kBadgeWidth, badgeHeight);
    x += blockWidth + kRowSpacing;

    dots(out.rightDots);
    stage(out.transcriptJar, out.transcriptLabel);
    out.size = QSizeF(x - kRowSpacing, rowHeight);
    return out;
}

double fitScale(QSizeF natural, QSizeF available)
{
    if (natural.isEmpty())
        return 1.0;
    const double width = std::min(available.width(), kMaximumWidth);
    const double height = std::min(available.height(), kMaximumHeight);
    return std::max(0.0, std::min({1.0, width / natural.width(), height / natural.height()}));
}

namespace {

// Loads are drawn in steps of 1/32, so that the pictures of chips and badges
// come from the cache; a difference of 1/32 in hue or glow does not show.
double drawnLoad(double load)
{
    return std::round(limited(load) * 32.0) / 32.0;
}

QString colourKey(const QColor& colour)
{
    return QString::number(colour.rgba(), 16);
}

// A line of text, rendered once and then copied.
void paintText(QPainter& painter, const QRectF& rect, int flags, const QString& text, const QFont& font,
               const QColor& colour)
{
    const QString key = QStringLiteral("text/%1/%2/%3/%4").arg(font.key(), colourKey(colour)).arg(flags).arg(text);
    PaintCache::paint(painter, key, rect, [&](QPainter& g) {
        g.setFont(font);
        g.setPen(colour);
        g.drawText(rect, flags, text);
    });
}

void paintStageLabel(QPainter& painter, const QRectF& rect, const QString& symbol, const QString& title,
                     const PictureStyle& style)
{
    const QString key
        = QStringLiteral("stage-label/%1/%2/%3/%4").arg(symbol, style.caption.key(), colourKey(style.secondary), title);
    PaintCache::paint(painter, key, rect, [&](QPainter& g) {
        const QFontMetricsF fm(style.caption);
        const double iconSize = std::round(fm.height() * 0.9);
        const double gap = 4;
        const QString text = fm.elidedText(title, Qt::ElideRight, rect.width() - iconSize - gap);
        const double width = iconSize + gap + fm.horizontalAdvance(text);
        const double left = rect.center().x() - width / 2;
        Symbols::paint(g, symbol, QRectF(left, rect.center().y() - iconSize / 2, iconSize, iconSize), style.secondary);
        g.setFont(style.caption);
        g.setPen(style.secondary);
        g.drawText(QRectF(left + iconSize + gap, rect.top(), width - iconSize - gap + 1, rect.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, text);
    });
}

// An icon with a glow behind it, scaled around its centre. Both are rendered
// together once per look and then copied.
void paintGlowingSymbol(QPainter& painter, const QString& symbol, const QRectF& box, const QColor& colour,
                        double opacity, double scale, double glowRadius, double glowOpacity)
{
    const double pad = 2.0 * glowRadius;
    const QString key = QStringLiteral("glowing-symbol/%1/%2/%3/%4/%5")
                            .arg(symbol, colourKey(colour))
                            .arg(opacity)
                            .arg(glowRadius)
                            .arg(glowOpacity);
    PaintCache::paint(
        painter, key, box.adjusted(-pad, -pad, pad, pad),
        [&](QPainter& g) {
            Glow::paint(g, QStringLiteral("symbol/") + symbol, box, glowRadius, colour, glowOpacity * opacity,
                        [&](QPainter& s) { Symbols::paint(s, symbol, box, Qt::black); });
            g.setOpacity(opacity);
            Symbols::paint(g, symbol, box, colour);
        },
        scale);
}

void paintChip(QPainter& painter, const QRectF& frame, double load, double phase)
{
    // The pulse follows the exact load and time; colour, opacity and glow the drawn load.
    const double scale = chipLook(load, phase).scale;
    const ChipLook look = chipLook(drawnLoad(load), phase);
    if (look.backgroundOpacity > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(look.colour, look.backgroundOpacity));
        painter.drawRoundedRect(frame, 6, 6);
    }
    const QRectF icon(frame.center().x() - kChipIconSize / 2, frame.center().y() - kChipIconSize / 2, kChipIconSize,
                      kChipIconSize);
    paintGlowingSymbol(painter, Symbol::Cpu, icon, look.colour, look.iconOpacity, scale, look.glowRadius,
                       look.glowOpacity);
}

void paintBadge(QPainter& painter, const QRectF& frame, const EngineBadge& badge, const PictureStyle& style)
{
    const double iconScale = badgeLook(badge).iconScale;
    EngineBadge drawn = badge;
    drawn.activity = drawnLoad(badge.activity);
    const BadgeLook look = badgeLook(drawn);
    const QColor colour = look.secondaryColour ? style.secondary : look.colour;

    const QString frameKey = QStringLiteral("badge-frame/%1/%2/%3")
                                 .arg(colourKey(colour))
                                 .arg(look.backgroundOpacity)
                                 .arg(look.outlineOpacity);
    PaintCache::paint(painter, frameKey, frame.adjusted(-1, -1, 1, 1), [&](QPainter& g) {
        g.setBrush(withOpacity(colour, look.backgroundOpacity));
        g.setPen(QPen(withOpacity(colour, look.outlineOpacity), 1.0));
        g.drawRoundedRect(frame, 12, 12);
    });

    double y = frame.top() + kBadgePadding;
    const QRectF icon(frame.center().x() - kBadgeIconSize / 2, y + (kBadgeIconLine - kBadgeIconSize) / 2,
                      kBadgeIconSize, kBadgeIconSize);
    paintGlowingSymbol(painter, badge.icon, icon, colour, 1.0, iconScale, look.glowRadius, look.glowOpacity);
    y += kBadgeIconLine + kBadgeLineSpacing;

    QFont title = style.caption;
    title.setBold(true);
    const QFontMetricsF titleMetrics(title);
    paintText(painter, QRectF(frame.left(), y, frame.width(), titleMetrics.height()), Qt::AlignCenter,
              titleMetrics.elidedText(badge.title, Qt::ElideRight, frame.width() - 8), title, style.primary);
    y += titleMetrics.height() + kBadgeLineSpacing;
    const QFontMetricsF small(style.caption2);
    paintText(painter, QRectF(frame.left(), y, frame.width(), small.height()), Qt::AlignCenter,
              small.elidedText(badge.subtitle, Qt::ElideRight, frame.width() - 8), style.caption2, style.secondary);
}

} // namespace

void paint(QPainter& painter, const Layout& layout, const Inputs& inputs, const PictureStyle& style)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    LiquidJar::paint(painter, layout.sourceJar, 1.0 - inputs.progress, inputs.phase, false,
                     {style.blue, style.primary});
    paintStageLabel(painter, layout.sourceLabel, Symbol::Waveform, loc::tr("Quelle"), style);

    FlowDots::paint(painter, layout.leftDots, inputs.phase, activity(inputs.cores, inputs.gpu), style.accent);

    if (inputs.cores.isEmpty() || layout.chips.size() != inputs.cores.size()) {
        ActivitySpinner::paint(painter, layout.grid, inputs.phase, style.secondary);
    } else {
        for (int i = 0; i < inputs.cores.size(); ++i)
            paintChip(painter, layout.chips.at(i), inputs.cores.at(i), inputs.phase);
    }
    paintBadge(painter, layout.gpuBadge, gpuBadge(inputs.gpu, inputs.phase), style);
    paintBadge(painter, layout.neuralEngineBadge, neuralEngineBadge(inputs.aneActive, inputs.phase), style);

    FlowDots::paint(painter, layout.rightDots, inputs.phase, inputs.progress, style.accent);

    LiquidJar::paint(painter, layout.transcriptJar, inputs.progress, inputs.phase, true, {style.green, style.primary});
    paintStageLabel(painter, layout.transcriptLabel, Symbol::DocText, loc::tr("Transkript"), style);
    painter.restore();
}

} // namespace ProcessingVisualizer

namespace {

// Room around the picture for the glows of the jars.
constexpr int kPictureMargin = 12;

} // namespace

ProcessingVisualizerWidget::ProcessingVisualizerWidget(QWidget* parent)
    : AnimatedWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    retranslate();
}

ProcessingVisualizer::Inputs ProcessingVisualizerWidget::inputs() const
{
    ProcessingVisualizer::Inputs inputs = inputs_;
    inputs.phase = phase();
    return inputs;
}

ProcessingVisualizer::Layout ProcessingVisualizerWidget::currentLayout() const
{
    return ProcessingVisualizer::layout(int(inputs_.cores.size()), textMetrics());
}

QSize ProcessingVisualizerWidget::sizeHint() const
{
    const QSizeF natural = currentLayout().size + QSizeF(2 * kPictureMargin, 2 * kPictureMargin);
    const double scale = ProcessingVisualizer::fitScale(natural, natural);
    return (natural * scale).toSize();
}

QSize ProcessingVisualizerWidget::minimumSizeHint() const
{
    return sizeHint() / 2;
}

void ProcessingVisualizerWidget::setProgress(double progress)
{
    inputs_.progress = progress;
    update();
}

void ProcessingVisualizerWidget::setCores(const QList<double>& cores)
{
    const bool countChanged = cores.size() != inputs_.cores.size();
    inputs_.cores = cores;
    if (countChanged)
        updateGeometry();
    update();
}

void ProcessingVisualizerWidget::setGpu(double gpu)
{
    inputs_.gpu = gpu;
    update();
}

void ProcessingVisualizerWidget::setAneActive(bool active)
{
    inputs_.aneActive = active;
    update();
}

QTransform ProcessingVisualizerWidget::pictureTransform() const
{
    const QSizeF natural = currentLayout().size + QSizeF(2 * kPictureMargin, 2 * kPictureMargin);
    const double scale = ProcessingVisualizer::fitScale(natural, size());
    const QSizeF shown = natural * scale;
    QTransform t;
    // Whole pixels, so that cached drawings are copied without resampling.
    t.translate(std::round((width() - shown.width()) / 2), std::round((height() - shown.height()) / 2));
    t.scale(scale, scale);
    t.translate(kPictureMargin, kPictureMargin);
    return t;
}

void ProcessingVisualizerWidget::paintEvent(QPaintEvent*)
{
    const QTransform transform = pictureTransform();
    if (transform.m11() <= 0)
        return;
    QPainter painter(this);
    painter.setTransform(transform);
    ProcessingVisualizer::paint(painter, currentLayout(), inputs(), pictureStyle());
}

void ProcessingVisualizerWidget::changeEvent(QEvent* event)
{
    AnimatedWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::LanguageChange:
        retranslate();
        update();
        break;
    case QEvent::FontChange:
        updateGeometry();
        update();
        break;
    default:
        break;
    }
}

ProcessingVisualizer::PictureStyle ProcessingVisualizerWidget::pictureStyle() const
{
    ProcessingVisualizer::PictureStyle s;
    const QPalette pal = palette();
    s.primary = Style::colour(Style::Tone::Primary, pal);
    s.secondary = Style::colour(Style::Tone::Secondary, pal);
    s.accent = Style::colour(Style::Tone::Accent, pal);
    // The jars' liquids are the picture's own saturated colours, not text tones.
    s.blue = QColor(10, 132, 255);
    s.green = QColor(48, 209, 88);
    s.caption = Style::font(Style::TextRole::Caption);
    s.caption2 = Style::font(Style::TextRole::Caption2);
    return s;
}

ProcessingVisualizer::TextMetrics ProcessingVisualizerWidget::textMetrics() const
{
    const ProcessingVisualizer::PictureStyle s = pictureStyle();
    QFont bold = s.caption;
    bold.setBold(true);
    return {std::ceil(QFontMetricsF(s.caption).height()), std::ceil(QFontMetricsF(bold).height()),
            std::ceil(QFontMetricsF(s.caption2).height())};
}

void ProcessingVisualizerWidget::retranslate()
{
    setAccessibleName(loc::tr("Verarbeitung"));
}
