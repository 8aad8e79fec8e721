/*
 * Calls the host's sign-in channel from the app end of a linked messenger pair and checks the
 * answer: the callback text, a null value or an error code. Tests of arguments, overlap and
 * outcomes use a fake session that the test finishes by hand. Tests that call useRealSessions()
 * run real browser sessions instead, with a shell script as the browser and xdg-mime finding the
 * scheme's handler. Before each test, init() points the process environment at a temporary
 * directory and builds new objects. Child processes inherit that environment, so it must be
 * complete before a tool or session starts.
 */
#include "browser_authentication_session.h"
#include "callback_hand_over.h"
#include "core/app_config.h"
#include "core/binary_messenger.h"
#include "core/method_channel.h"
#include "core/missing_handler_exception.h"
#include "core/platform_channel_exception.h"
#include "core/strings/app_strings.h"
#include "main_window.h"
#include "oauth_channel.h"
#include "scheme_handler_entry.h"
#include "support/await_task.h"
#include "support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Does nothing by itself: start() only sets a flag, and the call stays pending until the test
// calls finish(). The factory hands ownership to the channel, so the raw pointers in m_sessions
// must not be used once a session has ended.
class FakeSession : public WebAuthenticationSession
{
public:
    void start() override { started = true; }
    // The default callback is a null string, for the outcomes that carry no address.
    void finish(Outcome outcome, const QString &callback = {})
    {
        Q_EMIT finished(outcome, callback);
    }

    bool started = false;
};

// Plays the browser: notes the address it was asked to open and, when told a callback,
// follows the final redirect as a browser does, through the scheme's default handler.
const char kFakeBrowser[] = R"(#!/bin/sh
printf '%s\n' "$1" >> "$FAKE_BROWSER_LOG"
[ -n "$FAKE_BROWSER_CALLBACK" ] || exit 0
scheme=${FAKE_BROWSER_CALLBACK%%:*}
entry=$(xdg-mime query default "x-scheme-handler/$scheme")
[ -n "$entry" ] || exit 4
exec_line=$(sed -n 's/^Exec=//p' "$XDG_DATA_HOME/applications/$entry")
eval "set -- ${exec_line% %u}"
exec "$@" "$FAKE_BROWSER_CALLBACK"
)";

// Exec names the program without a path, so it is found through PATH, where init() puts the
// temporary bin directory first.
const char kFakeBrowserEntry[] = "[Desktop Entry]\nType=Application\nName=Fake browser\n"
                                 "Exec=fake-browser %u\nMimeType=x-scheme-handler/https;\n";

// Makes every other program the scheme's default handler.
const char kForeignXdgMime[] = R"(#!/bin/sh
[ "$1" = query ] && echo other-browser.desktop
exit 0
)";

// Notes each call in $XDG_MIME_LOG, then runs the real tool (its path replaces @REAL@).
const char kLoggingXdgMime[] = R"(#!/bin/sh
printf '%s\n' "$*" >> "$XDG_MIME_LOG"
exec "@REAL@" "$@"
)";

// Replaces the file and makes it runnable for its owner only. The file is closed before it becomes
// runnable, because Linux refuses to execute a file that is still open for writing. Returns false
// if it can't be opened or its permissions can't be set.
bool writeExecutable(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(contents);
    file.close();
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

// Qt Test runs init() and cleanup() around each data row as well as each plain test, so no row
// sees the objects of another.
class TstHostOAuth : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void refusedArguments_data();
    void refusedArguments();
    void otherMethodsAndAGoneWindowAreNotImplemented();
    void secondCallWhileOneRuns();
    void outcomes_data();
    void outcomes();

    void desktopEntry();
    void cancelAnswersNone();
    void foreignDefaultHandlerRefusesTheStart();
    void registersOnlyWhenNotTheHandler_data();
    void registersOnlyWhenNotTheHandler();
    void handOverOnlyOfTheSchemeAndOnlyOnce();
    void roundTripThroughTheBrowser();

private:
    void useRealSessions();
    QCoro::Task<EncodableValue> authenticate(EncodableValue arguments);
    EncodableValue validArguments() const;
    static QString errorCode(QCoro::Task<EncodableValue> task);

    QString m_scheme;
    // PATH as it was before the first test. init() prepends to this copy, so the bin directories
    // of earlier tests don't pile up.
    QString m_originalPath;
    std::unique_ptr<QTemporaryDir> m_env;
    std::unique_ptr<BinaryMessenger> m_host;
    std::unique_ptr<BinaryMessenger> m_app;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<OAuthChannel> m_channel;
    // Not owned; in order of creation. Stays empty in tests that switch to real sessions.
    QList<FakeSession *> m_sessions;
    // One entry for each call of the fake factory: the parsed URL, the address as text, then the
    // scheme.
    QList<QStringList> m_factoryCalls;
};

// The scheme must be read here and not in init(): Qt Test calls a _data function before init(),
// and registersOnlyWhenNotTheHandler_data() already needs it.
void TstHostOAuth::initTestCase()
{
    m_scheme = AppConfig::fromEnvironment().stripeReturnScheme;
    m_originalPath = qEnvironmentVariable("PATH");
}

void TstHostOAuth::init()
{
    m_env = std::make_unique<QTemporaryDir>();
    QVERIFY(m_env->isValid());
    const QDir root(m_env->path());
    for (const char *dir : {"data/applications", "config", "run", "bin", "sysdata"})
        QVERIFY(root.mkpath(QString::fromLatin1(dir)));
    // The XDG runtime directory has to be accessible to its owner alone; the hand-over socket is
    // created in it.
    QVERIFY(QFile::setPermissions(root.filePath(u"run"_s),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("XDG_DATA_HOME", root.filePath(u"data"_s).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", root.filePath(u"config"_s).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", root.filePath(u"run"_s).toLocal8Bit());
    // This directory stays empty, so desktop entries installed on the machine take no part in
    // handler lookups.
    qputenv("XDG_DATA_DIRS", root.filePath(u"sysdata"_s).toLocal8Bit());
    // With bin first, fake-browser is found there, and a test can shadow xdg-mime by writing its
    // own script. The rest of PATH still supplies the shell, sed and the real xdg-mime.
    qputenv("PATH", (root.filePath(u"bin"_s) + u':' + m_originalPath).toLocal8Bit());
    qputenv("BROWSER", "fake-browser");
    qputenv("FAKE_BROWSER_LOG", root.filePath(u"browser.log"_s).toLocal8Bit());
    // A value left by an earlier test would make the fake browser deliver a callback in tests that
    // need the call to stay pending.
    qunsetenv("FAKE_BROWSER_CALLBACK");
    // The xdg tools choose desktop-specific helpers from these variables. Without them they take
    // the generic route, which honours BROWSER and the files written here.
    for (const char *name :
         {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
        qunsetenv(name);
    QVERIFY(writeExecutable(root.filePath(u"bin/fake-browser"_s), kFakeBrowser));
    QFile entry(root.filePath(u"data/applications/fake-browser.desktop"_s));
    QVERIFY(entry.open(QIODevice::WriteOnly));
    entry.write(kFakeBrowserEntry);
    entry.close();
    // Must follow the variables above: the child inherits them, so the association goes into the
    // temporary config directory and not the user's own.
    QCOMPARE(
        QProcess::execute(u"xdg-mime"_s,
                          {u"default"_s, u"fake-browser.desktop"_s, u"x-scheme-handler/https"_s}),
        0);

    m_host = std::make_unique<BinaryMessenger>();
    m_app = std::make_unique<BinaryMessenger>();
    BinaryMessenger::link(*m_host, *m_app);
    m_window =
        std::make_unique<MainWindow>(MainWindow::Options{VantleBrightness::Light, nullptr, 8s});
    m_window->resize(900, 640);
    m_sessions.clear();
    m_factoryCalls.clear();
    // The raw pointer is noted before ownership leaves the lambda. The session isn't started here;
    // that is left to the channel, and secondCallWhileOneRuns() checks it.
    m_channel = std::make_unique<OAuthChannel>(
        *m_host,
        m_window.get(),
        [this](const QUrl &url, const QString &text, const QString &scheme) {
            m_factoryCalls.append({url.toString(), text, scheme});
            auto session = std::make_unique<FakeSession>();
            m_sessions.append(session.get());
            return session;
        });
}

// Users go before what they use: the channel holds the window and the host messenger, so it is
// first. The temporary directory is last, as its destructor deletes the files. Resetting a window
// that a test has already dropped does nothing.
void TstHostOAuth::cleanup()
{
    m_channel.reset();
    m_window.reset();
    m_app.reset();
    m_host.reset();
    m_env.reset();
}

// Replaces the fake factory from init() with one that builds real sessions. Call it before
// authenticate(); the window is shown so that its widgets can be clicked.
void TstHostOAuth::useRealSessions()
{
    m_window->show();
    // Without this reset, make_unique would build the new channel while the old one still existed
    // on the same messenger, and the old destructor would run after the new constructor.
    m_channel.reset();
    m_channel = std::make_unique<OAuthChannel>(
        *m_host, m_window.get(), [this](const QUrl &, const QString &text, const QString &scheme) {
            // The parsed URL is ignored. The session gets the address as text, so escapes such as
            // "%2F" aren't rewritten on the way.
            BrowserAuthenticationSession::Options options;
            options.programPath = TestPaths::build(KESTRIN_PROGRAM);
            options.urlText = text;
            options.scheme = scheme;
            options.window = m_window->centralWidget();
            options.strings = &AppStrings::english();
            return std::make_unique<BrowserAuthenticationSession>(std::move(options));
        });
}

// Not a coroutine: it hands on the task from invokeMethod(), and peer is already destroyed when
// the caller awaits that task.
QCoro::Task<EncodableValue> TstHostOAuth::authenticate(EncodableValue arguments)
{
    const MethodChannel peer(*m_app, u"vantle/oauth"_s);
    return peer.invokeMethod(u"authenticate"_s, std::move(arguments));
}

// The state holds an escaped slash, "a%2Fb", so a step that decodes or rewrites the address shows
// up in the comparisons.
EncodableValue TstHostOAuth::validArguments() const
{
    return EncodableValue(
        EncodableMap{{"url", u"https://auth.example.test/authorize?provider=github&state=a%2Fb"_s},
                     {"scheme", m_scheme}});
}

// Awaits the call and turns its result into text for QCOMPARE. Success and an error with extra
// content give texts of their own, so a wrong outcome fails with a readable message.
QString TstHostOAuth::errorCode(QCoro::Task<EncodableValue> task)
{
    try {
        awaitTask(std::move(task));
    } catch (const PlatformChannelException &error) {
        // The host's errors carry only a code.
        if (!error.errorMessage().isNull() || !error.details().is<std::monostate>())
            return u"error with a message"_s;
        return error.code();
    }
    return u"no error"_s;
}

void TstHostOAuth::refusedArguments_data()
{
    QTest::addColumn<EncodableValue>("arguments");
    const QString https = u"https://auth.example.test/authorize"_s;
    const auto map = [](std::initializer_list<EncodableMap::Entry> entries) {
        return EncodableValue(EncodableMap(entries));
    };
    QTest::newRow("http") << map(
        {{"url", u"http://auth.example.test/authorize"_s}, {"scheme", u"kestrin"_s}});
    // QUrl lower-cases a scheme when parsing, so a check on the parsed URL alone would accept this
    // row and the next. Both expect a refusal, which ties the rule to the text as sent.
    QTest::newRow("HTTPS in capitals")
        << map({{"url", u"HTTPS://auth.example.test/"_s}, {"scheme", u"kestrin"_s}});
    QTest::newRow("Https mixed") << map(
        {{"url", u"Https://auth.example.test/"_s}, {"scheme", u"kestrin"_s}});
    QTest::newRow("url missing") << map({{"scheme", u"kestrin"_s}});
    QTest::newRow("url empty") << map({{"url", QString()}, {"scheme", u"kestrin"_s}});
    QTest::newRow("url does not parse")
        << map({{"url", u"https://auth example.test/%zz"_s}, {"scheme", u"kestrin"_s}});
    // Parses as a URL with the path "authorize" and an empty host, so validity alone isn't enough
    // to accept it.
    QTest::newRow("url without a host")
        << map({{"url", u"https:authorize"_s}, {"scheme", u"kestrin"_s}});
    QTest::newRow("scheme empty") << map({{"url", https}, {"scheme", QString()}});
    QTest::newRow("scheme missing") << map({{"url", https}});
    QTest::newRow("scheme a number") << map({{"url", https}, {"scheme", 7}});
    // The key is present with a null value, unlike the "scheme missing" row, where there is no
    // key.
    QTest::newRow("scheme null") << map({{"url", https}, {"scheme", EncodableValue()}});
    // Both required entries are good; the extra integer key alone must get the whole map refused.
    QTest::newRow("key not a text") << map({{"url", https}, {"scheme", u"kestrin"_s}, {1, u"x"_s}});
    QTest::newRow("a list") << EncodableValue(EncodableList{EncodableValue(https)});
    QTest::newRow("no arguments") << EncodableValue();
}

// The refusal has to come before the factory is called, so a bad request neither creates a session
// nor blocks the next one.
void TstHostOAuth::refusedArguments()
{
    QFETCH(EncodableValue, arguments);
    QCOMPARE(errorCode(authenticate(arguments)), u"oauth_start_failed"_s);
    QVERIFY(m_factoryCalls.isEmpty());
    QVERIFY(!m_channel->hasSession());
}

void TstHostOAuth::otherMethodsAndAGoneWindowAreNotImplemented()
{
    const MethodChannel peer(*m_app, u"vantle/oauth"_s);
    QVERIFY_THROWS_EXCEPTION(MissingHandlerException,
                             awaitTask(peer.invokeMethod(u"cancel"_s, validArguments())));
    // The channel was given a plain pointer to this window. After the deletion a valid call must
    // be answered as not implemented, without reaching the factory.
    m_window.reset();
    QVERIFY_THROWS_EXCEPTION(MissingHandlerException, awaitTask(authenticate(validArguments())));
    QVERIFY(m_factoryCalls.isEmpty());
}

// The overlapping call gets an error at once, creates no session and leaves the first call
// pending, which can then still finish with its own callback.
void TstHostOAuth::secondCallWhileOneRuns()
{
    QCoro::Task<EncodableValue> first = authenticate(validArguments());
    // The call arrives through the event loop, so the session may not exist yet when
    // authenticate() returns.
    QTRY_COMPARE(m_sessions.size(), 1);
    QVERIFY(m_sessions.first()->started);
    QCOMPARE(m_factoryCalls.first().at(1),
             u"https://auth.example.test/authorize?provider=github&state=a%2Fb"_s);
    QCOMPARE(m_factoryCalls.first().at(2), m_scheme);

    QCOMPARE(errorCode(authenticate(validArguments())), u"oauth_start_failed"_s);
    QCOMPARE(m_sessions.size(), 1);
    QVERIFY(!first.isReady());

    // Exactly as delivered: a parser would rewrite "%7e" and drop nothing else.
    const QString callback = m_scheme + u"://login-callback?code=%7eA1&state=x#frag"_s;
    m_sessions.first()->finish(WebAuthenticationSession::Outcome::callback, callback);
    QCOMPARE(awaitTask(std::move(first)), EncodableValue(callback));
    QVERIFY(!m_channel->hasSession());
}

void TstHostOAuth::outcomes_data()
{
    QTest::addColumn<WebAuthenticationSession::Outcome>("outcome");
    QTest::addColumn<QString>("expectedError");
    // An empty expected error stands for a null answer: cancelling is a normal result, not an
    // error.
    QTest::newRow("cancelled") << WebAuthenticationSession::Outcome::cancelled << QString();
    QTest::newRow("failed") << WebAuthenticationSession::Outcome::failed
                            << u"oauth_session_failed"_s;
    QTest::newRow("did not start")
        << WebAuthenticationSession::Outcome::startFailed << u"oauth_start_failed"_s;
}

void TstHostOAuth::outcomes()
{
    QFETCH(WebAuthenticationSession::Outcome, outcome);
    QFETCH(QString, expectedError);
    QCoro::Task<EncodableValue> call = authenticate(validArguments());
    QTRY_COMPARE(m_sessions.size(), 1);
    m_sessions.first()->finish(outcome);
    if (expectedError.isEmpty())
        QCOMPARE(awaitTask(std::move(call)), EncodableValue());
    else
        QCOMPARE(errorCode(std::move(call)), expectedError);
    // The next sign-in is accepted.
    QCoro::Task<EncodableValue> next = authenticate(validArguments());
    // Reaching two sessions shows that the first outcome released the channel. From here only
    // last() may be used, as the first pointer can be stale.
    QTRY_COMPARE(m_sessions.size(), 2);
    m_sessions.last()->finish(WebAuthenticationSession::Outcome::cancelled);
    QCOMPARE(awaitTask(std::move(next)), EncodableValue());
}

void TstHostOAuth::desktopEntry()
{
    QVERIFY(SchemeHandlerEntry::isValidScheme(u"kestrin-dev"_s));
    QVERIFY(SchemeHandlerEntry::isValidScheme(u"a1+b.c"_s));
    // The scheme becomes part of a file name, so path characters must be refused. The next row
    // refuses a leading digit, although digits are accepted later on, as in "a1+b.c".
    QVERIFY(!SchemeHandlerEntry::isValidScheme(u"../x"_s));
    QVERIFY(!SchemeHandlerEntry::isValidScheme(u"1abc"_s));
    QVERIFY(!SchemeHandlerEntry::isValidScheme(u"a b"_s));
    // A quote in the path is escaped twice: first as \" for the quoted Exec argument, then with
    // the backslash doubled for the desktop file's string rules, so the file holds \\" for each
    // one. The scheme given as "Kestrin" keeps its capital in Name but is lower-case in MimeType.
    QCOMPARE(SchemeHandlerEntry::contents(u"/opt/My \"App\"/kestrin"_s, u"Kestrin"_s),
             QByteArray("[Desktop Entry]\nType=Application\nName=Kestrin\n"
                        "Exec=\"/opt/My \\\\\"App\\\\\"/kestrin\" %u\nNoDisplay=true\n"
                        "Terminal=false\nMimeType=x-scheme-handler/kestrin;\n"));
}

void TstHostOAuth::cancelAnswersNone()
{
    useRealSessions();
    QCoro::Task<EncodableValue> call = authenticate(validArguments());
    QPushButton *cancel = nullptr;
    QTRY_VERIFY((cancel = m_window->findChild<QPushButton *>(u"host-browser-wait-cancel"_s)));
    QCOMPARE(cancel->text(), u"Cancel"_s);
    const QString log = QDir(m_env->path()).filePath(u"browser.log"_s);
    // The log file appears once the fake browser has run. Waiting for it means the click cancels a
    // sign-in that has really reached the browser.
    QTRY_VERIFY(QFile::exists(log));
    QTest::mouseClick(cancel, Qt::LeftButton);
    QCOMPARE(awaitTask(std::move(call)), EncodableValue());
    QTRY_VERIFY(!m_window->findChild<QWidget *>(u"host-browser-wait"_s));
    // Nobody takes a hand-over any more.
    QVERIFY(!CallbackHandOver::send(m_scheme + u"://login-callback?code=1"_s, m_scheme));
}

void TstHostOAuth::foreignDefaultHandlerRefusesTheStart()
{
    // This script shadows the real tool only now, after init() has used it. It exits with 0 when
    // asked to register but still names another program when queried, so the start must be refused
    // before the browser opens or the wait view appears.
    QVERIFY(writeExecutable(QDir(m_env->path()).filePath(u"bin/xdg-mime"_s), kForeignXdgMime));
    useRealSessions();
    QCOMPARE(errorCode(authenticate(validArguments())), u"oauth_start_failed"_s);
    QVERIFY(!QFile::exists(QDir(m_env->path()).filePath(u"browser.log"_s)));
    QVERIFY(!m_window->findChild<QWidget *>(u"host-browser-wait"_s));
}

void TstHostOAuth::registersOnlyWhenNotTheHandler_data()
{
    QTest::addColumn<QString>("handler");
    // The number of "xdg-mime default" calls expected during the sign-in.
    QTest::addColumn<int>("registrations");
    QTest::newRow("another program") << u"other-handler.desktop"_s << 1;
    QTest::newRow("this program") << SchemeHandlerEntry::fileName(m_scheme) << 0;
}

void TstHostOAuth::registersOnlyWhenNotTheHandler()
{
    QFETCH(QString, handler);
    QFETCH(int, registrations);
    const QDir root(m_env->path());
    // Both desktop entries exist in both rows, so the rows differ only in which one is the
    // default.
    QVERIFY(SchemeHandlerEntry::write(TestPaths::build(KESTRIN_PROGRAM), m_scheme));
    QFile other(root.filePath(u"data/applications/other-handler.desktop"_s));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("[Desktop Entry]\nType=Application\nName=Other\nExec=true %u\n"
                "MimeType=x-scheme-handler/" +
                m_scheme.toUtf8() + ";\n");
    other.close();
    QCOMPARE(QProcess::execute(u"xdg-mime"_s,
                               {u"default"_s, handler, u"x-scheme-handler/"_s + m_scheme}),
             0);
    // Look up the real tool before the wrapper is written: bin comes first in PATH, so a later
    // lookup would find the wrapper, which would then run itself without end.
    const QString real = QStandardPaths::findExecutable(u"xdg-mime"_s);
    QVERIFY(!real.isEmpty());
    QVERIFY(writeExecutable(root.filePath(u"bin/xdg-mime"_s),
                            QByteArray(kLoggingXdgMime).replace("@REAL@", real.toLocal8Bit())));
    const QString log = root.filePath(u"xdg-mime.log"_s);
    qputenv("XDG_MIME_LOG", log.toLocal8Bit());
    const QString callback = m_scheme + u"://login-callback?code=1"_s;
    qputenv("FAKE_BROWSER_CALLBACK", callback.toLocal8Bit());
    useRealSessions();

    QCOMPARE(awaitTask(authenticate(validArguments()), 20000), EncodableValue(callback));
    QFile calls(log);
    QVERIFY(calls.open(QIODevice::ReadOnly));
    int defaults = 0;
    // The wrapper logs each call's arguments on one line. A registration starts with "default ",
    // while a lookup reads "query default ..." and isn't counted, including the one made by the
    // fake browser.
    for (const QByteArray &line : calls.readAll().split('\n'))
        defaults += line.startsWith("default ") ? 1 : 0;
    QCOMPARE(defaults, registrations);
}

void TstHostOAuth::handOverOnlyOfTheSchemeAndOnlyOnce()
{
    useRealSessions();
    QCoro::Task<EncodableValue> call = authenticate(validArguments());
    // The wait view is the sign that the session is up; only then is the socket examined and
    // written to.
    QTRY_VERIFY(m_window->findChild<QWidget *>(u"host-browser-wait"_s));
    const QString name = CallbackHandOver::socketName(m_scheme);
    QVERIFY(name.startsWith(QDir(m_env->path()).filePath(u"run/"_s)));
    // Masks out the owner's bits; the remainder must be empty, so neither the group nor others can
    // read from or write to the socket.
    QCOMPARE(QFile::permissions(name) &
                 (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());

    // send() reports delivery, not acceptance: it returns true although the address has the wrong
    // scheme. The wait that follows runs the event loop, so the session can process the message,
    // and the call must still be pending.
    QVERIFY(CallbackHandOver::send(u"https://elsewhere.test/login-callback?code=1"_s, m_scheme));
    QTest::qWait(100);
    QVERIFY(!call.isReady());
    const QString callback = m_scheme + u"://login-callback?code=2"_s;
    QVERIFY(CallbackHandOver::send(callback, m_scheme));
    QCOMPARE(awaitTask(std::move(call)), EncodableValue(callback));
    // The accepted callback ended the session, so nobody is listening and a further send() fails.
    QVERIFY(!CallbackHandOver::send(m_scheme + u"://login-callback?code=3"_s, m_scheme));
}

void TstHostOAuth::roundTripThroughTheBrowser()
{
    const QString callback = m_scheme + u"://login-callback?code=%7eabc&state=s1#done"_s;
    // Makes the fake browser complete the redirect: it takes the text before the first colon as
    // the scheme, asks xdg-mime for the handler, strips " %u" from that entry's Exec line and runs
    // the program with this callback. The escape "%7e" and the fragment must survive the trip.
    qputenv("FAKE_BROWSER_CALLBACK", callback.toLocal8Bit());
    useRealSessions();
    const EncodableValue arguments = validArguments();
    QCOMPARE(awaitTask(authenticate(arguments), 20000), EncodableValue(callback));

    // The browser was given the sign-in address as sent.
    QFile log(QDir(m_env->path()).filePath(u"browser.log"_s));
    QVERIFY(log.open(QIODevice::ReadOnly));
    // The script appends one line for each launch, so equality with a single line also proves that
    // the browser was opened exactly once.
    QCOMPARE(log.readAll(),
             arguments.as<EncodableMap>()->find(EncodableValue("url"))->as<QString>()->toUtf8() +
                 '\n');
    // The program is the scheme's registered default handler.
    QFile entry(QDir(m_env->path())
                    .filePath(u"data/applications/"_s + SchemeHandlerEntry::fileName(m_scheme)));
    QVERIFY(entry.open(QIODevice::ReadOnly));
    QCOMPARE(entry.readAll(),
             SchemeHandlerEntry::contents(TestPaths::build(KESTRIN_PROGRAM), m_scheme));
    QProcess query;
    query.start(u"xdg-mime"_s, {u"query"_s, u"default"_s, u"x-scheme-handler/"_s + m_scheme});
    QVERIFY(query.waitForFinished());
    QCOMPARE(query.readAllStandardOutput().trimmed(),
             SchemeHandlerEntry::fileName(m_scheme).toUtf8());
    QTRY_VERIFY(!m_window->findChild<QWidget *>(u"host-browser-wait"_s));
}

// The moc include below is needed because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(TstHostOAuth)
#include "tst_host_oauth.moc"
