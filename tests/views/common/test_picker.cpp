// The picker is announced by its label with the entry as its value, and
// otherwise acts as a combo box for assistive technology: its list is its
// child and its actions open and close the list.
#include "picker.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QTest>

namespace {

QAccessibleInterface* accessibleOf(QWidget* widget)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    EXPECT_NE(iface, nullptr);
    return iface;
}

} // namespace

TEST(Picker, NamedByItsLabelWithTheEntryAsValue)
{
    Picker picker;
    picker.addItems({QStringLiteral("Deutsch"), QStringLiteral("Englisch")});
    QAccessibleInterface* iface = accessibleOf(&picker);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::ComboBox);

    // Without a label the entry is all there is to read.
    EXPECT_EQ(iface->text(QAccessible::Name).toStdString(), "Deutsch");

    picker.setAccessibleName(QStringLiteral("Sprache"));
    picker.setCurrentIndex(1);
    EXPECT_EQ(iface->text(QAccessible::Name).toStdString(), "Sprache");
    EXPECT_EQ(iface->text(QAccessible::Value).toStdString(), "Englisch");
}

TEST(Picker, ItsListIsItsChildAndItsActionsOpenAndCloseIt)
{
    Picker picker;
    picker.addItems({QStringLiteral("2"), QStringLiteral("3")});
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    QAccessibleInterface* iface = accessibleOf(&picker);
    ASSERT_NE(iface, nullptr);

    ASSERT_EQ(iface->childCount(), 1);
    QAccessibleInterface* list = iface->child(0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->object(), picker.view());
    EXPECT_EQ(iface->indexOfChild(list), 0);

    QAccessibleActionInterface* actions = iface->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
    actions->doAction(QAccessibleActionInterface::showMenuAction());
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker.view()->isVisible(); }, 5000));
    actions->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !picker.view()->isVisible(); }, 5000));
}
