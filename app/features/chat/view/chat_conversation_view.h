#pragma once

#include "platform/controls/windowed_list_view.h"

#include <QPointer>

class ChatMessageListModel;

// The conversation as a windowed list of its messages, each row known by its message id.
class ChatConversationView : public WindowedListView
{
    Q_OBJECT

public:
    // Where the view is, by message id, so a view made again returns to the same place.
    struct Anchor
    {
        QString messageId;
        int offset = 0;
        bool atEnd = true;
    };

    explicit ChatConversationView(QWidget *parent = nullptr);

    void setModel(ChatMessageListModel *model);
    ChatMessageListModel *model() const { return m_model; }

    Anchor anchor() const;
    void restoreAnchor(const Anchor &anchor);

private:
    QPointer<ChatMessageListModel> m_model;
};
