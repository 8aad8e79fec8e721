#include "platform/reduced_motion.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QPointer>

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kInterfaceGroup = QStringLiteral("org.gnome.desktop.interface");
const QString kAnimationsKey = QStringLiteral("enable-animations");
// A desktop without a portal must not hold the animations back for long.
constexpr int kReadTimeoutMs = 1000;

} // namespace

ReducedMotion::ReducedMotion(QObject *parent) : QObject(parent)
{}

ReducedMotion::~ReducedMotion() = default;

ReducedMotion &ReducedMotion::instance()
{
    static QPointer<ReducedMotion> shared;
    if (!shared) {
        shared = new ReducedMotion(QCoreApplication::instance());
        shared->followDesktop(QDBusConnection::sessionBus());
    }
    return *shared;
}

void ReducedMotion::setOverride(std::optional<bool> reduced)
{
    const bool before = isReduced();
    m_override = reduced;
    if (isReduced() != before)
        Q_EMIT changed(isReduced());
}

void ReducedMotion::followDesktop(const QDBusConnection &bus)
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

void ReducedMotion::read(const QDBusConnection &bus, const QString &method)
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettingsInterface, method);
    message << kInterfaceGroup << kAnimationsKey;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, kReadTimeoutMs), this);
    connect(watcher,
            &QDBusPendingCallWatcher::finished,
            this,
            [this, bus, method](QDBusPendingCallWatcher *finished) {
                finished->deleteLater();
                const QDBusPendingReply<QDBusVariant> reply = *finished;
                if (reply.isError()) {
                    // Portals before version 2 only have Read, which wraps the value twice.
                    if (method == QStringLiteral("ReadOne") &&
                        reply.error().type() == QDBusError::UnknownMethod)
                        read(bus, QStringLiteral("Read"));
                    return;
                }
                if (const std::optional<bool> reduced = reducedFromPortalValue(reply.argumentAt(0)))
                    applyDesktop(*reduced);
            });
}

std::optional<bool> ReducedMotion::reducedFromPortalValue(const QVariant &value)
{
    QVariant inner = value;
    for (int depth = 0; depth < 4 && inner.metaType() == QMetaType::fromType<QDBusVariant>();
         ++depth)
        inner = qvariant_cast<QDBusVariant>(inner).variant();
    if (inner.metaType() != QMetaType::fromType<bool>())
        return std::nullopt;
    return !inner.toBool();
}

void ReducedMotion::handleSettingChanged(const QString &group,
                                         const QString &key,
                                         const QDBusVariant &value)
{
    if (group != kInterfaceGroup || key != kAnimationsKey)
        return;
    if (const std::optional<bool> reduced = reducedFromPortalValue(value.variant()))
        applyDesktop(*reduced);
}

void ReducedMotion::applyDesktop(bool reduced)
{
    const bool before = isReduced();
    m_desktopReduced = reduced;
    if (isReduced() != before)
        Q_EMIT changed(isReduced());
}
