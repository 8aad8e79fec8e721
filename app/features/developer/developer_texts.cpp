#include "features/developer/developer_texts.h"

// clang-format off
#define KESTRIN_AREA_TEXT(name, english, chinese) \
    KESTRIN_AREA_TEXT_MEMBER(DeveloperTexts, name, english, chinese)
#include "features/developer/developer_texts.inc"
#undef KESTRIN_AREA_TEXT
// clang-format on
