/*
 * Holds the current brightness and announces it only when it differs. Portal values pass through
 * fromPortalValue() and then setBrightness(), the same path a direct caller takes, so a repeated
 * value causes no second notification.
 */
#include "platform/appearance/platform_brightness.h"

#include "platform/desktop_portal_setting.h"

PlatformBrightness::PlatformBrightness(VantleBrightness initial, QObject *parent)
    : QObject(parent)
    , m_brightness(initial)
    , m_colorScheme(new DesktopPortalSetting(
          QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), this))
{
    connect(
        m_colorScheme, &DesktopPortalSetting::valueReceived, this, [this](const QVariant &value) {
            // A value that states no preference is dropped here, which keeps the last known
            // brightness instead of resetting it.
            if (const auto brightness = fromPortalValue(value))
                setBrightness(*brightness);
        });
}

PlatformBrightness::~PlatformBrightness() = default;

void PlatformBrightness::setBrightness(VantleBrightness brightness)
{
    if (brightness == m_brightness)
        return;
    m_brightness = brightness;
    Q_EMIT changed(brightness);
}

void PlatformBrightness::followDesktop(const QDBusConnection &bus)
{
    m_colorScheme->follow(bus);
}

std::optional<VantleBrightness> PlatformBrightness::fromPortalValue(const QVariant &value)
{
    const QVariant inner = DesktopPortalSetting::unwrapped(value);
    const int type = inner.metaType().id();
    // The type is checked first because QVariant would also convert a text such as "1" to a
    // number.
    if (type != QMetaType::UInt && type != QMetaType::Int && type != QMetaType::UChar)
        return std::nullopt;
    // A negative Int becomes a very large uint, matches neither case and ends as no preference, as
    // 0 does.
    const uint scheme = inner.toUInt();
    if (scheme == 1)
        return VantleBrightness::Dark;
    if (scheme == 2)
        return VantleBrightness::Light;
    return std::nullopt;
}
