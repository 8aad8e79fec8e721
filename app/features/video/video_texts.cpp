#include "features/video/video_texts.h"

// clang-format off
#define KESTRIN_AREA_TEXT(name, english, chinese) \
    KESTRIN_AREA_TEXT_MEMBER(VideoTexts, name, english, chinese)
#include "features/video/video_texts.inc"
#undef KESTRIN_AREA_TEXT
// clang-format on
