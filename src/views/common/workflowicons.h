#pragma once
// The small line icons of the workflow views (setup card, processing screen,
// settings, first-run wizard, model rows), drawn with QPainter so that they
// look the same on every system whatever icon theme is installed. Each is
// drawn on a 24 x 24 grid and scaled to the size asked for. GUI thread only.

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace WorkflowIcons {

enum class Icon {
    WaveformCircleFill,
    MicCircleFill,
    PersonsWave,
    Cpu,
    Globe,
    Number,
    ExclamationCircle,
    PlayFill,
    RecordCircle,
    XmarkCircle,
    CheckmarkSeal,
    Circle,
    LargeCircleFillCircle,
    Trash,
    MicFill,
    WandAndStars,
    CheckmarkCircleFill,
    ArrowDownCircle,
};

// The icon in `colour`, `size` logical pixels square, for a screen of the
// given device pixel ratio.
QPixmap pixmap(Icon icon, int size, const QColor& colour, qreal devicePixelRatio = 1.0);

// The icon for buttons, with a normal and a disabled (dimmed) form.
QIcon icon(Icon icon, const QColor& colour, int size = 16, qreal devicePixelRatio = 1.0);

} // namespace WorkflowIcons
