#pragma once

#include "features/chat/view/chat_prompt_samples.h"

#include <QWidget>

// The "Add content" sheet: a live voice conversation, the object scanner, an image, a file
// and, for a fresh conversation, the prompt-sample categories. It closes with "voice",
// "scan", "image", "file" or "prompt:" + a category id. In an agent room images and files
// are disabled; voice and scan never are.
class ChatAttachmentSheet : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kNarrowGrid = 560;
    static constexpr int kMinWidth = 460;
    static constexpr qreal kMaxHeightShare = 0.82;

    ChatAttachmentSheet(bool attachmentsEnabled,
                        QList<ChatPromptCategory> categories,
                        const QWidget *context);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutGrid();

    QList<class QPushButton *> m_categoryButtons;
    QWidget *m_grid = nullptr;
};
