/*
 * Turns sessions of the hosted client into snapshots and runs sign-in, sign-up, refresh and
 * sign-out through it. initialize() must come first, since it creates the storage and the client;
 * until then sign-in and sign-up throw, while the other calls do nothing or give none. OAuth takes
 * a longer path: the client builds the URL, the host's web session opens it over the method
 * channel, and the returned callback is checked before its code is exchanged. Session changes
 * reach listeners through authStateChanged.
 */
#include "core/auth/supabase_auth_service.h"

#include "core/auth/desktop_auth_storage.h"
#include "core/auth/hosted_auth_client.h"
#include "core/auth/hosted_auth_exception.h"

#include "core/binary_messenger.h"
#include "core/method_channel.h"

#include <QUrlQuery>

namespace {

AuthSessionSnapshot snapshotFromSession(const HostedAuthSession &session)
{
    AuthUser user;
    user.id = session.user.id;
    user.email = session.user.email;
    user.displayName = SupabaseAuthService::displayNameFromMetadata(session.user.userMetadata);
    return AuthSessionSnapshot{session.accessToken, user};
}

// Keeps "no session" as none, so signed-out states and sign-ups without a session pass through
// unchanged.
std::optional<AuthSessionSnapshot> snapshotOf(const std::optional<HostedAuthSession> &session)
{
    if (!session)
        return std::nullopt;
    return snapshotFromSession(*session);
}

// The native return URL named in the redirect's "native_redirect_to"; an absent value is the
// empty URL, an unparsable one none.
std::optional<QUrl> nativeReturnUrl(const QString &redirectUrl)
{
    // The query is taken still encoded and decoded once per value; decoding it first would let an
    // escaped "&" inside the native URL split it into two items.
    const QUrlQuery query(QUrl(redirectUrl).query(QUrl::FullyEncoded));
    const QString value =
        query.queryItemValue(QStringLiteral("native_redirect_to"), QUrl::FullyDecoded);
    const QUrl url(value, QUrl::StrictMode);
    if (!value.isEmpty() && !url.isValid())
        return std::nullopt;
    return url;
}

// Scheme and authority must match the native return URL, and the path must be empty or "/". With
// scheme app and host auth expected, path "/" passes and "/x" is refused; the callback's query is
// not compared. Without a parsable return URL, no callback matches.
bool isExpectedCallback(const QUrl &callback, const std::optional<QUrl> &nativeReturn)
{
    if (!callback.isValid() || !nativeReturn)
        return false;
    const bool pathOk = callback.path().isEmpty() || callback.path() == u"/";
    return callback.scheme().compare(nativeReturn->scheme(), Qt::CaseInsensitive) == 0 &&
           callback.authority() == nativeReturn->authority() && pathOk;
}

} // namespace

// Only stores references, so the five objects must outlive the service.
SupabaseAuthService::SupabaseAuthService(SecureStore &secureStore,
                                         Preferences &preferences,
                                         BinaryMessenger &messenger,
                                         HttpClient &transport,
                                         AppClock &clock,
                                         QObject *parent)
    : QObject(parent)
    , m_secureStore(secureStore)
    , m_preferences(preferences)
    , m_messenger(messenger)
    , m_transport(transport)
    , m_clock(clock)
{}

// Defaulted here, where the types held by the unique_ptr members are complete; the header only
// declares them.
SupabaseAuthService::~SupabaseAuthService() = default;

QCoro::Task<> SupabaseAuthService::initialize(const AppConfig &config)
{
    // Made before the client, which is handed a reference to it.
    m_storage =
        std::make_unique<DesktopAuthStorage>(config.supabaseUrl, m_secureStore, m_preferences);
    m_client = std::make_unique<HostedAuthClient>(
        QUrl(config.supabaseUrl), config.supabaseAnonKey, *m_storage, m_transport, m_clock);
    // The client stores every new session and removes it on sign-out before it tells, so
    // the events are passed on in order as they are.
    connect(m_client.get(),
            &HostedAuthClient::authStateChanged,
            this,
            [this](HostedAuthEvent, const std::optional<HostedAuthSession> &session) {
                Q_EMIT authStateChanged(snapshotOf(session));
            });
    // Runs after the connect, so a session change signalled during start-up is passed on as well.
    co_await m_client->initialize();
}

std::optional<AuthSessionSnapshot> SupabaseAuthService::currentSession() const
{
    return m_client ? snapshotOf(m_client->currentSession()) : std::nullopt;
}

QCoro::Task<std::optional<AuthSessionSnapshot>> SupabaseAuthService::refreshSession()
{
    if (!m_client)
        co_return std::nullopt;
    const HostedAuthSession session = co_await m_client->refreshSession();
    // A session without tokens counts as no session rather than as a snapshot with an empty access
    // token.
    co_return session.hasTokens() ? std::optional(snapshotFromSession(session)) : std::nullopt;
}

QCoro::Task<AuthSignInResult> SupabaseAuthService::signInWithPassword(
    QString email, QString password, std::optional<QString> captchaToken)
{
    if (!m_client)
        throw HostedAuthException(QStringLiteral("Authentication is not initialised."));
    const HostedAuthSession session = co_await m_client->signInWithPassword(
        std::move(email), std::move(password), std::move(captchaToken));
    co_return AuthSignInResult{snapshotFromSession(session)};
}

QCoro::Task<AuthSignUpResult> SupabaseAuthService::signUp(QString email,
                                                          QString password,
                                                          Json data,
                                                          std::optional<QString> captchaToken)
{
    if (!m_client)
        throw HostedAuthException(QStringLiteral("Authentication is not initialised."));
    const std::optional<HostedAuthSession> session = co_await m_client->signUp(
        std::move(email), std::move(password), std::move(data), std::move(captchaToken));
    // A sign-up may succeed without a session; the result then carries none and is not a failure.
    co_return AuthSignUpResult{snapshotOf(session)};
}

QCoro::Task<bool> SupabaseAuthService::signInWithOAuth(QuickLoginProvider provider,
                                                       QString redirectUrl)
{
    if (!m_client)
        throw HostedAuthException(QStringLiteral("Authentication is not initialised."));
    // Parsed before the web session opens, because both the scheme sent to the host and the later
    // callback check depend on it.
    const std::optional<QUrl> nativeReturn = nativeReturnUrl(redirectUrl);
    const QUrl signInUrl = m_client->oauthSignInUrl(
        quickLoginProviderId(provider), redirectUrl, quickLoginProviderScopes(provider));
    EncodableMap arguments{{"url", signInUrl.toString(QUrl::FullyEncoded)}};
    // The host gets the "scheme" key in either case, with a null value when the return URL is
    // unparsable or has no scheme.
    arguments.insert("scheme",
                     nativeReturn && !nativeReturn->scheme().isEmpty()
                         ? EncodableValue(nativeReturn->scheme())
                         : EncodableValue());
    const MethodChannel channel(m_messenger, QStringLiteral("vantle/oauth"));
    // Named values, not conversions inside co_await (g++ 12 destroys those twice).
    const QString method = QStringLiteral("authenticate");
    EncodableValue argumentValue(std::move(arguments));
    const EncodableValue answer = co_await channel.invokeMethod(method, std::move(argumentValue));
    // An answer that is not a text means the web session ended without a callback, which is
    // reported as false and not as an error.
    const QString *callbackText = answer.as<QString>();
    if (!callbackText)
        co_return false;
    // Strict parsing leaves a malformed callback invalid instead of repairing it, and the check
    // below then refuses it.
    const QUrl callback(*callbackText, QUrl::StrictMode);
    if (!isExpectedCallback(callback, nativeReturn))
        throw HostedAuthException(QStringLiteral("Invalid OAuth callback."));
    // Reached only with a matching callback; an exception from the exchange goes to the caller, so
    // true means that it completed.
    co_await m_client->exchangeCodeForSession(callback);
    co_return true;
}

QCoro::Task<> SupabaseAuthService::signOut()
{
    if (m_client)
        co_await m_client->signOut();
}

std::optional<QString> SupabaseAuthService::displayNameFromMetadata(const Json &metadata)
{
    // A missing or null key moves on to the next one, but any other non-text value ends the
    // search: full_name null with name "Sam" gives "Sam", full_name 7 with name "Sam" gives none.
    for (const char *key : {"full_name", "display_name", "name"}) {
        const Json *value = JsonRead::find(metadata, key);
        if (!value || value->is_null())
            continue;
        if (value->is_string())
            return JsonRead::toString(*value);
        return std::nullopt;
    }
    return std::nullopt;
}
