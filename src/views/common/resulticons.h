#pragma once
// The small line symbols of the result view's buttons, menus, chips and
// correction sheet, drawn with QPainter on a 24 x 24 grid so that they look
// the same whatever icon theme the desktop has. GUI thread only.

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace ResultIcons {

enum class Symbol {
    DocOnDoc,           // copy
    Checkmark,          // copied; an existing AI level
    SquareAndArrowUp,   // export
    ArrowClockwise,     // transcribe again
    PencilAndOutline,   // correct
    XmarkCircleFill,    // remove a rule
    ArrowForward,       // "becomes" in a rule chip
    TextMagnifyingGlass, // the match count of the correction sheet
    DocText,            // plain-text export
    DocRichtext,        // PDF export
    Doc,                // Word export
    CaptionsBubble,     // subtitle export
    Folder,             // show the bundle folder
};

// The symbol in one colour, `size` logical pixels square, for a screen of the
// given device pixel ratio.
QPixmap pixmap(Symbol symbol, int size, const QColor& colour, qreal devicePixelRatio = 1.0);

// The symbol for a button or menu entry: drawn in `colour`, with a dimmed
// form for the disabled state, at 1x and 2x.
QIcon icon(Symbol symbol, const QColor& colour, int size = 16);

} // namespace ResultIcons
