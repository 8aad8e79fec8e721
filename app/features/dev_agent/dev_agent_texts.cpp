#include "features/dev_agent/dev_agent_texts.h"

// clang-format off
#define KESTRIN_AREA_TEXT(name, english, chinese) \
    KESTRIN_AREA_TEXT_MEMBER(DevAgentTexts, name, english, chinese)
#include "features/dev_agent/dev_agent_texts.inc"
#undef KESTRIN_AREA_TEXT
// clang-format on
