/*
 * Expands the text table into the getters of StudioTexts; a row with values only gets its table
 * entry, so its getter is written by hand with fill.
 */
#include "features/studio/texts/studio_texts.h"

// clang-format off
#define KESTRIN_AREA_TEXT(name, english, chinese) \
    KESTRIN_AREA_TEXT_MEMBER(StudioTexts, name, english, chinese)
#define KESTRIN_AREA_TEXT_WITH_VALUES(name, english, chinese) \
    KESTRIN_AREA_TEXT_ROW(name, english, chinese)
#include "features/studio/texts/studio_texts.inc"
#undef KESTRIN_AREA_TEXT
#undef KESTRIN_AREA_TEXT_WITH_VALUES
// clang-format on

QString StudioTexts::canvasDeleteNodeConfirm(const QString &title) const
{
    return fill(AreaTextRow::canvasDeleteNodeConfirm, title);
}
