/*
 * Wraps a child widget and runs one callback for two key bindings. The shortcuts work only while
 * the keyboard focus is inside the wrapper, so showEvent() brings the focus there the first time
 * the widget is shown.
 */
#include "features/studio/desktop/studio_desktop_save_shortcut.h"

#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

StudioDesktopSaveShortcut::StudioDesktopSaveShortcut(std::function<void()> onSave,
                                                     QWidget *child,
                                                     QWidget *parent)
    : QWidget(parent), m_onSave(std::move(onSave)), m_child(child)
{
    setObjectName(u"studio-save-shortcut"_s);
    setFocusPolicy(Qt::StrongFocus);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(child);
    // A key sequence matches its modifiers exactly, so Control+Shift+S stays free.
    const auto bind = [this](QKeyCombination keys) {
        auto *shortcut = new QShortcut(QKeySequence(keys), this);
        // Fires only when this widget or a descendant has the focus, so other parts of the window
        // keep the keys for themselves.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        shortcut->setAutoRepeat(true);
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (m_onSave)
                m_onSave();
        });
        return shortcut;
    };
    // On macOS Qt by default maps ControlModifier to the Command key and MetaModifier to Control,
    // so binding both covers either mapping.
    m_control = bind(QKeyCombination(Qt::ControlModifier, Qt::Key_S));
    m_meta = bind(QKeyCombination(Qt::MetaModifier, Qt::Key_S));
}

void StudioDesktopSaveShortcut::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_focused)
        return;
    m_focused = true;
    // A descendant that has already asked for the focus keeps it; otherwise the wrapper takes it.
    if (!focusWidget() || !isAncestorOf(focusWidget()))
        setFocus(Qt::OtherFocusReason);
}

QString studioDesktopSaveTooltip(const QString &label)
{
    return label + u" (⌘S)"_s;
}
