/*
 * Stacks a bubble and a notice in the same rectangle and shows one at a time. showPending()
 * switches them, and heightForWidth() asks the one in use.
 */
#include "features/chat/view/chat_conversation_row.h"

#include "features/chat/view/chat_message_bubble.h"
#include "features/chat/view/chat_pending_notice.h"

ChatConversationRow::ChatConversationRow(AppClock *clock, QWidget *parent) : QWidget(parent)
{
    m_bubble = new ChatMessageBubble(clock, this);
    m_pending = new ChatPendingNotice(this);
    m_pending->hide();
}

void ChatConversationRow::showPending(bool pending)
{
    m_showPending = pending;
    m_bubble->setVisible(!pending);
    m_pending->setVisible(pending);
}

int ChatConversationRow::heightForWidth(int width) const
{
    return m_showPending ? m_pending->heightForWidth(width) : m_bubble->heightForWidth(width);
}

void ChatConversationRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Both get the geometry, so a switch needs no resize.
    m_bubble->setGeometry(rect());
    m_pending->setGeometry(rect());
}
