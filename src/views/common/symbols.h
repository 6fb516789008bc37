#pragma once
// The symbols the main window's buttons and labels show: small line drawings
// bundled as SVG files in the ":/icons" resource, drawn in the colour of the
// widget's text (and greyed when the widget is disabled), or the desktop
// theme's icon where the freedesktop icon naming has one. GUI thread only.

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace Symbols {

// The symbol by its name ("trash", "folder", "waveform" ...): the theme's icon
// when the desktop theme has one under the freedesktop name of that symbol,
// else the bundled drawing. An unknown name gives a null icon.
QIcon icon(const QString& name);

// The bundled drawing alone, whatever the theme offers.
QIcon bundledIcon(const QString& name);

// The bundled drawing in one colour, at `size` logical pixels for a screen of
// the given device pixel ratio.
QPixmap pixmap(const QString& name, QSize size, const QColor& color, qreal devicePixelRatio = 1.0);

// The freedesktop icon name for a symbol, or an empty string.
QString themeName(const QString& name);

} // namespace Symbols
