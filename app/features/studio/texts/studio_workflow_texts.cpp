#include "features/studio/texts/studio_workflow_texts.h"

// clang-format off
#define KESTRIN_AREA_TEXT(name, english, chinese) \
    KESTRIN_AREA_TEXT_MEMBER(StudioWorkflowTexts, name, english, chinese)
#include "features/studio/texts/studio_workflow_texts.inc"
#undef KESTRIN_AREA_TEXT
// clang-format on
