#pragma once

#include <QString>

// The studio's fixed texts as named constants (UTF-16 literals).
namespace StudioFixedTexts {

#define STUDIO_FIXED_TEXT(name, text) inline constexpr char16_t name[] = text;
#include "features/studio/texts/studio_fixed_texts.inc"
#undef STUDIO_FIXED_TEXT

} // namespace StudioFixedTexts

// A fixed text as a QString.
inline QString studioFixedText(const char16_t *text)
{
    return QString::fromUtf16(text);
}
