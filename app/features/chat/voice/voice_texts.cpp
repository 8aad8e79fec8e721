/*
 * Expands the text list into the member functions through a macro, and picks a language table for
 * a locale tag.
 */
#include "features/chat/voice/voice_texts.h"

// clang-format off
#define KESTRIN_AREA_TEXT(name, english, chinese) \
    KESTRIN_AREA_TEXT_MEMBER(VoiceTexts, name, english, chinese)
#include "features/chat/voice/voice_texts.inc"
#undef KESTRIN_AREA_TEXT
// clang-format on

VoiceTexts VoiceTexts::forLocaleTag(const QString &locale)
{
    // Cuts at "-" and then at "_", so "zh-CN" and "ZH_Hans" both become "zh". Another language or
    // an empty tag gets English.
    const QString language = locale.section(u'-', 0, 0).section(u'_', 0, 0).toLower();
    return VoiceTexts(language == u"zh" ? AppStrings::chinese() : AppStrings::english());
}
