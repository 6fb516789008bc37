#pragma once
// The one icon set of every view: small line drawings on a 24 x 24 grid,
// bundled as SVG files in the ":/icons" resource and drawn in the colour asked
// for. An icon follows the widget text's colour of the palette (greyed when
// the widget is disabled), or stays in one tone (dimmed when disabled); the
// toolbar may take the desktop theme's icon where the freedesktop icon naming
// has one. GUI thread only.

#include <QColor>
#include <QIcon>
#include <QLatin1String>
#include <QPixmap>
#include <QRectF>
#include <QSize>
#include <QString>

class QPainter;

// The names of the bundled symbols; each is the file ":/icons/<name>.svg".
namespace Symbol {
inline constexpr QLatin1String ArrowClockwise{"arrow.clockwise"};
inline constexpr QLatin1String ArrowDownCircle{"arrow.down.circle"};
inline constexpr QLatin1String ArrowForward{"arrow.forward"};
inline constexpr QLatin1String Brain{"brain"};
inline constexpr QLatin1String CaptionsBubble{"captions.bubble"};
inline constexpr QLatin1String Checkmark{"checkmark"};
inline constexpr QLatin1String CheckmarkCircleFill{"checkmark.circle.fill"};
inline constexpr QLatin1String CheckmarkSeal{"checkmark.seal"};
inline constexpr QLatin1String Circle{"circle"};
inline constexpr QLatin1String Cpu{"cpu"};
inline constexpr QLatin1String Doc{"doc"};
inline constexpr QLatin1String DocOnDoc{"doc.on.doc"};
inline constexpr QLatin1String DocRichtext{"doc.richtext"};
inline constexpr QLatin1String DocText{"doc.text"};
inline constexpr QLatin1String ExclamationmarkCircle{"exclamationmark.circle"};
inline constexpr QLatin1String ExclamationmarkTriangle{"exclamationmark.triangle"};
inline constexpr QLatin1String Folder{"folder"};
inline constexpr QLatin1String Gearshape{"gearshape"};
inline constexpr QLatin1String Globe{"globe"};
inline constexpr QLatin1String InfoCircle{"info.circle"};
inline constexpr QLatin1String LargecircleFillCircle{"largecircle.fill.circle"};
inline constexpr QLatin1String Lightbulb{"lightbulb"};
inline constexpr QLatin1String Link{"link"};
inline constexpr QLatin1String LockShield{"lock.shield"};
inline constexpr QLatin1String Mic{"mic"};
inline constexpr QLatin1String MicCircle{"mic.circle"};
inline constexpr QLatin1String MicCircleFill{"mic.circle.fill"};
inline constexpr QLatin1String MicFill{"mic.fill"};
inline constexpr QLatin1String MicSlash{"mic.slash"};
inline constexpr QLatin1String Number{"number"};
inline constexpr QLatin1String PauseCircleFill{"pause.circle.fill"};
inline constexpr QLatin1String PencilAndOutline{"pencil.and.outline"};
inline constexpr QLatin1String Person2Wave2{"person.2.wave.2"};
inline constexpr QLatin1String PlayCircle{"play.circle"};
inline constexpr QLatin1String PlayCircleFill{"play.circle.fill"};
inline constexpr QLatin1String PlayFill{"play.fill"};
inline constexpr QLatin1String PlayRectangle{"play.rectangle"};
inline constexpr QLatin1String QuestionmarkCircle{"questionmark.circle"};
inline constexpr QLatin1String RecordCircle{"record.circle"};
inline constexpr QLatin1String Shippingbox{"shippingbox"};
inline constexpr QLatin1String Sparkles{"sparkles"};
inline constexpr QLatin1String SquareAndArrowUp{"square.and.arrow.up"};
inline constexpr QLatin1String SquareAndPencil{"square.and.pencil"};
inline constexpr QLatin1String StopCircleFill{"stop.circle.fill"};
inline constexpr QLatin1String TextMagnifyingglass{"text.magnifyingglass"};
inline constexpr QLatin1String Trash{"trash"};
inline constexpr QLatin1String WandAndStars{"wand.and.stars"};
inline constexpr QLatin1String Waveform{"waveform"};
inline constexpr QLatin1String WaveformCircleFill{"waveform.circle.fill"};
inline constexpr QLatin1String XmarkCircle{"xmark.circle"};
inline constexpr QLatin1String XmarkCircleFill{"xmark.circle.fill"};
} // namespace Symbol

namespace Symbols {

// The symbol by its name: the theme's icon when the desktop theme has one
// under the freedesktop name of that symbol, else the bundled drawing. An
// unknown name gives a null icon.
QIcon icon(const QString& name);

// The bundled drawing alone, whatever the theme offers, in the palette's text
// colour (greyed when disabled).
QIcon bundledIcon(const QString& name);

// The bundled drawing in one colour at every size, at 40 % of that colour's
// opacity when disabled.
QIcon tintedIcon(const QString& name, const QColor& colour);

// The bundled drawing in one colour, at `size` logical pixels for a screen of
// the given device pixel ratio.
QPixmap pixmap(const QString& name, QSize size, const QColor& colour, qreal devicePixelRatio = 1.0);

// Draws the bundled drawing into `box` (square) of the painter in one colour.
void paint(QPainter& painter, const QString& name, const QRectF& box, const QColor& colour);

// The freedesktop icon name for a symbol, or an empty string.
QString themeName(const QString& name);

} // namespace Symbols
