#include "menubutton.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMenu>

namespace {

class MenuButtonAccessible final : public QAccessibleWidget {
public:
    explicit MenuButtonAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::ButtonMenu)
    {
    }

    int childCount() const override { return QAccessibleWidget::childCount() + (menu() ? 1 : 0); }

    QAccessibleInterface* child(int index) const override
    {
        const int own = QAccessibleWidget::childCount();
        if (index < own)
            return QAccessibleWidget::child(index);
        if (index == own && menu())
            return QAccessible::queryAccessibleInterface(menu());
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (child && menu() && child->object() == menu())
            return QAccessibleWidget::childCount();
        return QAccessibleWidget::indexOfChild(child);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return button()->text().remove(u'&');
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.hasPopup = true;
        s.expandable = true;
        s.expanded = menu() && menu()->isVisible();
        s.collapsed = !s.expanded;
        s.pressed = button()->isDown();
        return s;
    }

    QStringList actionNames() const override
    {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override
    {
        // Pressing a menu button opens its menu.
        if (name == showMenuAction() || name == pressAction()) {
            if (button()->isEnabled())
                button()->showMenu();
            return;
        }
        QAccessibleWidget::doAction(name);
    }

private:
    QPushButton* button() const { return static_cast<QPushButton*>(widget()); }
    QMenu* menu() const { return button()->menu(); }
};

QAccessibleInterface* menuButtonInterface(const QString& className, QObject* object)
{
    if (className == QLatin1String(MenuButton::staticMetaObject.className()) && object && object->isWidgetType())
        return new MenuButtonAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

MenuButton::MenuButton(QWidget* parent)
    : QPushButton(parent)
{
    // Before the first interface of a menu button is asked for.
    static const bool installed = [] {
        QAccessible::installFactory(menuButtonInterface);
        return true;
    }();
    Q_UNUSED(installed);
}
