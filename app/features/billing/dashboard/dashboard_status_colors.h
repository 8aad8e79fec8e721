#pragma once

#include <QColor>
#include <QString>

struct VantleAppTheme;

// The dots of agents and events, from the theme.
namespace DashboardStatusColors {

// Primary while running, tertiary while deploying, the error colour on error, else muted.
QColor agent(const VantleAppTheme &theme, const QString &status);
// The error colour for errors, tertiary for warnings, else muted.
QColor eventLevel(const VantleAppTheme &theme, const QString &level);

} // namespace DashboardStatusColors
