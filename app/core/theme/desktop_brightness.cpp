/*
 * Records once whether the application's palette was dark or light and hands that record out
 * later. Both functions share the optional in seen(), which stays empty until the first note.
 */
#include "core/theme/desktop_brightness.h"

#include <QGuiApplication>
#include <QPalette>

namespace DesktopBrightness {

namespace {

std::optional<VantleBrightness> &seen()
{
    static std::optional<VantleBrightness> brightness;
    return brightness;
}

} // namespace

std::optional<VantleBrightness> beforeFirstTheme()
{
    return seen();
}

void noteBeforeFirstTheme()
{
    // A later call could read a palette that a theme has already replaced.
    if (seen())
        return;
    // The same threshold as the host's start-up choice.
    seen() = QGuiApplication::palette().color(QPalette::Window).lightness() < 128
                 ? VantleBrightness::Dark
                 : VantleBrightness::Light;
}

} // namespace DesktopBrightness
