#pragma once

#include "platform/scope_follower.h"

#include <QPointer>
#include <QWidget>

class ChatSendShortcut;
class ModalSelectField;

// The "Send shortcut" selector of the quick-action row: Enter or Shift+Enter to send, for
// every composer of the process at once. A choice the store refuses keeps the old one and
// says so in a toast.
class ChatSendPreferenceField : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal kMenuWidth = 280;

    explicit ChatSendPreferenceField(ChatSendShortcut *shortcut, QWidget *parent = nullptr);

private:
    void select(bool sendWithShiftEnter);
    void refresh();
    void refreshTexts();

    QPointer<ChatSendShortcut> m_shortcut;
    ModalSelectField *m_field = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::texts([this] { refreshTexts(); }), {}};
};
