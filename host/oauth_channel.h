#pragma once

#include "core/method_channel.h"
#include "web_authentication_session.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>

class MainWindow;

// Answers "vantle/oauth": "authenticate" runs one web sign-in at a time for the main window
// and replies with the callback URL, none when the user cancelled, or an error that carries
// only its code. Every other method, and every call once the window is gone, is not
// implemented.
class OAuthChannel : public QObject
{
    Q_OBJECT

public:
    // The session of one call: the sign-in URL as parsed and as sent, and the callback scheme.
    using SessionFactory = std::function<std::unique_ptr<WebAuthenticationSession>(
        const QUrl &url, const QString &urlText, const QString &scheme)>;

    OAuthChannel(BinaryMessenger &messenger,
                 MainWindow *window,
                 SessionFactory sessionFactory,
                 QObject *parent = nullptr);
    ~OAuthChannel() override;

    bool hasSession() const { return m_session != nullptr; }

private:
    void handle(const MethodCall &call, const MethodResult &result);
    void authenticate(const EncodableValue &arguments, const MethodResult &result);
    void finish(WebAuthenticationSession::Outcome outcome,
                const QString &callbackUrl,
                const MethodResult &result);

    QPointer<MainWindow> m_window;
    SessionFactory m_sessionFactory;
    std::unique_ptr<WebAuthenticationSession> m_session;
    MethodChannel m_channel;
};
