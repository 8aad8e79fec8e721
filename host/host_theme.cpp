/*
 * Chooses a light or dark look at startup and applies the matching theme to the application. The
 * stored preference, the desktop portal's colour scheme and the current palette are gathered
 * first, then choose takes the first one that decides. The two readers report every failure they
 * detect as an empty optional, which simply passes the decision on to the next source.
 */
#include "host_theme.h"

#include "core/preferences.h"
#include "core/theme/vantle_app_theme.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFileInfo>
#include <QPalette>

namespace {

// The portal answers in a few milliseconds; a desktop without one must not delay the start.
constexpr int kPortalTimeoutMs = 300;

// Unwraps until something other than a D-Bus variant is left, so a number inside two variants
// takes two rounds and a bare one none.
QVariant unwrapped(QVariant value)
{
    // Read() nests the value in one or two D-Bus variants depending on the portal version.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

} // namespace

// Other preference texts and portal values decide nothing and fall through: preference "auto",
// portal 0 and a dark palette give Dark, while portal 2 with the same palette gives Light.
VantleBrightness HostTheme::choose(const std::optional<QString> &preference,
                                   std::optional<uint> portalColorScheme,
                                   bool paletteIsDark)
{
    if (preference == QLatin1String("dark"))
        return VantleBrightness::Dark;
    if (preference == QLatin1String("light"))
        return VantleBrightness::Light;
    if (portalColorScheme == 1u)
        return VantleBrightness::Dark;
    if (portalColorScheme == 2u)
        return VantleBrightness::Light;
    return paletteIsDark ? VantleBrightness::Dark : VantleBrightness::Light;
}

std::optional<QString> HostTheme::readPreference(const QString &preferencesPath)
{
    // Preferences writes only through its setters, which the host never calls.
    if (!QFileInfo::exists(preferencesPath))
        return std::nullopt;
    return Preferences::open(preferencesPath)->string(QStringLiteral("appearance.theme"));
}

std::optional<uint> HostTheme::readPortalColorScheme()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    QDBusMessage message =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
                                       QStringLiteral("/org/freedesktop/portal/desktop"),
                                       QStringLiteral("org.freedesktop.portal.Settings"),
                                       QStringLiteral("Read"));
    message << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
    // Blocks the calling thread until the reply or the time-out; a time-out comes back as an error
    // message, which the type check below turns into no answer.
    const QDBusMessage reply = bus.call(message, QDBus::Block, kPortalTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    const QVariant value = unwrapped(reply.arguments().constFirst());
    bool ok = false;
    const uint scheme = value.toUInt(&ok);
    // A failed conversion yields 0, so ok is what tells it from a real 0.
    if (!ok)
        return std::nullopt;
    return scheme;
}

// Lightness runs from 0 to 255: a grey of 127 counts as dark, 128 as light.
bool HostTheme::isDark(const QPalette &palette)
{
    // The same threshold as the library's own fallback, so both choose alike.
    return palette.color(QPalette::Window).lightness() < 128;
}

QColor HostTheme::backgroundColor(VantleBrightness brightness)
{
    return brightness == VantleBrightness::Dark ? QColor(11, 11, 12) : QColor(Qt::white);
}

VantleBrightness HostTheme::applyAtStartup(QApplication &app)
{
    // All three sources are read before choosing, so the portal may cost its full wait even when
    // the preference settles it. The palette is sampled before the theme is applied, so the new
    // theme cannot influence the choice.
    const VantleBrightness brightness = choose(readPreference(Preferences::defaultFilePath()),
                                               readPortalColorScheme(),
                                               isDark(QApplication::palette()));
    VantleAppTheme::standard(brightness).applyTo(app);
    return brightness;
}
