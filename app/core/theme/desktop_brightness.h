#pragma once

#include "core/theme/vantle_brightness.h"

#include <optional>

// The brightness of the palette the desktop gave the application, as it was before the
// first theme replaced it. Once a theme is applied, the application's palette tells only the
// theme chosen, no longer the desktop's colour scheme.
namespace DesktopBrightness {

// None before the first theme was applied.
std::optional<VantleBrightness> beforeFirstTheme();
// Called by VantleAppTheme::applyTo; only the first call reads the palette.
void noteBeforeFirstTheme();

} // namespace DesktopBrightness
