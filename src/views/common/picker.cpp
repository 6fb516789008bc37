#include "picker.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QLineEdit>

namespace {

// The picker as a combo box: its popup list (and line edit, when editable) as
// children, the entry as value, opening and closing the popup as its actions.
class PickerAccessible : public QAccessibleWidget {
public:
    explicit PickerAccessible(Picker* picker)
        : QAccessibleWidget(picker, QAccessible::ComboBox)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return shownEntry();
        const QString own = QAccessibleWidget::text(t);
        return t == QAccessible::Name && own.isEmpty() ? shownEntry() : own;
    }

    int childCount() const override { return picker()->isEditable() ? 2 : 1; }

    QAccessibleInterface* child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(picker()->view());
        if (index == 1 && picker()->isEditable())
            return QAccessible::queryAccessibleInterface(picker()->lineEdit());
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        if (child->object() == picker()->view())
            return 0;
        if (picker()->isEditable() && child->object() == picker()->lineEdit())
            return 1;
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        if (!picker()->isEditable())
            return nullptr;
        const QPoint local = picker()->lineEdit()->mapFromGlobal(QPoint(x, y));
        return picker()->lineEdit()->rect().contains(local) ? child(1) : nullptr;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }

    void doAction(const QString& actionName) override
    {
        if (actionName != showMenuAction() && actionName != pressAction())
            return;
        if (picker()->view()->isVisible())
            picker()->hidePopup();
        else
            picker()->showPopup();
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QComboBox* picker() const { return static_cast<QComboBox*>(widget()); }

    QString shownEntry() const
    {
        return picker()->isEditable() ? picker()->lineEdit()->text() : picker()->currentText();
    }
};

// Qt asks every factory by class name, walking up from the object's own
// class; Qt's widget factory knows only "QComboBox", so "Picker" comes here.
QAccessibleInterface* pickerAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1StringView(Picker::staticMetaObject.className()))
        if (auto* picker = qobject_cast<Picker*>(object))
            return new PickerAccessible(picker);
    return nullptr;
}

} // namespace

Picker::Picker(QWidget* parent)
    : QComboBox(parent)
{
    QAccessible::installFactory(pickerAccessible); // once: Qt ignores a factory it has
}
