#pragma once
// The look shared by the main window's alerts and confirmations: the bundled
// attention symbol in place of the style's warning icon, and a width that
// keeps short messages on few lines. GUI thread only.

class QMessageBox;

namespace AlertStyle {

void apply(QMessageBox* box);

} // namespace AlertStyle
