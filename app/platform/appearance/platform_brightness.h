#pragma once

#include "core/theme/vantle_brightness.h"

#include <QObject>
#include <QVariant>

#include <optional>

class DesktopPortalSetting;
class QDBusConnection;

// The desktop's light or dark preference, which the "system" theme follows. Starts from
// the value given (the palette the window opened with) and follows the desktop portal's
// "color-scheme" setting once followDesktop() ran; a portal without a preference leaves the
// value alone.
class PlatformBrightness : public QObject
{
    Q_OBJECT

public:
    explicit PlatformBrightness(VantleBrightness initial = VantleBrightness::Light,
                                QObject *parent = nullptr);
    ~PlatformBrightness() override;

    VantleBrightness brightness() const { return m_brightness; }
    void setBrightness(VantleBrightness brightness);

    void followDesktop(const QDBusConnection &bus);

    // The brightness for a portal value of "color-scheme" (1 prefers dark, 2 prefers light,
    // possibly wrapped in D-Bus variants); none for no preference and anything else.
    static std::optional<VantleBrightness> fromPortalValue(const QVariant &value);

Q_SIGNALS:
    void changed(VantleBrightness brightness);

private:
    VantleBrightness m_brightness;
    DesktopPortalSetting *m_colorScheme;
};
