/*
 * Delivers one portal setting over D-Bus. follow() subscribes to changes and sends an asynchronous
 * read; both paths end in valueReceived, which can fire many times. The number of variant layers
 * differs by path, and unwrapped() brings the values to the same form.
 */
#include "platform/desktop_portal_setting.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
// A desktop without a portal must not hold anything back for long.
constexpr int kReadTimeoutMs = 1000;

} // namespace

DesktopPortalSetting::DesktopPortalSetting(const QString &group,
                                           const QString &key,
                                           QObject *parent)
    : QObject(parent), m_group(group), m_key(key)
{}

DesktopPortalSetting::~DesktopPortalSetting() = default;

void DesktopPortalSetting::follow(const QDBusConnection &bus)
{
    if (!bus.isConnected())
        return;
    // Subscribed before the read, so a change made while the reply is under way is not missed.
    QDBusConnection(bus).connect(kPortalService,
                                 kPortalPath,
                                 kSettingsInterface,
                                 QStringLiteral("SettingChanged"),
                                 this,
                                 SLOT(handleSettingChanged(QString, QString, QDBusVariant)));
    read(bus, QStringLiteral("ReadOne"));
}

void DesktopPortalSetting::read(const QDBusConnection &bus, const QString &method)
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettingsInterface, method);
    message << m_group << m_key;
    // The watcher is a child of this object, so destroying the object drops the pending reply;
    // otherwise the handler deletes the watcher.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, kReadTimeoutMs), this);
    connect(watcher,
            &QDBusPendingCallWatcher::finished,
            this,
            [this, bus, method](QDBusPendingCallWatcher *finished) {
                finished->deleteLater();
                const QDBusPendingReply<QDBusVariant> reply = *finished;
                // The fallback runs at most once, because a failed Read does not match ReadOne. A
                // timeout or another error emits nothing.
                if (reply.isError()) {
                    // Portals before version 2 only have Read.
                    if (method == QStringLiteral("ReadOne") &&
                        reply.error().type() == QDBusError::UnknownMethod)
                        read(bus, QStringLiteral("Read"));
                    return;
                }
                Q_EMIT valueReceived(reply.argumentAt(0));
            });
}

QVariant DesktopPortalSetting::unwrapped(const QVariant &value)
{
    QVariant inner = value;
    // A value that Read wrapped twice takes two rounds; the limit of four ends the loop on deeper
    // nesting.
    for (int depth = 0; depth < 4 && inner.metaType() == QMetaType::fromType<QDBusVariant>();
         ++depth)
        inner = qvariant_cast<QDBusVariant>(inner).variant();
    return inner;
}

void DesktopPortalSetting::handleSettingChanged(const QString &group,
                                                const QString &key,
                                                const QDBusVariant &value)
{
    // The subscription does not filter by setting, so changes of other keys arrive here too.
    if (group != m_group || key != m_key)
        return;
    // Takes off one layer, whereas the read passes its reply argument on with the QDBusVariant
    // still around it.
    Q_EMIT valueReceived(value.variant());
}
