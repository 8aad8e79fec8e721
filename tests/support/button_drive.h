#pragma once

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QStringList>
#include <QTest>

// The ways a user reaches a checkable button: the mouse, the keyboard, and a screen reader's
// toggle action (AT-SPI "Toggle"), which flips the checked state without any click. Tests
// drive one control each way from a data table and expect the same result.
namespace ButtonDrive {

inline QStringList ways()
{
    return {QStringLiteral("click"), QStringLiteral("space key"), QStringLiteral("toggle action")};
}

// The ways to a push button that is not checkable: a screen reader presses it (AT-SPI
// "Press") instead of toggling it.
inline QStringList pressWays()
{
    return {QStringLiteral("click"), QStringLiteral("space key"), QStringLiteral("press action")};
}

// False when the button does not offer the way (a toggle action on a button that is not
// checkable, or one that is disabled; a press action it does not list). Any control with a
// button's role will do, painted ones included.
inline bool drive(QWidget *button, const QString &way)
{
    if (way == QLatin1String("click")) {
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
        return true;
    }
    if (way == QLatin1String("space key")) {
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Space);
        return true;
    }
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
    QAccessibleActionInterface *actions = accessible ? accessible->actionInterface() : nullptr;
    if (!actions)
        return false;
    const QString action = way == QLatin1String("press action")
                               ? QAccessibleActionInterface::pressAction()
                               : QAccessibleActionInterface::toggleAction();
    if (!actions->actionNames().contains(action))
        return false;
    actions->doAction(action);
    return true;
}

} // namespace ButtonDrive
