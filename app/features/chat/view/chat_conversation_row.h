#pragma once

#include <QWidget>

class AppClock;
class ChatMessageBubble;
class ChatPendingNotice;

// One entry of the conversation list: the message's bubble, or the pending notice for an
// answer while the hidden-content list has not loaded. Recycled by the windowed list.
class ChatConversationRow : public QWidget
{
    Q_OBJECT

public:
    explicit ChatConversationRow(AppClock *clock, QWidget *parent = nullptr);

    ChatMessageBubble *bubble() const { return m_bubble; }
    ChatPendingNotice *pendingNotice() const { return m_pending; }
    void showPending(bool pending);
    bool isPending() const { return m_showPending; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    ChatMessageBubble *m_bubble = nullptr;
    ChatPendingNotice *m_pending = nullptr;
    bool m_showPending = false;
};
