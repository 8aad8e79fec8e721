#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

class DesktopPortalSetting;
class QDBusConnection;
class QDBusVariant;

// Whether the desktop asks for reduced motion, read from the desktop portal's
// "enable-animations" setting. The read is asynchronous and starts false, so nothing waits for
// the bus at start; the portal's change signal is followed afterwards.
class ReducedMotion : public QObject
{
    Q_OBJECT

public:
    // Reads nothing until followDesktop().
    explicit ReducedMotion(QObject *parent = nullptr);
    ~ReducedMotion() override;

    // One per application, following the session bus.
    static ReducedMotion &instance();

    bool isReduced() const { return m_override.value_or(m_desktopReduced); }
    bool desktopReduced() const { return m_desktopReduced; }

    // Wins over the desktop while set; nullopt returns to the desktop's value.
    void setOverride(std::optional<bool> reduced);

    void followDesktop(const QDBusConnection &bus);

    // The reduced-motion flag for a portal value of "enable-animations" (a boolean, possibly
    // wrapped in D-Bus variants); nullopt for anything else.
    static std::optional<bool> reducedFromPortalValue(const QVariant &value);

Q_SIGNALS:
    void changed(bool reduced);

private Q_SLOTS:
    // A change from the portal, handed on to the setting (the bus delivers it there directly).
    void handleSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void applyDesktop(bool reduced);

    DesktopPortalSetting *m_animations;
    std::optional<bool> m_override;
    bool m_desktopReduced = false;
};
