/*
 * Turns each new message list into row signals for the attached views, so that matching rows at
 * both ends keep their place. setMessages() trims those rows, replaces what lies between, and
 * takes over the new list before it announces changed rows. data() reads that list through
 * messageAt(), which answers null for a row out of range.
 */
#include "features/chat/view/chat_message_list_model.h"

void ChatMessageListModel::setMessages(const ChatMessageList &messages)
{
    // Decides identity, not equality: records with one id are the same row even when their content
    // differs. The pointer comparisons further down then tell which of the matched rows hold a new
    // record.
    const auto same = [](const ChatMessagePtr &a, const ChatMessagePtr &b) {
        return a == b || a->id == b->id;
    };
    const qsizetype shown = m_messages.size();
    const qsizetype size = messages.size();
    qsizetype head = 0;
    while (head < shown && head < size && same(m_messages.at(head), messages.at(head)))
        ++head;
    // The bounds keep a row from counting in both head and tail: for shown [A] and new [A, A],
    // head is 1, so tail stays 0 and one row is inserted at 1.
    qsizetype tail = 0;
    while (tail < shown - head && tail < size - head &&
           same(m_messages.at(shown - 1 - tail), messages.at(size - 1 - tail)))
        ++tail;
    // The rows between the kept head and tail: replaced in place when as many, else removed
    // and inserted. Never a reset, so a streamed answer whose id changed is one changed row.
    const qsizetype oldMiddle = shown - head - tail;
    const qsizetype newMiddle = size - head - tail;
    qsizetype firstChanged = -1;
    qsizetype lastChanged = -1;
    const auto noteChanged = [&firstChanged, &lastChanged](qsizetype row) {
        if (firstChanged < 0)
            firstChanged = row;
        lastChanged = row;
    };
    for (qsizetype row = 0; row < head; ++row) {
        if (m_messages.at(row) != messages.at(row))
            noteChanged(row);
    }
    if (oldMiddle == newMiddle) {
        for (qsizetype row = head; row < head + oldMiddle; ++row)
            noteChanged(row);
    }
    for (qsizetype i = 0; i < tail; ++i) {
        if (m_messages.at(shown - 1 - i) != messages.at(size - 1 - i))
            noteChanged(size - 1 - i);
    }
    // With shown [A, B, C] and new [A, B, D, E], head is 2 and tail 0, so row 2 is removed and
    // rows 2 to 3 are inserted.
    if (oldMiddle != newMiddle) {
        if (oldMiddle > 0) {
            beginRemoveRows({}, int(head), int(head + oldMiddle - 1));
            m_messages.remove(head, oldMiddle);
            endRemoveRows();
        }
        if (newMiddle > 0) {
            beginInsertRows({}, int(head), int(head + newMiddle - 1));
            for (qsizetype i = 0; i < newMiddle; ++i)
                m_messages.insert(head + i, messages.at(head + i));
            endInsertRows();
        }
    }
    // Removal before insertion leaves the right rows; the records now are the new ones.
    m_messages = messages;
    // Views may call data() inside this signal, so it has to follow the assignment.
    if (firstChanged >= 0)
        Q_EMIT dataChanged(index(int(firstChanged)), index(int(lastChanged)));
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
    // An invalid index has row -1, so it ends here with an empty QVariant.
    const ChatMessagePtr message = messageAt(index.row());
    if (!message)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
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
