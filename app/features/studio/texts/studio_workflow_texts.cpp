/*
 * Expands the table of workflow texts into getters; the texts with values are written by hand and
 * hand their arguments to fill together with their row.
 */
#include "features/studio/texts/studio_workflow_texts.h"

// clang-format off
#define KESTRIN_AREA_TEXT(name, english, chinese) \
    KESTRIN_AREA_TEXT_MEMBER(StudioWorkflowTexts, name, english, chinese)
#define KESTRIN_AREA_TEXT_WITH_VALUES(name, english, chinese) \
    KESTRIN_AREA_TEXT_ROW(name, english, chinese)
#include "features/studio/texts/studio_workflow_texts.inc"
#undef KESTRIN_AREA_TEXT
#undef KESTRIN_AREA_TEXT_WITH_VALUES
// clang-format on

QString StudioWorkflowTexts::shotDialogueTitle(const QString &key) const
{
    return fill(AreaTextRow::shotDialogueTitle, key);
}
QString StudioWorkflowTexts::takeLine(const QString &number, const QString &state) const
{
    return fill(AreaTextRow::takeLine, number, state);
}
QString StudioWorkflowTexts::productionModel(const QString &name) const
{
    return fill(AreaTextRow::productionModel, name);
}
QString StudioWorkflowTexts::productionCost(const QString &currency, const QString &amount) const
{
    return fill(AreaTextRow::productionCost, currency, amount);
}

// All values are QStrings, so swapped arguments still compile and only show up in the finished
// text. The order here is start, end, size, the same as in the call of fill.
QString StudioWorkflowTexts::microshotLine(const QString &start,
                                           const QString &end,
                                           const QString &size) const
{
    return fill(AreaTextRow::microshotLine, start, end, size);
}
