#include "features/dev_agent/dev_agent_texts.h"

// clang-format off
#define KESTRIN_AREA_TEXT(name, english, chinese) \
    KESTRIN_AREA_TEXT_MEMBER(DevAgentTexts, name, english, chinese)
#define KESTRIN_AREA_TEXT_WITH_VALUES(name, english, chinese) \
    KESTRIN_AREA_TEXT_ROW(name, english, chinese)
#include "features/dev_agent/dev_agent_texts.inc"
#undef KESTRIN_AREA_TEXT
#undef KESTRIN_AREA_TEXT_WITH_VALUES
// clang-format on

QString DevAgentTexts::installingTool(const QString &label) const
{
    return fill(AreaTextRow::installingTool, label);
}

QString DevAgentTexts::installFailed(const QString &label) const
{
    return fill(AreaTextRow::installFailed, label);
}

QString DevAgentTexts::authorizeInBrowser(const QString &label) const
{
    return fill(AreaTextRow::authorizeInBrowser, label);
}

QString DevAgentTexts::verificationCode(const QString &code) const
{
    return fill(AreaTextRow::verificationCode, code);
}
