#pragma once

#include "features/chat/chat_message_list.h"

#include <QAbstractListModel>

// The conversation as a list model. A new list is compared with the shown one by pointer:
// rows whose record stayed the same are left alone, so a streamed answer changes one row.
class ChatMessageListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        MessageRole = Qt::UserRole + 1,
        IsUserRole,
        IsStreamingRole,
        ErrorRole,
    };

    using QAbstractListModel::QAbstractListModel;

    void setMessages(const ChatMessageList &messages);
    const ChatMessageList &messages() const { return m_messages; }
    // The record of a row, or null.
    ChatMessagePtr messageAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    ChatMessageList m_messages;
};
