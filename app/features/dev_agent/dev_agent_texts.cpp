/*
 * Supplies the texts of the development agent from the rows of an include file. The two macros
 * defined here split those rows into texts without values and texts that need one, and the methods
 * below cover the second kind by passing their row and argument to fill(). Adding such a text
 * therefore takes a row, a declaration and a method here, with matching names.
 */
#include "features/dev_agent/dev_agent_texts.h"

// clang-format off
#define KESTRIN_AREA_TEXT(name, english, chinese) \
    KESTRIN_AREA_TEXT_MEMBER(DevAgentTexts, name, english, chinese)
// Unlike the macro above, this one is not given the class name; the methods for these rows are
// written out by hand below.
#define KESTRIN_AREA_TEXT_WITH_VALUES(name, english, chinese) \
    KESTRIN_AREA_TEXT_ROW(name, english, chinese)
#include "features/dev_agent/dev_agent_texts.inc"
#undef KESTRIN_AREA_TEXT
#undef KESTRIN_AREA_TEXT_WITH_VALUES
// clang-format on

QString DevAgentTexts::installingTool(const QString &label) const
{
    // The wording comes from the row, and the caller supplies only the value to put in it.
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

QString DevAgentTexts::accountMismatch(const QString &label) const
{
    return fill(AreaTextRow::accountMismatch, label);
}

QString DevAgentTexts::organizationMismatch(const QString &label) const
{
    return fill(AreaTextRow::organizationMismatch, label);
}

QString DevAgentTexts::pluginManagementUnsupported(const QString &runtime) const
{
    return fill(AreaTextRow::pluginManagementUnsupported, runtime);
}

QString DevAgentTexts::pluginTimedOut(const QString &runtime) const
{
    return fill(AreaTextRow::pluginTimedOut, runtime);
}

QString DevAgentTexts::pluginDownloadFailed(const QString &runtime) const
{
    return fill(AreaTextRow::pluginDownloadFailed, runtime);
}

QString DevAgentTexts::pluginOperationFailed(const QString &runtime) const
{
    return fill(AreaTextRow::pluginOperationFailed, runtime);
}

// The plugin actions from here on take the plugin's id, whereas the plugin failure texts above
// take the runtime. Both are plain strings, so the compiler does not notice one passed for the
// other.
QString DevAgentTexts::disablePlugin(const QString &id) const
{
    return fill(AreaTextRow::disablePlugin, id);
}

QString DevAgentTexts::enablePlugin(const QString &id) const
{
    return fill(AreaTextRow::enablePlugin, id);
}

QString DevAgentTexts::uninstallPlugin(const QString &id) const
{
    return fill(AreaTextRow::uninstallPlugin, id);
}

QString DevAgentTexts::installPlugin(const QString &id) const
{
    return fill(AreaTextRow::installPlugin, id);
}

QString DevAgentTexts::couldNotStartTool(const QString &tool) const
{
    return fill(AreaTextRow::couldNotStartTool, tool);
}

QString DevAgentTexts::programNotStarted(const QString &program) const
{
    return fill(AreaTextRow::programNotStarted, program);
}

QString DevAgentTexts::terminalNotOpened(const QString &folder) const
{
    return fill(AreaTextRow::terminalNotOpened, folder);
}

QString DevAgentTexts::pastedImageName(int number) const
{
    // The number becomes plain decimal digits, without padding or digit grouping: 3 gives "3" and
    // 1200 gives "1200".
    return fill(AreaTextRow::pastedImageName, QString::number(number));
}
