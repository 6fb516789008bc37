#pragma once
// The few looks the result view, its chips and its correction sheet share:
// the secondary text colour, the attention orange, the correction green and
// the font steps for headlines, captions and titles, all derived from the
// widget's palette and font so that they follow the desktop. Also the one way
// these views give a tool tip that quotes outside text. GUI thread only.

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

class QWidget;

namespace ResultStyle {

// Text that steps back: the window text at 60 % opacity.
QColor secondary(const QPalette& palette);
// A match count of 0 in the correction sheet.
QColor attention();
// The correction rules (chips, marks in the text).
QColor correctionGreen();
// Lines that separate the view's sections.
QColor divider(const QPalette& palette);

QFont headline(const QFont& base);  // semibold at the base size
QFont caption(const QFont& base);   // 85 % of the base size
QFont caption2(const QFont& base);  // 75 % of the base size
QFont title2(const QFont& base);    // bold, 130 % of the base size

// Gives a label (or any widget) the secondary text colour.
void makeSecondary(QWidget* widget);

// A tool tip that shows the text exactly as it is, also when it looks like
// markup.
QString plainToolTip(const QString& text);

} // namespace ResultStyle
