/*
 * Generates the getters without arguments by expanding the text table.
 */
#include "features/image/image_texts.h"

// clang-format off
#define KESTRIN_AREA_TEXT(name, english, chinese) \
    KESTRIN_AREA_TEXT_MEMBER(ImageTexts, name, english, chinese)
// Rows with values get only a table row here; their methods below are written by hand to pass the
// number to fill().
#define KESTRIN_AREA_TEXT_WITH_VALUES(name, english, chinese) \
    KESTRIN_AREA_TEXT_ROW(name, english, chinese)
#include "features/image/image_texts.inc"
#undef KESTRIN_AREA_TEXT
#undef KESTRIN_AREA_TEXT_WITH_VALUES
// clang-format on

QString ImageTexts::lookLabel(qint64 number) const
{
    return fill(AreaTextRow::lookLabel, number);
}

QString ImageTexts::productSectionTitle(qint64 chosen) const
{
    return fill(AreaTextRow::productSectionTitle, chosen);
}
