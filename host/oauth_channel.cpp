/*
 * Takes sign-in calls from a method channel and runs one session at a time for them. handle()
 * sorts out the method, authenticate() checks the arguments and starts a session from the factory,
 * and finish() turns its outcome into the reply. m_session both owns the running session and marks
 * the channel as busy: it is set before start() and emptied in finish().
 */
#include "oauth_channel.h"

#include "main_window.h"

#include <optional>

namespace {

// Sent for calls refused before a session starts and for sessions that report startFailed; the
// other code answers the outcome failed.
const QString kStartFailed = QStringLiteral("oauth_start_failed");
const QString kSessionFailed = QStringLiteral("oauth_session_failed");

// The arguments as a map from text to text; none when any key or value is something else.
std::optional<QHash<QString, QString>> textMap(const EncodableValue &arguments)
{
    const EncodableMap *map = arguments.as<EncodableMap>();
    if (!map)
        return std::nullopt;
    QHash<QString, QString> texts;
    for (const auto &[key, value] : *map) {
        const QString *keyText = key.as<QString>();
        const QString *valueText = value.as<QString>();
        if (!keyText || !valueText)
            return std::nullopt;
        // If a key's text comes up twice, the first value stays.
        if (!texts.contains(*keyText))
            texts.insert(*keyText, *valueText);
    }
    return texts;
}

// Qt lower-cases a parsed scheme, so "exactly https" is read off the text as sent.
bool hasExactHttpsScheme(const QString &text)
{
    return text.startsWith(QLatin1String("https:"));
}

} // namespace

OAuthChannel::OAuthChannel(BinaryMessenger &messenger,
                           MainWindow *window,
                           SessionFactory sessionFactory,
                           QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_sessionFactory(std::move(sessionFactory))
    , m_channel(messenger, QStringLiteral("vantle/oauth"))
{
    m_channel.setMethodCallHandler(
        [this](const MethodCall &call, const MethodResult &result) { handle(call, result); });
}

OAuthChannel::~OAuthChannel() = default;

void OAuthChannel::handle(const MethodCall &call, const MethodResult &result)
{
    if (!m_window || call.method != QLatin1String("authenticate")) {
        result.notImplemented();
        return;
    }
    authenticate(call.arguments, result);
}

void OAuthChannel::authenticate(const EncodableValue &arguments, const MethodResult &result)
{
    // A second call is refused at once, neither queued nor allowed to replace the running session.
    if (m_session) {
        result.error(kStartFailed);
        return;
    }
    const std::optional<QHash<QString, QString>> texts = textMap(arguments);
    if (!texts) {
        result.error(kStartFailed);
        return;
    }
    // A missing key reads as an empty string and fails the checks below just as an empty value
    // does.
    const QString urlText = texts->value(QStringLiteral("url"));
    const QUrl url(urlText, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !hasExactHttpsScheme(urlText)) {
        result.error(kStartFailed);
        return;
    }
    const QString scheme = texts->value(QStringLiteral("scheme"));
    // Calling an empty std::function would throw, so a missing factory is answered as an error
    // too.
    if (scheme.isEmpty() || !m_sessionFactory) {
        result.error(kStartFailed);
        return;
    }
    std::unique_ptr<WebAuthenticationSession> session = m_sessionFactory(url, urlText, scheme);
    if (!session) {
        result.error(kStartFailed);
        return;
    }
    // Stored before start(), so that a session that finishes inside start() is already there for
    // finish() to release.
    m_session = std::move(session);
    // The lambda holds its own copy of result, since the reply comes after this call has returned.
    // The single-shot connection keeps a repeated signal from replying twice.
    connect(
        m_session.get(),
        &WebAuthenticationSession::finished,
        this,
        [this, result](WebAuthenticationSession::Outcome outcome, const QString &callback) {
            finish(outcome, callback, result);
        },
        Qt::SingleShotConnection);
    m_session->start();
}

// The session is let go before the reply is sent, so a new call made in response to the reply does
// not find the channel busy.
void OAuthChannel::finish(WebAuthenticationSession::Outcome outcome,
                          const QString &callbackUrl,
                          const MethodResult &result)
{
    // The session may be the one reporting; it goes once it is back in the event loop.
    if (m_session)
        m_session.release()->deleteLater();
    switch (outcome) {
    case WebAuthenticationSession::Outcome::callback:
        result.success(callbackUrl);
        break;
    // Cancelling is no error: the reply is a success without a value.
    case WebAuthenticationSession::Outcome::cancelled:
        result.success();
        break;
    case WebAuthenticationSession::Outcome::failed:
        result.error(kSessionFailed);
        break;
    case WebAuthenticationSession::Outcome::startFailed:
        result.error(kStartFailed);
        break;
    }
}
