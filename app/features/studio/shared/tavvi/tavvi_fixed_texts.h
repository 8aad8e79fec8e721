#pragma once

#include <QString>

// The fixed texts of the Tavvi document rules as named constants (UTF-16 literals).
namespace TavviFixedTexts {

#define TAVVI_FIXED_TEXT(name, text) inline constexpr char16_t name[] = text;
#include "features/studio/shared/tavvi/tavvi_fixed_texts.inc"
#undef TAVVI_FIXED_TEXT

} // namespace TavviFixedTexts

// A fixed text as a QString, to be joined with others.
inline QString tavviFixedText(const char16_t *text)
{
    return QString::fromUtf16(text);
}
