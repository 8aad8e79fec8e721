#include "features/referral/texts/referral_texts.h"

// clang-format off
#define KESTRIN_AREA_TEXT(name, english, chinese) \
    KESTRIN_AREA_TEXT_MEMBER(ReferralTexts, name, english, chinese)
#include "features/referral/texts/referral_texts.inc"
#undef KESTRIN_AREA_TEXT
// clang-format on
