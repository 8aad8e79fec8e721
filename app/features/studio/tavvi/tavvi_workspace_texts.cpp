#include "features/studio/tavvi/tavvi_workspace_texts.h"

// clang-format off
#define KESTRIN_AREA_TEXT(name, english, chinese) \
    KESTRIN_AREA_TEXT_MEMBER(TavviWorkspaceTexts, name, english, chinese)
#include "features/studio/tavvi/tavvi_workspace_texts.inc"
#undef KESTRIN_AREA_TEXT
// clang-format on
