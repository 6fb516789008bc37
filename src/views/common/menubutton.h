#pragma once
// A push button that opens a menu, with the menu reachable by screen readers.
// A popup menu is a window of its own that the accessible tree leaves out (it
// is no child of the application's windows), so the button reports its menu
// as its accessible child, along with the "show menu" action. GUI thread.

#include <QPushButton>

class MenuButton final : public QPushButton {
    Q_OBJECT
public:
    explicit MenuButton(QWidget* parent = nullptr);
};
