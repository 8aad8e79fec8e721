#pragma once

#include "features/chat/view/chat_glyphs.h"

#include <QList>
#include <QString>
#include <QStringList>

class ChatTexts;

// A category of ready-made prompts for a new conversation.
struct ChatPromptCategory
{
    // "refine", "draft", "summarize" or "find".
    QString id;
    QString title;
    ChatGlyphs::Glyph icon = ChatGlyphs::Glyph::pen;
    QStringList prompts;

    // The four categories, their five prompts each, in texts' language.
    static QList<ChatPromptCategory> catalogue(const ChatTexts &texts);
    // The object name of a category's button in the attachment sheet.
    static QString buttonKey(const QString &id);
};
