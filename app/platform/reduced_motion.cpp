/*
 * Keeps one effective reduced-motion flag from two sources, an optional override and the desktop's
 * portal setting, and emits changed() only when a new input from either alters the result.
 */
#include "platform/reduced_motion.h"

#include "platform/desktop_portal_setting.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QPointer>

ReducedMotion::ReducedMotion(QObject *parent)
    : QObject(parent)
    , m_animations(new DesktopPortalSetting(
          QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"), this))
{
    connect(
        m_animations, &DesktopPortalSetting::valueReceived, this, [this](const QVariant &value) {
            if (const std::optional<bool> reduced = reducedFromPortalValue(value))
                applyDesktop(*reduced);
        });
}

ReducedMotion::~ReducedMotion() = default;

ReducedMotion &ReducedMotion::instance()
{
    static QPointer<ReducedMotion> shared;
    // The application object owns the instance and deletes it with itself; the QPointer then reads
    // null, so a later call builds a new one rather than returning a dangling reference.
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
    m_animations->follow(bus);
}

std::optional<bool> ReducedMotion::reducedFromPortalValue(const QVariant &value)
{
    const QVariant inner = DesktopPortalSetting::unwrapped(value);
    // The type must match exactly, because QVariant would also convert numbers and strings to a
    // bool.
    if (inner.metaType() != QMetaType::fromType<bool>())
        return std::nullopt;
    // The setting has the opposite sense: animations enabled (true) gives reduced false.
    return !inner.toBool();
}

void ReducedMotion::handleSettingChanged(const QString &group,
                                         const QString &key,
                                         const QDBusVariant &value)
{
    m_animations->handleSettingChanged(group, key, value);
}

void ReducedMotion::applyDesktop(bool reduced)
{
    // Under an override the desktop's value is stored without a signal, and shows once the
    // override is cleared.
    const bool before = isReduced();
    m_desktopReduced = reduced;
    if (isReduced() != before)
        Q_EMIT changed(isReduced());
}
