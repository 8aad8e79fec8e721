#include "platform/controls/keyboard_dismiss_boundary.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>

KeyboardDismissBoundary::KeyboardDismissBoundary(QWidget *child, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setChild(child);
    // Presses go to the widget under the pointer, never through its parents first, so only
    // an application filter sees every press below the boundary.
    qApp->installEventFilter(this);
}

KeyboardDismissBoundary::~KeyboardDismissBoundary()
{
    qApp->removeEventFilter(this);
}

void KeyboardDismissBoundary::setChild(QWidget *child)
{
    if (child == m_child)
        return;
    delete m_child;
    m_child = child;
    if (child)
        layout()->addWidget(child);
}

bool KeyboardDismissBoundary::isEditableText(const QWidget *widget)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(widget))
        return !line->isReadOnly();
    if (const auto *text = qobject_cast<const QTextEdit *>(widget))
        return !text->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(widget))
        return !spin->isReadOnly();
    if (const auto *combo = qobject_cast<const QComboBox *>(widget))
        return combo->isEditable();
    return false;
}

bool KeyboardDismissBoundary::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType())
        return false;
    auto *receiver = static_cast<QWidget *>(watched);
    QWidget *focused = QApplication::focusWidget();
    if (!focused || !isAncestorOf(receiver) || !isAncestorOf(focused))
        return false;
    // A press the widget under the pointer ignored comes here again through its parents:
    // judge it by that widget. A press inside the field (its viewport, its scroll bars)
    // keeps editing.
    const auto *mouse = static_cast<QMouseEvent *>(event);
    QWidget *under = receiver->childAt(mouse->position().toPoint());
    if (!under)
        under = receiver;
    if (focused == under || focused->isAncestorOf(under))
        return false;
    if (!isEditableText(focused))
        return false;
    focused->clearFocus();
    return false;
}
