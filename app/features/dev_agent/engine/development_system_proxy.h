#pragma once

#include <QCoroTask>
#include <QDBusConnection>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The system proxy settings read the Linux way, written in the form "scutil --proxy" prints,
// so that developmentProxyEnvironment takes them as it takes a Mac's.
class DevelopmentSystemProxy
{
public:
    // What the desktop portal's proxy resolver answered for one URL (proxy URIs, "direct://"
    // for none), as settings: the first usable proxy, an HTTP one for HTTP and HTTPS alike, a
    // SOCKS one as SOCKS. The portal decides exclusions itself, so there are none.
    static QString settingsFromPortal(const QStringList &answer);

    // org.freedesktop.portal.ProxyResolver.Lookup of target on bus; none without a bus, a
    // portal or an answer within 2 s.
    static QCoro::Task<std::optional<QStringList>> lookUp(QDBusConnection bus, QUrl target);
};
