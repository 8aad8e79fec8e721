/*
 * Holds the messages for an item view and turns each new list into the smallest fitting notice:
 * rows changed, rows inserted, or a reset. Views keep their scroll position and selection through
 * the first two, so a streaming answer does not disturb them.
 */
#include "features/chat/page/chat_message_list_model.h"

void ChatMessageListModel::setMessages(const ChatMessageList &messages)
{
    const qsizetype shown = m_messages.size();
    qsizetype common = 0;
    while (common < shown && common < messages.size() &&
           (m_messages.at(common) == messages.at(common) ||
            m_messages.at(common)->id == messages.at(common)->id))
        ++common;
    // Anything but changed rows followed by appended ones is a new list.
    if (common < shown) {
        beginResetModel();
        m_messages = messages;
        endResetModel();
        return;
    }
    // A row counts as changed when its record is another object under the same id. From a, b, c to
    // a, b2, c2, d, rows 1 to 2 are reported as changed and row 3 as inserted.
    qsizetype firstChanged = -1;
    qsizetype lastChanged = -1;
    for (qsizetype row = 0; row < common; ++row) {
        if (m_messages.at(row) != messages.at(row)) {
            if (firstChanged < 0)
                firstChanged = row;
            lastChanged = row;
        }
    }
    const ChatMessageList appended = messages.sliced(common);
    // The new records must be in place before dataChanged, because views read them at once; the
    // appended ones wait for beginInsertRows.
    m_messages = messages.first(common);
    if (firstChanged >= 0)
        Q_EMIT dataChanged(index(int(firstChanged)), index(int(lastChanged)));
    if (!appended.isEmpty()) {
        beginInsertRows({}, int(common), int(common + appended.size() - 1));
        m_messages += appended;
        endInsertRows();
    }
}

ChatMessagePtr ChatMessageListModel::messageAt(int row) const
{
    return row >= 0 && row < m_messages.size() ? m_messages.at(row) : nullptr;
}

int ChatMessageListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_messages.size());
}

QVariant ChatMessageListModel::data(const QModelIndex &index, int role) const
{
    const ChatMessagePtr message = messageAt(index.row());
    if (!message)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // A failed message shows its error in place of its content.
        return message->error ? *message->error : message->content;
    case IsUserRole:
        return message->role == ChatMessageRole::user;
    case IsStreamingRole:
        return message->isStreaming;
    case ErrorRole:
        return message->error.value_or(QString());
    default:
        return {};
    }
}
