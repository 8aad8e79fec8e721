/*
 * Asks the desktop portal over D-Bus which proxies serve a URL and rewrites the answer as proxy
 * settings text. The two steps are independent: the lookup yields the raw list or none, and the
 * conversion picks one entry from such a list without touching the bus.
 */
#include "features/dev_agent/engine/development_system_proxy.h"

#include "core/async_wakeup.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// As long as the system settings are waited for on a Mac.
constexpr int kLookupLimitMs = 2000;

QString setting(const QString &prefix, const QString &host, int port)
{
    return u"  %1Enable : 1\n  %1Proxy : %2\n  %1Port : %3\n"_s.arg(prefix, host).arg(port);
}

} // namespace

QString DevelopmentSystemProxy::settingsFromPortal(const QStringList &answer)
{
    for (const QString &entry : answer) {
        const QUrl proxy(entry.trimmed());
        const QString scheme = proxy.scheme().toLower();
        const QString host = proxy.host();
        if (host.isEmpty())
            continue;
        QString body;
        if (scheme == u"http"_s || scheme == u"https"_s) {
            const int port = proxy.port(scheme == u"https"_s ? 443 : 80);
            body = setting(u"HTTP"_s, host, port) + setting(u"HTTPS"_s, host, port);
        } else if (scheme.startsWith(u"socks"_s)) {
            body = setting(u"SOCKS"_s, host, proxy.port(1080));
        } else {
            continue;
        }
        return u"<dictionary> {\n"_s + body + u"}\n"_s;
    }
    // Empty text means that no proxy is set, which a reader of the settings takes like a failed
    // lookup.
    return {};
}

QCoro::Task<std::optional<QStringList>> DevelopmentSystemProxy::lookUp(QDBusConnection bus,
                                                                       QUrl target)
{
    if (!bus.isConnected() || !target.isValid() || target.isRelative())
        co_return std::nullopt;
    QDBusMessage message = QDBusMessage::createMethodCall(u"org.freedesktop.portal.Desktop"_s,
                                                          u"/org/freedesktop/portal/desktop"_s,
                                                          u"org.freedesktop.portal.ProxyResolver"_s,
                                                          u"Lookup"_s);
    message << target.toString(QUrl::FullyEncoded);
    QDBusPendingCallWatcher watcher(bus.asyncCall(message, kLookupLimitMs));
    const auto wakeup = std::make_shared<AsyncWakeup>();
    QObject::connect(&watcher,
                     &QDBusPendingCallWatcher::finished,
                     wakeup.get(),
                     [raw = wakeup.get()] { raw->wake(); });
    // The state is tested before each wait, so a call that has already finished is not waited for,
    // and a wakeup that comes too early only leads to another wait.
    while (!watcher.isFinished())
        co_await wakeup->wait();
    const QDBusPendingReply<QStringList> reply = watcher;
    // A timeout, a missing portal and a refused call all arrive as an error reply.
    if (reply.isError())
        co_return std::nullopt;
    co_return reply.value();
}
