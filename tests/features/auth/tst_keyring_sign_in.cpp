/*
 * Signs in with a password while the login keyring is locked and checks that the failure reaches
 * the user and leaves no session behind. The fixture joins a fake HTTP backend to the real
 * controller, auth service and keychain store. The test then locks the keyring over D-Bus, runs
 * the sign-in to its end and inspects the form, the session and the files on disk. An environment
 * check skips the run elsewhere, where the lock request would go to whatever session bus is
 * present.
 */
#include "core/api/api_client.h"
#include "core/auth/auth_session_controller.h"
#include "core/auth/keychain_secure_store.h"
#include "core/auth/supabase_auth_service.h"
#include "core/binary_messenger.h"
#include "core/http/http_client.h"
#include "core/preferences.h"
#include "core/strings/app_strings.h"
#include "features/auth/auth_form_state.h"

#include "support/await_task.h"
#include "support/fake_auth_service.h"
#include "support/fake_service.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDirIterator>
#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kEmail = u"ada@example.com"_s;
const QString kPassword = u"secret-pass"_s;

// A password sign-in over the real secret service that run_with_keyring.sh starts.
struct KeyringSignIn
{
    // Addresses and key go into config before the controller and client are built from it, and the
    // account is registered before any sign-in. Startup is awaited before the form state exists,
    // so the test begins with an idle controller.
    KeyringSignIn()
    {
        config = envDevConfig();
        config.apiBaseUrl = service.baseUrl();
        config.supabaseUrl = service.baseUrl().toString();
        // Keep this equal to the key that auth is constructed with below.
        config.supabaseAnonKey = u"anon-key"_s;
        auth.addAccount(kEmail, kPassword, u"u1"_s, {});
        controller = std::make_unique<AuthSessionController>(
            config,
            std::make_unique<SupabaseAuthService>(
                secureStore, *preferences, messenger, authTransport),
            *preferences);
        client = std::make_unique<ApiClient>(*controller, config, apiTransport);
        controller->attachApiClient(client.get());
        awaitTask(controller->initialize());
        state = std::make_unique<AuthFormState>(*controller, *client, CaptchaTokenProvider());
        state->setEmail(kEmail);
        state->setPassword(kPassword);
    }

    // Members are destroyed in reverse order, so client dies before controller. Detaching first
    // keeps the controller from holding a pointer to a dead client.
    ~KeyringSignIn() { controller->attachApiClient(nullptr); }

    // Declaration order matters: auth is built on service, and the stores and transports handed to
    // the controller are declared before it, so they outlive it.
    FakeService service;
    FakeAuthService auth{service, u"anon-key"_s};
    AppConfig config;
    KeychainSecureStore secureStore{u"kestrin-keyring-sign-in"_s};
    std::unique_ptr<Preferences> preferences = Preferences::inMemory();
    BinaryMessenger messenger;
    HttpClient authTransport;
    HttpClient apiTransport;
    std::unique_ptr<AuthSessionController> controller;
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<AuthFormState> state;
};

// Locks the login keyring, as a desktop does after a while; unlocking it again needs the
// user's prompt, which nobody answers here.
bool lockLoginKeyring()
{
    QDBusMessage lock = QDBusMessage::createMethodCall(u"org.freedesktop.secrets"_s,
                                                       u"/org/freedesktop/secrets"_s,
                                                       u"org.freedesktop.Secret.Service"_s,
                                                       u"Lock"_s);
    // The Lock method takes an array of object paths. A plain string list would be marshalled with
    // another D-Bus signature and not match.
    lock << QVariant::fromValue(
        QList<QDBusObjectPath>{QDBusObjectPath(u"/org/freedesktop/secrets/collection/login"_s)});
    // The call blocks until it is answered. An error, such as no service on the bus, comes back as
    // another message type and gives false.
    return QDBusConnection::sessionBus().call(lock).type() == QDBusMessage::ReplyMessage;
}

// Files under the run's own home and XDG folders that hold needle in the clear.
QStringList filesHolding(const QByteArray &needle)
{
    // Returns paths and not a bool, so a failed comparison prints where the text was found. A file
    // in an XDG folder inside HOME is listed twice, which does not matter to callers that expect
    // an empty list.
    QStringList found;
    for (const char *variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        QDirIterator files(
            qEnvironmentVariable(variable), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle))
                found.append(file.fileName());
        }
    }
    return found;
}

} // namespace

// Runs against the private secret service of run_with_keyring.sh.
class TestKeyringSignIn : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void lockedKeyringFailsTheSignInWithItsOwnMessage();
};

void TestKeyringSignIn::initTestCase()
{
    // A skip in initTestCase skips the whole class, so the lock request is not sent.
    if (qgetenv("KESTRIN_TEST_SECRET_SERVICE") != "keyring")
        QSKIP("needs the private secret service of run_with_keyring.sh");
}

void TestKeyringSignIn::lockedKeyringFailsTheSignInWithItsOwnMessage()
{
    KeyringSignIn signIn;
    // Locked only after the fixture has finished initialize(), so it is the sign-in that meets the
    // locked keyring.
    QVERIFY(lockLoginKeyring());

    awaitTask(signIn.state->signIn());

    QCOMPARE(signIn.state->errorMessage(),
             std::optional<QString>(u"Could not save your sign-in in the system keyring."_s));
    // One grant shows that the server was asked and that the failed save caused no second attempt.
    QCOMPARE(signIn.auth.counters().passwordGrants, 1);
    QVERIFY(!signIn.controller->user());
    QVERIFY(signIn.controller->accessToken().isEmpty());
    QVERIFY(!signIn.secureStore.isInMemory());
    // Searches for the JSON key of a session and for the e-mail, so a session written as plain
    // text is found whatever its token values are.
    QCOMPARE(filesHolding("refresh_token"), QStringList());
    QCOMPARE(filesHolding(kEmail.toUtf8()), QStringList());
}

QTEST_MAIN(TestKeyringSignIn)
#include "tst_keyring_sign_in.moc"
