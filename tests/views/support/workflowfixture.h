#pragma once
// Shared pieces of the workflow view suites: an application model on private
// services (its settings file holds the model repository base too), and
// helpers that find controls and drive them the way a user does.

#include "appharness.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

class WorkflowTest : public ::testing::Test {
protected:
    template <typename T> static T* child(const QWidget* root, const QString& objectName)
    {
        T* found = root->findChild<T*>(objectName);
        EXPECT_NE(found, nullptr) << "no child " << objectName.toStdString();
        return found;
    }

    // The control of that accessible name (exactly one), else null.
    template <typename T> static T* named(const QWidget* root, const QString& accessibleName)
    {
        T* result = nullptr;
        for (T* candidate : root->findChildren<T*>()) {
            if (candidate->accessibleName() != accessibleName)
                continue;
            EXPECT_EQ(result, nullptr) << "two controls named " << accessibleName.toStdString();
            result = candidate;
        }
        return result;
    }

    // Chooses the entry whose data is `value` with the keyboard, as a user
    // would (the picker reports the choice as activated).
    static void choose(QComboBox* picker, const QVariant& value)
    {
        ASSERT_NE(picker, nullptr);
        const int target = picker->findData(value);
        ASSERT_GE(target, 0) << "no entry " << value.toString().toStdString();
        picker->setFocus();
        QTest::keyClick(picker, Qt::Key_Home);
        for (int i = 0; i < target; ++i)
            QTest::keyClick(picker, Qt::Key_Down);
        ASSERT_EQ(picker->currentIndex(), target);
    }

    static void click(QAbstractButton* button)
    {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible()) << button->objectName().toStdString() << " is hidden";
        QTest::mouseClick(button, Qt::LeftButton);
    }

    static void type(QLineEdit* entry, const QString& text)
    {
        ASSERT_NE(entry, nullptr);
        entry->setFocus();
        QTest::keyClicks(entry, text);
    }

    // What assistive technology reads for the widget (its name, or its value).
    static QString announced(QWidget* widget, QAccessible::Text text = QAccessible::Name)
    {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
        EXPECT_NE(iface, nullptr);
        return iface ? iface->text(text) : QString();
    }

    // Every control under `root` that is on screen carries an accessible name.
    static void expectNamedControls(const QWidget* root)
    {
        for (const QWidget* w : root->findChildren<QWidget*>()) {
            const bool control = qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w)
                || qobject_cast<const QLineEdit*>(w);
            if (control && w->isVisibleTo(root) && !qobject_cast<const QComboBox*>(w->parentWidget())) {
                EXPECT_FALSE(w->accessibleName().isEmpty())
                    << w->metaObject()->className() << " " << w->objectName().toStdString() << " has no name";
            }
        }
    }

    // Runs the event loop until `done` holds (QTRY_* report outside GoogleTest).
    template <typename Predicate> [[nodiscard]] static bool waitUntil(Predicate done, int timeoutMs = 20000)
    {
        return QTest::qWaitFor(done, timeoutMs);
    }

    QVariant setting(const char* key) { return harness.settings().value(QString::fromLatin1(key)); }

    AppHarness harness;
};
