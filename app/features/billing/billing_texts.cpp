#include "features/billing/billing_texts.h"

// clang-format off
#define KESTRIN_AREA_TEXT(name, english, chinese) \
    KESTRIN_AREA_TEXT_MEMBER(BillingTexts, name, english, chinese)
#include "features/billing/billing_texts.inc"
#undef KESTRIN_AREA_TEXT
// clang-format on
