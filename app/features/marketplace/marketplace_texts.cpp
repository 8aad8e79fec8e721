#include "features/marketplace/marketplace_texts.h"

// clang-format off
#define KESTRIN_AREA_TEXT(name, english, chinese) \
    KESTRIN_AREA_TEXT_MEMBER(MarketplaceTexts, name, english, chinese)
#include "features/marketplace/marketplace_texts.inc"
#undef KESTRIN_AREA_TEXT
// clang-format on
