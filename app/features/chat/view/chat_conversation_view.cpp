/*
 * Adapts a general windowed list to chat messages by using message ids as row keys and translating
 * anchors to and from the base class.
 */
#include "features/chat/view/chat_conversation_view.h"

#include "features/chat/view/chat_message_list_model.h"

ChatConversationView::ChatConversationView(QWidget *parent) : WindowedListView(parent)
{}

void ChatConversationView::setModel(ChatMessageListModel *model)
{
    m_model = model;
    // The key is empty when the model is gone or has no message for the row.
    WindowedListView::setModel(model, [this](int row) {
        const ChatMessagePtr message = m_model ? m_model->messageAt(row) : nullptr;
        return message ? message->id : QString();
    });
}

ChatConversationView::Anchor ChatConversationView::anchor() const
{
    const WindowedListView::Anchor shown = WindowedListView::anchor();
    return {shown.key, shown.offset, shown.atEnd};
}

void ChatConversationView::restoreAnchor(const Anchor &anchor)
{
    WindowedListView::restoreAnchor({anchor.messageId, anchor.offset, anchor.atEnd});
}
