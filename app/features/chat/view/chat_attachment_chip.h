#pragma once

#include "features/chat/chat_attachment.h"

#include <QWidget>

#include <functional>

// A picked attachment above the input bar: a 34-pixel thumbnail cut from an image's bytes
// (decoded once, here) or a document icon, the name, the size and a remove button.
class ChatAttachmentChip : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kThumbnail = 34;

    ChatAttachmentChip(const ChatAttachment &attachment,
                       std::function<void()> onRemove,
                       const QWidget *context,
                       QWidget *parent = nullptr);
};
