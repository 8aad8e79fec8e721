/*
 * Gives the workspace's texts their bodies by expanding the shared list with two macros. Plain
 * entries become whole methods, while entries with values only yield a row, so their methods are
 * written out below and pass the values to fill. Both macros are undefined again after the
 * include, so another list can define its own.
 */
#include "features/dev_agent/view/development_workspace_texts.h"

// clang-format off
#define KESTRIN_AREA_TEXT(name, english, chinese) \
    KESTRIN_AREA_TEXT_MEMBER(DevelopmentWorkspaceTexts, name, english, chinese)
// An entry of this kind needs a method written by hand below, or its declaration stays without a
// body.
#define KESTRIN_AREA_TEXT_WITH_VALUES(name, english, chinese) \
    KESTRIN_AREA_TEXT_ROW(name, english, chinese)
#include "features/dev_agent/view/development_workspace_texts.inc"
#undef KESTRIN_AREA_TEXT
#undef KESTRIN_AREA_TEXT_WITH_VALUES
// clang-format on

QString DevelopmentWorkspaceTexts::workedForMinutes(qint64 minutes, qint64 seconds) const
{
    // Values go in parameter order, minutes before seconds.
    return fill(AreaTextRow::workedForMinutes, minutes, seconds);
}

QString DevelopmentWorkspaceTexts::workedForSeconds(qint64 seconds) const
{
    return fill(AreaTextRow::workedForSeconds, seconds);
}

QString DevelopmentWorkspaceTexts::defaultModelNamed(const QString &name) const
{
    return fill(AreaTextRow::defaultModelNamed, name);
}

QString DevelopmentWorkspaceTexts::changedFile(const QString &count) const
{
    return fill(AreaTextRow::changedFile, count);
}

QString DevelopmentWorkspaceTexts::changedFiles(const QString &count) const
{
    return fill(AreaTextRow::changedFiles, count);
}

QString DevelopmentWorkspaceTexts::applyBody(const QString &projectName) const
{
    return fill(AreaTextRow::applyBody, projectName);
}
