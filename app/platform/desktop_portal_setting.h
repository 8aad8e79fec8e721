#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

class QDBusConnection;
class QDBusVariant;

// One setting of the desktop portal (a key in a group such as "org.freedesktop.appearance"):
// read once, asynchronously, when following starts, then followed through the portal's change
// signal. Values are passed on as the portal sent them; unwrapped() takes off the D-Bus
// variants around them.
class DesktopPortalSetting : public QObject
{
    Q_OBJECT

public:
    DesktopPortalSetting(const QString &group, const QString &key, QObject *parent = nullptr);
    ~DesktopPortalSetting() override;

    void follow(const QDBusConnection &bus);

    // The value inside the D-Bus variants it may be wrapped in (Read wraps it twice).
    static QVariant unwrapped(const QVariant &value);

Q_SIGNALS:
    void valueReceived(const QVariant &value);

public Q_SLOTS:
    // The portal's change signal; other settings are ignored.
    void handleSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void read(const QDBusConnection &bus, const QString &method);

    QString m_group;
    QString m_key;
};
