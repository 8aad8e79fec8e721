/*
 * Generates the text members from the entries in developer_texts.inc.
 */
#include "features/developer/developer_texts.h"

// clang-format off
#define KESTRIN_AREA_TEXT(name, english, chinese) \
    KESTRIN_AREA_TEXT_MEMBER(DeveloperTexts, name, english, chinese)
// Entries with values get only a table row; their members are written by hand, like modelsContext
// below.
#define KESTRIN_AREA_TEXT_WITH_VALUES(name, english, chinese) \
    KESTRIN_AREA_TEXT_ROW(name, english, chinese)
#include "features/developer/developer_texts.inc"
#undef KESTRIN_AREA_TEXT
#undef KESTRIN_AREA_TEXT_WITH_VALUES
// clang-format on

QString DeveloperTexts::modelsContext(const QString &tokens) const
{
    return fill(AreaTextRow::modelsContext, tokens);
}
