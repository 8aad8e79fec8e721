/*
 * Keeps a pointer to the current string table in the widget tree and lets widgets below find it
 * through the nearest scope. Lookups go through scopeOf; maybeOf passes on a missing scope as
 * null, while strings() turns it into the English table.
 */
#include "core/strings/app_strings_scope.h"

#include "core/inherited_scope.h"

AppStringsScope::AppStringsScope(const AppStrings &strings, QWidget *parent)
    : SingleChildWidget(parent), m_strings(&strings)
{}

void AppStringsScope::setStrings(const AppStrings &strings)
{
    // The two tables are the only instances, so identity is the language.
    if (&strings == m_strings)
        return;
    // Stored before the signal, so a slot that looks the table up again already gets the new one.
    m_strings = &strings;
    Q_EMIT stringsChanged();
}

AppStringsScope *AppStringsScope::scopeOf(const QWidget *widget)
{
    return nearestScope<AppStringsScope>(widget);
}

const AppStrings *AppStringsScope::maybeOf(const QWidget *widget)
{
    const AppStringsScope *scope = scopeOf(widget);
    return scope ? scope->m_strings : nullptr;
}

QMetaObject::Connection AppStringsScope::onStringsChanged(QWidget *dependent,
                                                          std::function<void()> update)
{
    AppStringsScope *scope = scopeOf(dependent);
    if (!scope)
        return {};
    // With dependent as the context object, Qt drops the connection when dependent is destroyed.
    return connect(scope, &AppStringsScope::stringsChanged, dependent, std::move(update));
}

const AppStrings &strings(const QWidget *widget)
{
    const AppStrings *table = AppStringsScope::maybeOf(widget);
    return table ? *table : AppStrings::english();
}
