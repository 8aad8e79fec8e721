#pragma once

#include "core/theme/vantle_brightness.h"

#include <QColor>
#include <QString>

#include <optional>

class QApplication;
class QPalette;

// The theme the host applies before its window is first shown: the user's choice in the
// library's preferences, else the desktop's colour scheme.
class HostTheme
{
public:
    // "dark" and "light" exactly; anything else defers to the desktop: the portal's
    // color-scheme (1 prefers dark, 2 prefers light), else the palette's lightness.
    static VantleBrightness choose(const std::optional<QString> &preference,
                                   std::optional<uint> portalColorScheme,
                                   bool paletteIsDark);

    // "appearance.theme" of the preferences file at path; the file is only read.
    static std::optional<QString> readPreference(const QString &preferencesPath);
    // The XDG desktop portal's org.freedesktop.appearance color-scheme, none when no
    // portal answers.
    static std::optional<uint> readPortalColorScheme();
    static bool isDark(const QPalette &palette);

    static QColor backgroundColor(VantleBrightness brightness);

    // Chooses from the default preferences file and the desktop, applies the theme to app.
    static VantleBrightness applyAtStartup(QApplication &app);
};
