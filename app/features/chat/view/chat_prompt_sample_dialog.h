#pragma once

#include "features/chat/view/chat_prompt_samples.h"

#include <QWidget>

// The prompts of one category: choosing one closes the dialog with its text, "Close" without.
class ChatPromptSampleDialog : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 512;
    static constexpr int kMinHeight = 160;
    static constexpr int kMaxHeight = 420;

    // windowHeight: the height of the window it opens over; the list takes 55 % of it. The
    // texts and colours are those of context, the page it opens from.
    ChatPromptSampleDialog(const ChatPromptCategory &category,
                           int windowHeight,
                           const QWidget *context);
};
