#pragma once

#include "core/strings/area_texts.h"

// The texts of the chat area (chat_texts.inc), in the language of the nearest
// AppStringsScope: ChatTexts::of(widget).memberModelUnavailable().
class ChatTexts : public AreaTexts<ChatTexts>
{
public:
    using AreaTexts::AreaTexts;

    // Room member models
    QString memberModelUnavailable() const;
};
