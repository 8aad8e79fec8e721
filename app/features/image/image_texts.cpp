#include "features/image/image_texts.h"

// clang-format off
#define KESTRIN_AREA_TEXT(name, english, chinese) \
    KESTRIN_AREA_TEXT_MEMBER(ImageTexts, name, english, chinese)
#include "features/image/image_texts.inc"
#undef KESTRIN_AREA_TEXT
// clang-format on
