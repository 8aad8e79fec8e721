/*
 * Holds a manual check and a checking flag that widgets reach through scopeOf(), and emits
 * changed() when they are altered.
 */
#include "platform/version/app_version_check_scope.h"

#include "core/inherited_scope.h"

AppVersionCheckScope::AppVersionCheckScope(QWidget *parent) : SingleChildWidget(parent)
{}

void AppVersionCheckScope::setManualCheck(ManualCheck check)
{
    const bool had = bool(m_manualCheck);
    m_manualCheck = std::move(check);
    // Replacing one check with another counts as a change without comparing them; only none over
    // none stays silent.
    if (had || m_manualCheck)
        Q_EMIT changed();
}

void AppVersionCheckScope::setChecking(bool checking)
{
    if (checking == m_checking)
        return;
    m_checking = checking;
    Q_EMIT changed();
}

AppVersionCheckScope *AppVersionCheckScope::scopeOf(const QWidget *widget)
{
    return nearestScope<AppVersionCheckScope>(widget);
}
