/*
 * Runs the preparation, credential and Codex configuration scripts on installed Node.js versions
 * against a fake service, and judges them by exit code, output lines, saved files and recorded
 * requests. init() writes the scripts into a temporary folder and routes the session and model
 * endpoints; a test then stores sign-ins or adds authorization routes before it calls
 * runPreparation(). That call passes the service's address and the expected user and organisation,
 * which the scripts compare with the stored record and with the service's answer. Routes and files
 * must be in place before the run.
 */
#include "core/json.h"
#include "features/dev_agent/runtime/development_scripts.h"
#include "preparation_scripts_fixture.h"
#include "support/fake_service.h"
#include "support/test_paths.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

QString node(const QString &version)
{
    return PreparationScriptsFixture::node(version);
}

using ScriptRun = PreparationScriptsFixture::Run;

// Builds the shape shared by a stored sign-in and the session endpoint's answer. Callers that
// store it add baseUrl, which ties the record to one service; the endpoint's answers leave the
// token empty.
Json session(const char *token, const char *user, const char *org)
{
    return Json{{"token", token},
                {"user", {{"id", user}, {"email", "dev@example.test"}}},
                {"org", {{"id", org}, {"name", "Studio"}}}};
}

QByteArray readFile(const QString &path)
{
    return PreparationScriptsFixture::readFile(path);
}

const QString kFixtures = TestPaths::source(KESTRIN_AI_DEVELOPMENT_FIXTURES);

} // namespace

class TestDevelopmentScripts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void scriptsComeFromTheResources();
    void freshSignInThroughDeviceAuthorization();
    void storedSignInsAreCheckedInOrder_data();
    void storedSignInsAreCheckedInOrder();
    void failedVerificationIsSetupFailure();
    void foreignVerificationAddressOpensNothing();
    void approvalForAnotherAccountSavesNothing_data();
    void approvalForAnotherAccountSavesNothing();
    void pollingEndsAtExpiry_data();
    void pollingEndsAtExpiry();
    void catalogueRules();
    void noModelsAnywhere();
    void olderNodeIsRefused();
    void credentialScriptReadsTheCurrentSignIn();
    void codexConfigurationRewritesTheIdentity();

private:
    // The defaults are the Node version the scripts accept and the organisation that "good-token"
    // belongs to. The expected user is u1 in every run.
    ScriptRun runPreparation(const QString &nodeVersion = u"22.13.0"_s,
                             const QString &orgId = u"o1"_s);
    void storeSession(const QString &home, const Json &record) const;
    // A private sign-in of u1 in o1 for this service with the token "good-token".
    void storeMatchingSession() const;
    void routeModels(const Json &codex, const Json &claude);
    void routeStart(const Json &answer);

    std::unique_ptr<FakeService> m_service;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Writes the scripts below m_dir and runs them. The four paths after it are copied from it in
    // init() for shorter use.
    std::unique_ptr<PreparationScriptsFixture> m_scripts;
    QString m_package;
    QString m_profile;
    // The sign-in kept for this application alone, as opposed to the default one in .kestrin below
    // m_home.
    QString m_private;
    QString m_home;
};

void TestDevelopmentScripts::initTestCase()
{
    // Skipping here skips the whole class.
    if (!PreparationScriptsFixture::nodeInstalled())
        QSKIP("Node.js 22.13.0 and 22.12.0 are installed by scripts/install-test-node.sh");
}

// Gives each test its own service, folders and scripts, with a session endpoint and a catalogue of
// one model per runtime. Tests that need other answers route the same path again.
void TestDevelopmentScripts::init()
{
    m_service = std::make_unique<FakeService>();
    m_dir = std::make_unique<QTemporaryDir>();
    m_scripts = std::make_unique<PreparationScriptsFixture>(m_dir->path());
    QVERIFY(m_scripts->written);
    m_package = m_scripts->package;
    m_profile = m_scripts->profile;
    m_private = m_scripts->privateHome;
    m_home = m_scripts->home;
    // Tokens the service knows: the session endpoint names their user and organisation.
    m_service->route("GET", "/api/cli/session", [](const RecordedRequest &request) {
        const QByteArray authorization = request.header("authorization");
        if (authorization == "Bearer good-token" || authorization == "Bearer fresh-token")
            return FakeResponse::json(session("", "u1", "o1"));
        if (authorization == "Bearer other-user-token")
            return FakeResponse::json(session("", "u2", "o1"));
        if (authorization == "Bearer other-org-token")
            return FakeResponse::json(session("", "u1", "o2"));
        // Unknown tokens such as "stale-token" end here. The scripts treat this 401 as a refused
        // sign-in and go on to the next one.
        return FakeResponse::error(401, u"unauthorized"_s, u"bad token"_s);
    });
    routeModels(
        {{"models",
          Json::array({Json{{"id", "gpt-5"}, {"family", "codex"}, {"display_name", "GPT-5"}}})},
         {"default_model", "gpt-5"}},
        {{"models",
          Json::array({Json{{"id", "claude-x"}, {"family", "claude"}, {"display_name", "X"}}})},
         {"default_model", "claude-x"}});
}

// The folder goes last because the fixture was built on its path.
void TestDevelopmentScripts::cleanup()
{
    m_service.reset();
    m_scripts.reset();
    m_dir.reset();
}

// Serves one catalogue per runtime. A request without any sign-in gets 401, and a runtime other
// than "claude" gets the codex answer.
void TestDevelopmentScripts::routeModels(const Json &codex, const Json &claude)
{
    // The handler outlives this call, so it holds copies of both catalogues.
    m_service->route("GET", "/api/cli/models", [codex, claude](const RecordedRequest &request) {
        if (request.header("authorization").isEmpty())
            return FakeResponse::error(401, u"unauthorized"_s, u"no token"_s);
        return FakeResponse::json(request.queryValue(u"runtime") == u"claude"_s ? claude : codex);
    });
}

void TestDevelopmentScripts::routeStart(const Json &answer)
{
    m_service->route("POST", "/api/cli/auth/start", FakeResponse::json(answer));
}

// Replaces an earlier record, since opening for writing without appending empties the file. A
// missing home folder is created.
void TestDevelopmentScripts::storeSession(const QString &home, const Json &record) const
{
    QDir().mkpath(home);
    QFile file(home + u"/session.json"_s);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(toJsonBytes(record));
}

void TestDevelopmentScripts::storeMatchingSession() const
{
    Json record = session("good-token", "u1", "o1");
    // The address without a trailing slash, the same form that runPreparation() passes to the
    // script.
    record["baseUrl"] = m_service->url(u"").toString(QUrl::StripTrailingSlash);
    storeSession(m_private, record);
}

ScriptRun TestDevelopmentScripts::runPreparation(const QString &nodeVersion, const QString &orgId)
{
    return m_scripts->prepare(
        m_service->url(u"").toString(QUrl::StripTrailingSlash), u"u1"_s, orgId, nodeVersion);
}

void TestDevelopmentScripts::scriptsComeFromTheResources()
{
    const QByteArray preparation = DevelopmentScripts::preparation();
    QCOMPARE(preparation, readFile(TestPaths::source(KESTRIN_ASSETS) + u"/prepare-kestrin.mjs"_s));
    QCOMPARE(readFile(m_profile + u"/configure-codex.mjs"_s),
             readFile(TestPaths::source(KESTRIN_ASSETS) + u"/configure-codex.mjs"_s));
    // Qt's permission flags are hex digits: 0x0070 covers the group and 0x0007 the others. Zero
    // means that neither can read, write or run the script.
    QCOMPARE(QFile::permissions(m_profile + u"/prepare-kestrin.mjs"_s) & 0x0077, 0);
}

// Follows a first sign-in from the announced code through the polls to the saved session and the
// final result line. No session is stored beforehand, so authorization has to start.
void TestDevelopmentScripts::freshSignInThroughDeviceAuthorization()
{
    const QUrl verify = m_service->url(u"/cli/verify?code=ABCD");
    // Times are in seconds: three polls at 0.2 s take well under the 10 s allowed.
    routeStart({{"verification_uri_complete", verify.toString()},
                {"user_code", "ABCD"},
                {"device_code", "dev-1"},
                {"expires_in", 10},
                {"interval", 0.2}});
    // The second answer says approved but brings no token, so the script has to ask again. That is
    // why three polls are expected below.
    m_service->routeSequence(
        "POST",
        "/api/cli/auth/poll",
        {FakeResponse::json({{"status", "pending"}}),
         FakeResponse::json({{"status", "approved"}}),
         FakeResponse::json({{"status", "approved"}, {"token", "fresh-token"}})});
    const ScriptRun run = runPreparation();
    QCOMPARE(run.exitCode, 0);
    // value() gives an empty string for a missing line, so a short output fails the comparison and
    // does not stop the program.
    QCOMPARE(run.lines.value(0), u"kestrin-authorize ABCD"_s);
    QCOMPARE(run.lines.value(1), u"kestrin-verifying"_s);
    const QString credential = m_profile + u"/kestrin-task-credential.mjs"_s;
    const Json expected{{"credential", credential},
                        {"codexModels", {{"gpt-5", "GPT-5"}}},
                        {"claudeModels", {{"claude-x", "X"}}},
                        {"codexDefault", "gpt-5"},
                        {"claudeDefault", "claude-x"}};
    // Compared as text, so the order of the keys counts as well as their values.
    QCOMPARE(run.lines.last(), QString::fromUtf8(toJsonBytes(expected)));
    // The log holds the address once with a line feed, so the browser was opened exactly one time.
    QCOMPARE(readFile(m_package + u"/browser.log"_s), verify.toString().toUtf8() + '\n');

    const QList<RecordedRequest> starts = m_service->requests("POST", "/api/cli/auth/start");
    QCOMPARE(starts.size(), 1);
    const Json body = parseJson(starts.first().body).value_or(Json());
    // Parsing and writing the body again drops its spacing; keys, their order and values must
    // still match.
    QCOMPARE(
        QString::fromUtf8(toJsonBytes(body)),
        uR"({"client_name":"KESTRIN Desktop","token_name":"KESTRIN Desktop AI Development","token_description":"Created by KESTRIN Desktop for local AI Development.","expected_user_id":"u1","expected_org_id":"o1","return_to_label":"KESTRIN Desktop","next_command":"Return to AI Development"})"_s);
    QCOMPARE(m_service->requests("POST", "/api/cli/auth/poll").size(), 3);
    const Json poll =
        parseJson(m_service->requests("POST", "/api/cli/auth/poll").first().body).value_or(Json());
    QCOMPARE(JsonRead::string(poll, "device_code"), u"dev-1"_s);
    // The sign-in is saved in the private home, owner-only; the credential script holds no token.
    const Json saved = parseJson(readFile(m_private + u"/session.json"_s)).value_or(Json());
    QCOMPARE(JsonRead::string(saved, "token"), u"fresh-token"_s);
    QCOMPARE(QFile::permissions(m_private + u"/session.json"_s) & 0x0077, 0);
    // The mask also covers the user's execute bit: the script is passed to node as an argument and
    // need not be executable.
    QCOMPARE(QFile::permissions(credential) & 0x0177, 0);
    QVERIFY(!readFile(credential).contains("fresh-token"));
}

// An empty defaultToken means that no default sign-in is stored. savedPrivately tells whether the
// sign-in in use lives in the private home, which is also true of a new one from authorization.
void TestDevelopmentScripts::storedSignInsAreCheckedInOrder_data()
{
    QTest::addColumn<QString>("privateToken");
    QTest::addColumn<QString>("privateUser");
    QTest::addColumn<QString>("defaultToken");
    QTest::addColumn<bool>("authorizes");
    QTest::addColumn<bool>("savedPrivately");
    QTest::newRow("private matches") << u"good-token"_s << u"u1"_s << QString() << false << true;
    // The service would accept this token as u1, but the stored record names u2. The script must
    // therefore go by the record as well and pass it over.
    QTest::newRow("private of another user, default used")
        << u"good-token"_s << u"u2"_s << u"good-token"_s << false << false;
    QTest::newRow("private refused with 401, default used")
        << u"stale-token"_s << u"u1"_s << u"good-token"_s << false << false;
    QTest::newRow("both refused, authorization starts")
        << u"stale-token"_s << u"u1"_s << u"stale-token"_s << true << true;
}

// The private sign-in is tried first, then the default one, and authorization starts only when
// neither serves.
void TestDevelopmentScripts::storedSignInsAreCheckedInOrder()
{
    QFETCH(QString, privateToken);
    QFETCH(QString, privateUser);
    QFETCH(QString, defaultToken);
    QFETCH(bool, authorizes);
    QFETCH(bool, savedPrivately);
    const QString origin = m_service->url(u"").toString(QUrl::StripTrailingSlash);
    Json privateRecord =
        session(privateToken.toUtf8().constData(), privateUser.toUtf8().constData(), "o1");
    // The trailing slash is deliberate: the row "private matches" passes with it, so the script
    // treats both forms as the same service.
    privateRecord["baseUrl"] = origin + u"/"_s;
    storeSession(m_private, privateRecord);
    // Kept to show that using the default sign-in leaves the private record untouched, byte for
    // byte.
    const QByteArray privateBefore = readFile(m_private + u"/session.json"_s);
    if (!defaultToken.isEmpty()) {
        Json defaultRecord = session(defaultToken.toUtf8().constData(), "u1", "o1");
        defaultRecord["baseUrl"] = origin;
        storeSession(m_home + u"/.kestrin"_s, defaultRecord);
    }
    // Routed in every row, so an authorization that should not start shows up in the request
    // count. Without a user_code the announced line ends after its space.
    routeStart({{"verification_uri_complete", m_service->url(u"/cli/verify").toString()},
                {"device_code", "d"},
                {"expires_in", 5},
                {"interval", 0.1}});
    m_service->route("POST",
                     "/api/cli/auth/poll",
                     FakeResponse::json({{"status", "approved"}, {"token", "fresh-token"}}));
    const ScriptRun run = runPreparation();
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(m_service->requests("POST", "/api/cli/auth/start").size(), authorizes ? 1 : 0);
    const QByteArray credential = readFile(m_profile + u"/kestrin-task-credential.mjs"_s);
    // An undefined home in the generated script means the default one; for a private sign-in the
    // script contains something else there.
    QCOMPARE(credential.contains("const home = undefined;"), !savedPrivately);
    if (!savedPrivately)
        QCOMPARE(readFile(m_private + u"/session.json"_s), privateBefore);
    if (authorizes) {
        QCOMPARE(run.lines.value(0), u"kestrin-authorize "_s);
        QCOMPARE(JsonRead::string(
                     parseJson(readFile(m_private + u"/session.json"_s)).value_or(Json()), "token"),
                 u"fresh-token"_s);
    }
}

// A dropped connection says nothing about the sign-in, unlike a 401. The run must fail and not ask
// the user to sign in again.
void TestDevelopmentScripts::failedVerificationIsSetupFailure()
{
    storeMatchingSession();
    // Takes the place of the route from init().
    m_service->route("GET", "/api/cli/session", FakeResponse::dropped());
    const ScriptRun run = runPreparation();
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.lines.last(), uR"({"error":"setup_failed"})"_s);
    QCOMPARE(m_service->requests("POST", "/api/cli/auth/start").size(), 0);
}

// The verification address is on another host than the service. The script stops before it
// announces a code, opens the browser or polls, so the error is its one line.
void TestDevelopmentScripts::foreignVerificationAddressOpensNothing()
{
    routeStart({{"verification_uri_complete", "http://127.0.0.2:9/verify"},
                {"device_code", "d"},
                {"expires_in", 5},
                {"interval", 0.1}});
    const ScriptRun run = runPreparation();
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.lines, QStringList{uR"({"error":"setup_failed"})"_s});
    QVERIFY(readFile(m_package + u"/browser.log"_s).isEmpty());
    QCOMPARE(m_service->requests("POST", "/api/cli/auth/poll").size(), 0);
}

// The session route in init() decides whom a token belongs to: u2 in o1 for the first row, u1 in
// o2 for the second. The run expects u1 in o1.
void TestDevelopmentScripts::approvalForAnotherAccountSavesNothing_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("code");
    QTest::newRow("another user") << u"other-user-token"_s << u"account_mismatch"_s;
    QTest::newRow("another organisation") << u"other-org-token"_s << u"org_mismatch"_s;
}

// The approval itself succeeds; the check of the new token's account comes after it and must stop
// the run before a session or credential script is written.
void TestDevelopmentScripts::approvalForAnotherAccountSavesNothing()
{
    QFETCH(QString, token);
    QFETCH(QString, code);
    routeStart({{"verification_uri_complete", m_service->url(u"/cli/verify").toString()},
                {"device_code", "d"},
                {"expires_in", 5},
                {"interval", 0.1}});
    m_service->route("POST",
                     "/api/cli/auth/poll",
                     FakeResponse::json({{"status", "approved"}, {"token", token.toStdString()}}));
    const ScriptRun run = runPreparation();
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.lines.last(), u"{\"error\":\"%1\"}"_s.arg(code));
    QVERIFY(!QFileInfo::exists(m_private + u"/session.json"_s));
    QVERIFY(!QFileInfo::exists(m_profile + u"/kestrin-task-credential.mjs"_s));
}

// The authorization lasts 1 s. At 0.3 s the polls fall near 0.3, 0.6 and 0.9 s, and a fourth near
// 1.2 s is allowed. With the 5 s wait the first poll is also the last. The shortest times lie a
// little below the nominal ones.
void TestDevelopmentScripts::pollingEndsAtExpiry_data()
{
    QTest::addColumn<Json>("interval");
    QTest::addColumn<int>("fewestPolls");
    QTest::addColumn<int>("mostPolls");
    QTest::addColumn<int>("shortestMs");
    // One interval before the first poll, then one between polls, until the second has passed.
    QTest::newRow("interval 0.3 s") << Json(0.3) << 3 << 4 << 900;
    // Without a usable interval the script waits 5 s rather than polling without pause.
    QTest::newRow("interval 0") << Json(0) << 1 << 1 << 4900;
    // A null value makes the test leave the field out of the answer.
    QTest::newRow("interval missing") << Json() << 1 << 1 << 4900;
}

void TestDevelopmentScripts::pollingEndsAtExpiry()
{
    QFETCH(Json, interval);
    QFETCH(int, fewestPolls);
    QFETCH(int, mostPolls);
    QFETCH(int, shortestMs);
    Json start{{"verification_uri_complete", m_service->url(u"/cli/verify").toString()},
               {"device_code", "d"},
               {"expires_in", 1}};
    if (!interval.is_null())
        start["interval"] = interval;
    routeStart(start);
    m_service->route("POST", "/api/cli/auth/poll", FakeResponse::json({{"status", "pending"}}));
    QElapsedTimer clock;
    clock.start();
    const ScriptRun run = runPreparation();
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.lines.last(), uR"({"error":"authorization_expired"})"_s);
    const int polls = int(m_service->requests("POST", "/api/cli/auth/poll").size());
    QVERIFY2(polls >= fewestPolls && polls <= mostPolls, qPrintable(QString::number(polls)));
    // Only a lower bound, because the time also includes starting Node.
    QVERIFY(clock.elapsed() >= shortestMs);
}

// Of the four codex entries two remain: "claude-y" belongs to the other family and one entry has
// no id. An empty display name falls back to the id, so gpt-a is shown as "gpt-a". The default
// "elsewhere" is not in the list, so the first remaining model takes its place.
void TestDevelopmentScripts::catalogueRules()
{
    storeMatchingSession();
    routeModels(
        {{"models",
          Json::array({Json{{"id", "claude-y"}, {"family", "claude"}, {"display_name", "Y"}},
                       Json{{"family", "codex"}, {"display_name", "no id"}},
                       Json{{"id", "gpt-a"}, {"family", "codex"}, {"display_name", ""}},
                       Json{{"id", "gpt-b"}, {"family", "codex"}, {"display_name", "B"}}})},
         {"default_model", "elsewhere"}},
        {{"models", Json::array()}});
    const ScriptRun run = runPreparation();
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(QString::fromUtf8(toJsonBytes(run.last["codexModels"])),
             uR"({"gpt-a":"gpt-a","gpt-b":"B"})"_s);
    QCOMPARE(JsonRead::string(run.last, "codexDefault"), u"gpt-a"_s);
    // One runtime without models is no failure as long as the other has some; its default is then
    // null.
    QVERIFY(run.last["claudeDefault"].is_null());
    QVERIFY(run.last["claudeModels"].empty());
}

void TestDevelopmentScripts::noModelsAnywhere()
{
    storeMatchingSession();
    // An empty list and an answer without the "models" field both count as no models.
    routeModels({{"models", Json::array()}}, Json::object());
    const ScriptRun run = runPreparation();
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.lines.last(), uR"({"error":"no_models"})"_s);
}

// The version is checked before anything else that shows: one error line and not a single request.
void TestDevelopmentScripts::olderNodeIsRefused()
{
    const ScriptRun run = runPreparation(u"22.12.0"_s);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.lines, QStringList{uR"({"error":"node_version"})"_s});
    QVERIFY(m_service->requests().isEmpty());
}

// The credential script holds the expected identity and the place of the sign-in but no token. It
// reads the token when it runs, so it follows later changes to session.json.
void TestDevelopmentScripts::credentialScriptReadsTheCurrentSignIn()
{
    // A quote, a backslash, a line feed and a closing tag: the organisation's id has to come
    // through being written into JavaScript source unchanged, or the comparison with the stored
    // record would fail.
    const QString tricky = u"o\"1\\x\n</script>"_s;
    const QString origin = m_service->url(u"").toString(QUrl::StripTrailingSlash);
    m_service->route("GET", "/api/cli/session", [tricky](const RecordedRequest &) {
        Json answer = session("", "u1", "");
        answer["org"]["id"] = tricky;
        return FakeResponse::json(answer);
    });
    Json record = session("good-token", "u1", "");
    record["org"]["id"] = tricky;
    record["baseUrl"] = origin;
    storeSession(m_private, record);
    const ScriptRun run = runPreparation(u"22.13.0"_s, tricky);
    QCOMPARE(run.exitCode, 0);
    const QString credential = m_profile + u"/kestrin-task-credential.mjs"_s;
    QProcess script;
    // An empty environment, without HOME, so the script must carry the path of the private home
    // itself.
    script.setProcessEnvironment(QProcessEnvironment());
    script.start(node(u"22.13.0"_s), {credential});
    QVERIFY(script.waitForFinished(20000));
    QCOMPARE(script.exitCode(), 0);
    // The bare token without a line feed, since the caller takes the output as it is.
    QCOMPARE(script.readAllStandardOutput(), QByteArray("good-token"));
    QVERIFY(!readFile(credential).contains("good-token"));

    // With the session gone the same script must fail with a message on the error stream and print
    // nothing that could be taken for a token.
    QFile::remove(m_private + u"/session.json"_s);
    script.start(node(u"22.13.0"_s), {credential});
    QVERIFY(script.waitForFinished(20000));
    QCOMPARE(script.exitCode(), 1);
    QCOMPARE(script.readAllStandardError(),
             QByteArray("KESTRIN CLI session unavailable. Reconnect and retry.\n"));
    QVERIFY(script.readAllStandardOutput().isEmpty());
}

// Runs configure-codex.mjs with a fake agent in place of Codex and checks the model catalogue it
// writes: the product's identity stands at the front of the instructions and the remaining text is
// kept.
void TestDevelopmentScripts::codexConfigurationRewritesTheIdentity()
{
    storeMatchingSession();
    // The preparation has to come first, because it writes the credential script that is passed on
    // below.
    QCOMPARE(runPreparation().exitCode, 0);
    const QString agentFolder = m_dir->filePath(u"agent"_s);
    QDir().mkpath(agentFolder);
    QVERIFY(QFile::copy(kFixtures + u"/fake_agent/fake_agent.mjs"_s,
                        agentFolder + u"/fake_agent.mjs"_s));
    QProcess configure;
    QProcessEnvironment environment;
    environment.insert(u"HOME"_s, m_home);
    configure.setProcessEnvironment(environment);
    // The agent's leading arguments travel as one JSON array in a single argument, so paths with
    // spaces stay whole.
    const QString leading =
        QString::fromUtf8(toJsonBytes(Json::array({agentFolder + u"/fake_agent.mjs"_s})));
    configure.start(node(u"22.13.0"_s),
                    {m_profile + u"/configure-codex.mjs"_s,
                     m_package,
                     m_profile,
                     m_service->url(u"").toString(QUrl::StripTrailingSlash),
                     node(u"22.13.0"_s),
                     leading,
                     m_profile + u"/kestrin-task-credential.mjs"_s});
    QVERIFY(configure.waitForFinished(60000));
    QCOMPARE(configure.exitCode(), 0);
    const QStringList lines =
        QString::fromUtf8(configure.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // The path is the last line, whatever was printed before it. With no output at all value()
    // gives an empty string for index -1.
    const QString catalogPath = lines.value(lines.size() - 1);
    QCOMPARE(catalogPath, m_profile + u"/kestrin-models.json"_s);
    const Json catalog = parseJson(readFile(catalogPath)).value_or(Json());
    // The %1 is filled with the model's name, "GPT-5" for the first entry and "gpt-5-mini" for the
    // second.
    const QString identity =
        u"You are the KESTRIN AI Development assistant (KESTRIN AI 开发助手). KESTRIN Gateway "
        "serves this session using the %1 model. If asked who you are, use the KESTRIN AI "
        "Development assistant name. Codex is the local execution engine; KESTRIN provides the "
        "gateway, not the underlying model weights.\n\n"_s;
    const Json &first = catalog["models"][0];
    QCOMPARE(JsonRead::string(first, "base_instructions"),
             identity.arg(u"GPT-5"_s) + u"You and the user share one workspace."_s);
    QCOMPARE(JsonRead::string(first["model_messages"], "instructions_template"),
             identity.arg(u"GPT-5"_s) + u"Follow the template.\nSecond line."_s);
    // This model's text has no sentence about identity to replace, and the paragraph is still put
    // in front.
    QCOMPARE(JsonRead::string(catalog["models"][1], "base_instructions"),
             identity.arg(u"gpt-5-mini"_s) + u"Plain instructions without the sentence."_s);
    // Walks the profile with its subfolders, so a token copied into any of the files found there
    // fails the test with that file's path.
    QDirIterator it(m_profile, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QVERIFY2(!readFile(path).contains("good-token"), qPrintable(path));
    }
}

QTEST_GUILESS_MAIN(TestDevelopmentScripts)
#include "tst_development_scripts.moc"
