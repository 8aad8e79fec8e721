/*
 * Expands the text table through two macros. Entries without values go through the member macro;
 * those with values go through the row macro, and their methods are written by hand below to pass
 * the number to fill().
 */
#include "platform/platform_texts.h"

// clang-format off
#define KESTRIN_AREA_TEXT(name, english, chinese) \
    KESTRIN_AREA_TEXT_MEMBER(PlatformTexts, name, english, chinese)
#define KESTRIN_AREA_TEXT_WITH_VALUES(name, english, chinese) \
    KESTRIN_AREA_TEXT_ROW(name, english, chinese)
#include "platform/platform_texts.inc"
#undef KESTRIN_AREA_TEXT
#undef KESTRIN_AREA_TEXT_WITH_VALUES
// clang-format on

QString PlatformTexts::elapsedHours(qint64 hours) const
{
    return fill(AreaTextRow::elapsedHours, hours);
}

QString PlatformTexts::elapsedMinutes(qint64 minutes) const
{
    return fill(AreaTextRow::elapsedMinutes, minutes);
}
