#pragma once
// What the help and About windows are for screen readers and the keyboard:
// each is a top-level window whose accessible role is that of a window (the
// help) or a dialog (About) and whose accessible name is its title, and that
// Escape and the platform's close keys (Ctrl+W) close; section titles and
// subheadings are headings. Qt 6.4 has no heading level in its accessibility
// interface, so a heading carries the role only. GUI thread only.

#include <QAccessible>
#include <QLabel>

class QWidget;

// A label that screen readers find as a heading, named by its text.
class HelpHeading : public QLabel {
    Q_OBJECT
public:
    explicit HelpHeading(QWidget* parent = nullptr);
};

namespace HelpAccessibility {

// Makes window a top-level window with this accessible role (Window or
// Dialog), named by its title, closed by Escape and Ctrl+W.
void makeWindow(QWidget* window, QAccessible::Role role);

} // namespace HelpAccessibility
