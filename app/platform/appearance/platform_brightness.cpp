#include "platform/appearance/platform_brightness.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString kColorSchemeKey = QStringLiteral("color-scheme");
constexpr int kReadTimeoutMs = 1000;

} // namespace

PlatformBrightness::PlatformBrightness(VantleBrightness initial, QObject *parent)
    : QObject(parent), m_brightness(initial)
{}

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
    if (!bus.isConnected())
        return;
    QDBusConnection(bus).connect(kPortalService,
                                 kPortalPath,
                                 kSettingsInterface,
                                 QStringLiteral("SettingChanged"),
                                 this,
                                 SLOT(handleSettingChanged(QString, QString, QDBusVariant)));
    read(bus, QStringLiteral("ReadOne"));
}

void PlatformBrightness::read(const QDBusConnection &bus, const QString &method)
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettingsInterface, method);
    message << kAppearanceGroup << kColorSchemeKey;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, kReadTimeoutMs), this);
    connect(watcher,
            &QDBusPendingCallWatcher::finished,
            this,
            [this, bus, method](QDBusPendingCallWatcher *finished) {
                finished->deleteLater();
                const QDBusPendingReply<QDBusVariant> reply = *finished;
                if (reply.isError()) {
                    // Portals before version 2 only have Read.
                    if (method == QStringLiteral("ReadOne") &&
                        reply.error().type() == QDBusError::UnknownMethod)
                        read(bus, QStringLiteral("Read"));
                    return;
                }
                if (const auto brightness = fromPortalValue(reply.argumentAt(0)))
                    setBrightness(*brightness);
            });
}

std::optional<VantleBrightness> PlatformBrightness::fromPortalValue(const QVariant &value)
{
    QVariant inner = value;
    for (int depth = 0; depth < 4 && inner.metaType() == QMetaType::fromType<QDBusVariant>();
         ++depth)
        inner = qvariant_cast<QDBusVariant>(inner).variant();
    const int type = inner.metaType().id();
    if (type != QMetaType::UInt && type != QMetaType::Int && type != QMetaType::UChar)
        return std::nullopt;
    const uint scheme = inner.toUInt();
    if (scheme == 1)
        return VantleBrightness::Dark;
    if (scheme == 2)
        return VantleBrightness::Light;
    return std::nullopt;
}

void PlatformBrightness::handleSettingChanged(const QString &group,
                                              const QString &key,
                                              const QDBusVariant &value)
{
    if (group != kAppearanceGroup || key != kColorSchemeKey)
        return;
    if (const auto brightness = fromPortalValue(value.variant()))
        setBrightness(*brightness);
}
