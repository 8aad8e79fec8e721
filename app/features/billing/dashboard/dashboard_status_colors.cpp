/*
 * Picks theme colours for agent states and event levels by exact, case-sensitive comparison, so
 * "Running" or an unknown word gets the muted colour.
 */
#include "features/billing/dashboard/dashboard_status_colors.h"

#include "core/theme/vantle_app_theme.h"

namespace DashboardStatusColors {

namespace {

QColor tertiaryOf(const VantleAppTheme &theme)
{
    // A theme may leave tertiary unset, which makes an invalid QColor; secondary stands in then.
    return theme.scheme.tertiary.isValid() ? theme.scheme.tertiary : theme.scheme.secondary;
}

} // namespace

QColor agent(const VantleAppTheme &theme, const QString &status)
{
    if (status == u"running")
        return theme.scheme.primary;
    if (status == u"deploying")
        return tertiaryOf(theme);
    if (status == u"error")
        return theme.scheme.error;
    return theme.colors.textMuted;
}

QColor eventLevel(const VantleAppTheme &theme, const QString &level)
{
    if (level == u"error")
        return theme.scheme.error;
    if (level == u"warn")
        return tertiaryOf(theme);
    return theme.colors.textMuted;
}

} // namespace DashboardStatusColors
