/*
 * Drives the workflow service against a fake service and checks both sides of each call: the
 * request that was recorded and the answer or failure handed back. A typical test registers a
 * route, fixes the random numbers if it needs an exact key, awaits the task, and then reads the
 * recorded request. The fixture ties these steps together, so routes and randoms must be set
 * before the call that uses them. Media type parsing and the operation id format are checked
 * directly, without a request.
 */
#include "studio_service_fixture.h"

#include "features/studio/shared/studio_media_type.h"

#include "core/format_exception.h"

#include "support/json_compare.h"

#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

Json j(const char *text)
{
    return Json::parse(text);
}

// Gives the first part with this name, or nullptr. The pointer leads into request.formParts, so
// the request must outlive it; the loop takes each part by reference for the same reason, as the
// address of a copy would dangle.
const RecordedRequest::FormPart *partNamed(const RecordedRequest &request, const QString &name)
{
    for (const RecordedRequest::FormPart &part : request.formParts) {
        if (part.name == name)
            return &part;
    }
    return nullptr;
}

} // namespace

class TestStudioWorkflowService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds init by its name among the private slots and runs it before each test function
    // and again before each data row.
    void init();

    // The _data suffix is what links a table to its test: Qt Test runs the slot of the same name
    // without the suffix once for each row.
    void resourcePaths_data();
    void resourcePaths();
    void loadSendsTheQuery();
    void generationCommandsRepeatTheKey_data();
    void generationCommandsRepeatTheKey();
    void writeMethods_data();
    void writeMethods();
    void operationIds();
    void writesNeverShareAKey();
    void repeatAfterRefreshCarriesOneKey();
    void answersWithoutData_data();
    void answersWithoutData();
    void answersComeBackAsSent();
    void downloads();
    void mediaLibraryCursor_data();
    void mediaLibraryCursor();
    void uploadStudioFile();
    void uploadWithABadTypeSendsNothing();
    void uploadMediaImage();
    void mediaTypes_data();
    void mediaTypes();

private:
    std::unique_ptr<StudioServiceFixture> m_fixture;
};

void TestStudioWorkflowService::init()
{
    // A new fixture drops the routes, recorded requests, randoms and refresh count of the previous
    // run, so checks such as requestCount() == 1 start from zero. The new fixture is built before
    // the assignment destroys the old one, so both exist for a moment.
    m_fixture = std::make_unique<StudioServiceFixture>();
}

void TestStudioWorkflowService::resourcePaths_data()
{
    QTest::addColumn<QStringList>("segments");
    QTest::addColumn<QByteArray>("target");

    QTest::newRow("blank in an id") << QStringList{u"projects"_s, u"p 1"_s, u"renders"_s}
                                    << QByteArray("/api/studio/projects/p%201/renders");
    // A slash inside an id must become %2F. Left as it is, "a/b" would add a path level and
    // address another resource.
    QTest::newRow("slash stays in its segment")
        << QStringList{u"projects"_s, u"a/b"_s, u"timeline"_s}
        << QByteArray("/api/studio/projects/a%2Fb/timeline");
    // The characters ! * ' ( ) pass through unescaped, while ? # % would change how the URL is
    // read and become %3F %23 %25. The two Chinese characters turn into six escaped UTF-8 bytes.
    QTest::newRow("reserved and Chinese")
        << QStringList{u"projects"_s, u"!*'()?#%故事"_s}
        << QByteArray("/api/studio/projects/!*'()%3F%23%25%E6%95%85%E4%BA%8B");
    QTest::newRow("one segment") << QStringList{u"models"_s} << QByteArray("/api/studio/models");
}

void TestStudioWorkflowService::resourcePaths()
{
    QFETCH(QStringList, segments);
    QFETCH(QByteArray, target);
    // The route is registered under the decoded path, while the check below compares the target
    // still encoded. The escaping is therefore tested by that comparison and not by whether the
    // route matches.
    m_fixture->service.route(
        "GET", QUrl::fromPercentEncoding(target), FakeResponse::json(j(R"({"ok":true})")));
    awaitTask(m_fixture->workflow->loadStudioResource(segments));
    QCOMPARE(m_fixture->service.lastRequest().target, target);
    // The static helper must build the same path that was really sent, so callers can use it to
    // predict a target.
    QCOMPARE(StudioWorkflowService::resourcePath(segments).toUtf8(), target);
}

void TestStudioWorkflowService::loadSendsTheQuery()
{
    m_fixture->service.route(
        "GET", "/api/studio/projects/p1/assets", FakeResponse::json(j(R"({"assets":[]})")));
    awaitTask(m_fixture->workflow->loadStudioResource({u"projects"_s, u"p1"_s, u"assets"_s},
                                                      j(R"({"stage":"film","page":2})")));
    const RecordedRequest request = m_fixture->service.lastRequest();
    QCOMPARE(request.method, u"GET"_s);
    // Query parameters follow the order of the JSON members: stage comes before page, where
    // sorting by name would reverse them. The number 2 is written as plain text, and a load
    // carries no idempotency key.
    QCOMPARE(request.target, QByteArray("/api/studio/projects/p1/assets?stage=film&page=2"));
    QVERIFY(!request.hasHeader("idempotency-key"));
}

void TestStudioWorkflowService::generationCommandsRepeatTheKey_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("body");

    // The tail is the four randoms set in the test, written in hex without padding and joined: 1,
    // 2, 3b and c4d give 123bc4d.
    const QByteArray key = "studio-app:1767225600123456:123bc4d";
    // For the two generate commands the generated key replaces the caller's "mine" inside the
    // body, and the member keeps its place before stage.
    QTest::newRow("generate-story")
        << u"generate-story"_s
        << QByteArray(R"({"idempotencyKey":")" + key + R"(","stage":"plan"})");
    QTest::newRow("generate-storyboard")
        << u"generate-storyboard"_s
        << QByteArray(R"({"idempotencyKey":")" + key + R"(","stage":"plan"})");
    // Here the caller's own idempotencyKey stays in the body, although the header still carries
    // the generated key, so the two differ.
    QTest::newRow("other commands keep the body")
        << u"extract-story-assets"_s << QByteArray(R"({"idempotencyKey":"mine","stage":"plan"})");
}

void TestStudioWorkflowService::generationCommandsRepeatTheKey()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, body);
    const QString path = u"/api/studio/projects/p1/commands/"_s + command;
    m_fixture->service.route("POST", path, FakeResponse::json(j(R"({"job":{"id":"j"}})")));
    m_fixture->randoms = {0x1, 0x2, 0x3b, 0xc4d};
    const Json sent = j(R"({"idempotencyKey":"mine","stage":"plan"})");
    awaitTask(m_fixture->workflow->writeStudioResource(
        {u"projects"_s, u"p1"_s, u"commands"_s, command}, sent));
    const RecordedRequest request = m_fixture->service.lastRequest();
    QCOMPARE(request.method, u"POST"_s);
    QCOMPARE(request.header("idempotency-key"), QByteArray("studio-app:1767225600123456:123bc4d"));
    QCOMPARE(request.body, body);
    // The caller's JSON must be unchanged after the call; the key may only be put into the body
    // that is sent.
    QCOMPARE(toJsonBytes(sent), QByteArray(R"({"idempotencyKey":"mine","stage":"plan"})"));
}

void TestStudioWorkflowService::writeMethods_data()
{
    QTest::addColumn<std::optional<StudioWriteMethod>>("method");
    QTest::addColumn<QString>("verb");
    QTest::addColumn<QByteArray>("body");

    // An empty optional makes the test leave the method argument out, which is how the default of
    // POST gets checked.
    QTest::newRow("default") << std::optional<StudioWriteMethod>() << u"POST"_s
                             << QByteArray(R"({"name":"Mara"})");
    QTest::newRow("post") << std::optional(StudioWriteMethod::post) << u"POST"_s
                          << QByteArray(R"({"name":"Mara"})");
    QTest::newRow("put") << std::optional(StudioWriteMethod::put) << u"PUT"_s
                         << QByteArray(R"({"name":"Mara"})");
    QTest::newRow("patch") << std::optional(StudioWriteMethod::patch) << u"PATCH"_s
                           << QByteArray(R"({"name":"Mara"})");
    QTest::newRow("delete with a body") << std::optional(StudioWriteMethod::deleteResource)
                                        << u"DELETE"_s << QByteArray(R"({"name":"Mara"})");
    // An empty object on a delete is still sent as the two bytes {}, not as a request without a
    // body.
    QTest::newRow("delete with an empty body")
        << std::optional(StudioWriteMethod::deleteResource) << u"DELETE"_s << QByteArray("{}");
}

void TestStudioWorkflowService::writeMethods()
{
    QFETCH(std::optional<StudioWriteMethod>, method);
    QFETCH(QString, verb);
    QFETCH(QByteArray, body);
    m_fixture->service.route(
        verb, "/api/studio/projects/p1/assets/a1", FakeResponse::json(j(R"({"asset":{}})")));
    const QStringList segments{u"projects"_s, u"p1"_s, u"assets"_s, u"a1"_s};
    const Json sent = Json::parse(body.toStdString());
    // The two branches are needed because a default argument only applies when the argument is
    // missing; passing a value for the "default" row would not test it.
    const Json answer =
        awaitTask(method ? m_fixture->workflow->writeStudioResource(segments, sent, *method)
                         : m_fixture->workflow->writeStudioResource(segments, sent));
    QCOMPARE_JSON(answer, j(R"({"asset":{}})"));
    const RecordedRequest request = m_fixture->service.lastRequest();
    QCOMPARE(request.method, verb);
    QCOMPARE(request.target, QByteArray("/api/studio/projects/p1/assets/a1"));
    QCOMPARE(request.body, body);
    // No randoms are set in this test, so only the fixed part of the key, up to the second colon,
    // can be compared.
    QVERIFY(request.header("idempotency-key").startsWith("studio-app:1767225600123456:"));
}

void TestStudioWorkflowService::operationIds()
{
    // Each number gives at least one digit, so 0 adds "0". The four parts 0, 1, abc and ffffffff
    // join to 01abcffffffff.
    m_fixture->randoms = {0, 1, 0xabc, 0xffffffff};
    QCOMPARE(m_fixture->keys().operationId(), u"studio-app:1767225600123456:01abcffffffff"_s);

    // Four numbers of one to eight hex digits each give a tail of 4 to 32 digits. The free
    // function is not tied to the fixture's values, so its ids can be checked only for shape and
    // for being different.
    const QRegularExpression shape(u"^studio-app:\\d+:[0-9a-f]{4,32}$"_s);
    const QString first = studioOperationId();
    const QString second = studioOperationId();
    QVERIFY2(shape.match(first).hasMatch(), qPrintable(first));
    QVERIFY2(shape.match(second).hasMatch(), qPrintable(second));
    QCOMPARE(first.count(u':'), 2);
    QVERIFY(first != second);
}

void TestStudioWorkflowService::writesNeverShareAKey()
{
    m_fixture->service.route("POST", "/api/studio/assets", FakeResponse::json(j(R"({"ok":1})")));
    awaitTask(m_fixture->workflow->writeStudioResource({u"assets"_s}, Json::object()));
    awaitTask(m_fixture->workflow->writeStudioResource({u"assets"_s}, Json::object()));
    const QList<RecordedRequest> requests =
        m_fixture->service.requests("POST", "/api/studio/assets");
    QCOMPARE(requests.size(), 2);
    QVERIFY(requests[0].header("idempotency-key").startsWith("studio-app:1767225600123456:"));
    // Two identical writes are two separate operations. If they shared a key, a server that
    // honours idempotency keys could treat the second as a repeat of the first.
    QVERIFY(requests[0].header("idempotency-key") != requests[1].header("idempotency-key"));
}

void TestStudioWorkflowService::repeatAfterRefreshCarriesOneKey()
{
    // The first answer is a 401 and the second succeeds, so a single write produces two requests
    // with one session refresh between them.
    m_fixture->service.routeSequence("POST",
                                     "/api/studio/projects/p1/commands/generate-storyboard",
                                     {FakeResponse::error(401, u"expired"_s, u"Expired"_s),
                                      FakeResponse::json(j(R"({"job":{"id":"j"}})"))});
    awaitTask(m_fixture->workflow->writeStudioResource(
        {u"projects"_s, u"p1"_s, u"commands"_s, u"generate-storyboard"_s}, Json::object()));
    const QList<RecordedRequest> requests =
        m_fixture->service.requests("POST", "/api/studio/projects/p1/commands/generate-storyboard");
    QCOMPARE(requests.size(), 2);
    QCOMPARE(m_fixture->session.refreshCount, 1);
    // The key has to be made once per write, before the first attempt. A new key on the repeat
    // would let the server run the generation twice. Header and body must agree too, since this
    // command carries the key in both.
    const QByteArray key = requests[0].header("idempotency-key");
    QCOMPARE(requests[1].header("idempotency-key"), key);
    QCOMPARE(requests[1].json()["idempotencyKey"].get<std::string>(), key.toStdString());
    QCOMPARE(requests[1].body, requests[0].body);
}

void TestStudioWorkflowService::answersWithoutData_data()
{
    // The number picks the branch in answersWithoutData(), so the rows and the conditional there
    // must change together; a number other than 0 to 3 ends up in the media upload.
    QTest::addColumn<int>("operation");
    QTest::newRow("load") << 0;
    QTest::newRow("write") << 1;
    QTest::newRow("upload") << 2;
    QTest::newRow("media library") << 3;
    QTest::newRow("media upload") << 4;
}

void TestStudioWorkflowService::answersWithoutData()
{
    QFETCH(int, operation);
    const FakeResponse empty = FakeResponse::bytes({}, "application/json");
    // All four routes are registered for each row, since the row decides only which one is used.
    // Load, write and studio upload share one path and differ by verb and body.
    m_fixture->service.route("GET", "/api/studio/models", empty);
    m_fixture->service.route("POST", "/api/studio/models", empty);
    m_fixture->service.route("GET", "/api/media/artifacts", empty);
    m_fixture->service.route("POST", "/api/media/uploads", empty);
    StudioWorkflowService &workflow = *m_fixture->workflow;
    const QStringList segments{u"models"_s};
    // Only the chosen branch of the conditional is evaluated, so one operation starts per row. The
    // task cannot be copied and is moved into apiFailureOf().
    QCoro::Task<Json> task =
        operation == 0   ? workflow.loadStudioResource(segments)
        : operation == 1 ? workflow.writeStudioResource(segments, Json::object())
        : operation == 2
            ? workflow.uploadStudioFile(segments, "x", Json::object(), u"a.txt"_s, u"text/plain"_s)
        : operation == 3 ? workflow.loadMediaLibrary(std::nullopt)
                         : workflow.uploadMediaImage("x", u"a.png"_s, u"image/png"_s);
    const ApiRequestException failure = apiFailureOf(std::move(task));
    // An empty body is reported as the service's own failure, without an HTTP status, and the
    // single request shows that it is not tried again.
    QCOMPARE(failure.message(), u"studio_response_invalid"_s);
    QCOMPARE(failure.statusCode(), std::optional<int>());
    QCOMPARE(m_fixture->service.requestCount(), 1);
}

void TestStudioWorkflowService::answersComeBackAsSent()
{
    // A top-level array must come through as it is; the service does not insist on an object.
    m_fixture->service.route("GET", "/api/studio/models", FakeResponse::json(j(R"([1,{"a":2}])")));
    QCOMPARE_JSON(awaitTask(m_fixture->workflow->loadStudioResource({u"models"_s})),
                  j(R"([1,{"a":2}])"));
    m_fixture->service.route("GET",
                             "/api/studio/projects/p1/timeline",
                             FakeResponse::error(409, u"stale"_s, u"The timeline changed."_s));
    const ApiRequestException failure = apiFailureOf(
        m_fixture->workflow->loadStudioResource({u"projects"_s, u"p1"_s, u"timeline"_s}));
    QCOMPARE(failure.statusCode(), std::optional<int>(409));
    // The user sees the text of the error, not its code "stale", and the status 409 is kept so
    // that callers can tell a conflict from other failures.
    QCOMPARE(failure.message(), u"The timeline changed."_s);
}

void TestStudioWorkflowService::downloads()
{
    m_fixture->service.route("GET",
                             "/api/studio/projects/p1/films/f 1/download",
                             FakeResponse::bytes("MP4DATA", "video/mp4"));
    const QByteArray bytes = awaitTask(m_fixture->workflow->downloadStudioFile(
        {u"projects"_s, u"p1"_s, u"films"_s, u"f 1"_s, u"download"_s}, j(R"({"format":"mp4"})")));
    QCOMPARE(bytes, QByteArray("MP4DATA"));
    // The route above is given with a plain blank, while the target that was sent has %20. The
    // JSON argument becomes the query, as it does for a load.
    QCOMPARE(m_fixture->service.lastRequest().target,
             QByteArray("/api/studio/projects/p1/films/f%201/download?format=mp4"));

    // A download without bytes counts as a failure with its own message, so a caller never
    // receives an empty file as a success.
    m_fixture->service.route(
        "GET", "/api/studio/projects/p1/empty", FakeResponse::bytes({}, "video/mp4"));
    const ApiRequestException failure =
        apiFailureOf(m_fixture->workflow->downloadStudioFile({u"projects"_s, u"p1"_s, u"empty"_s}));
    QCOMPARE(failure.message(), u"studio_download_failed"_s);
    QCOMPARE(failure.statusCode(), std::optional<int>());
}

void TestStudioWorkflowService::mediaLibraryCursor_data()
{
    QTest::addColumn<std::optional<QString>>("cursor");
    QTest::addColumn<QByteArray>("target");

    QTest::newRow("absent") << std::optional<QString>()
                            << QByteArray("/api/media/artifacts?kind=image&source=all&limit=24");
    // An empty cursor is not the same as none: it is still sent as "cursor=", while the absent one
    // leaves the parameter out.
    QTest::newRow("empty") << std::optional<QString>(u""_s)
                           << QByteArray(
                                  "/api/media/artifacts?kind=image&source=all&limit=24&cursor=");
    QTest::newRow("given") << std::optional<QString>(u"page 2"_s)
                           << QByteArray("/api/media/artifacts?kind=image&source=all&limit=24&"
                                         "cursor=page%202");
}

void TestStudioWorkflowService::mediaLibraryCursor()
{
    QFETCH(std::optional<QString>, cursor);
    QFETCH(QByteArray, target);
    m_fixture->service.route(
        "GET", "/api/media/artifacts", FakeResponse::json(j(R"({"items":[]})")));
    QCOMPARE_JSON(awaitTask(m_fixture->workflow->loadMediaLibrary(cursor)), j(R"({"items":[]})"));
    QCOMPARE(m_fixture->service.lastRequest().target, target);
}

void TestStudioWorkflowService::uploadStudioFile()
{
    m_fixture->service.route("POST",
                             "/api/studio/projects/p1/sources/upload",
                             FakeResponse::json(j(R"({"source":{"id":"s1"}})")));
    // These give the tail fedc in the key that is expected below.
    m_fixture->randoms = {0xf, 0xe, 0xd, 0xc};
    const Json answer = awaitTask(
        m_fixture->workflow->uploadStudioFile({u"projects"_s, u"p1"_s, u"sources"_s, u"upload"_s},
                                              "Once upon a tide.",
                                              j(R"({"title":"Notes","file":"replaced","count":3})"),
                                              u"notes.txt"_s,
                                              u"Text/Plain;charset=UTF-8; name=\"tide notes\""_s));
    QCOMPARE_JSON(answer, j(R"({"source":{"id":"s1"}})"));
    const RecordedRequest request = m_fixture->service.lastRequest();
    QCOMPARE(request.method, u"POST"_s);
    QCOMPARE(request.target, QByteArray("/api/studio/projects/p1/sources/upload"));
    QCOMPARE(request.header("idempotency-key"), QByteArray("studio-app:1767225600123456:fedc"));
    QVERIFY(request.header("content-type").startsWith("multipart/form-data; boundary="));
    // The fields hold title, file and count, and the upload itself is also named file. Three parts
    // mean that the field "file":"replaced" was dropped in favour of the upload; four would mean a
    // duplicate that partNamed() could hide, as it stops at the first match.
    QCOMPARE(request.formParts.size(), 3);
    const RecordedRequest::FormPart *file = partNamed(request, u"file"_s);
    QVERIFY(file);
    QCOMPARE(file->fileName, u"notes.txt"_s);
    // The type was written back in normal form: type and subtype in lower case, one blank after
    // each semicolon, the case of UTF-8 kept, and the quotes kept because the name contains a
    // blank.
    QCOMPARE(file->contentType, QByteArray("text/plain; charset=UTF-8; name=\"tide notes\""));
    QCOMPARE(file->content, QByteArray("Once upon a tide."));
    QCOMPARE(partNamed(request, u"title"_s)->content, QByteArray("Notes"));
    // A field that is not a string is sent as its JSON text, so the number 3 becomes "3".
    QCOMPARE(partNamed(request, u"count"_s)->content, QByteArray("3"));
}

void TestStudioWorkflowService::uploadWithABadTypeSendsNothing()
{
    m_fixture->service.route(
        "POST", "/api/studio/projects/p1/sources/upload", FakeResponse::json(j(R"({"ok":1})")));
    bool formatFailure = false;
    // "text" has no subtype and cannot be parsed. The call and the await are both inside the try,
    // so it does not matter which of them throws.
    try {
        awaitTask(m_fixture->workflow->uploadStudioFile(
            {u"projects"_s, u"p1"_s, u"sources"_s, u"upload"_s},
            "x",
            Json::object(),
            u"notes.txt"_s,
            u"text"_s));
    } catch (const FormatException &) {
        formatFailure = true;
    }
    QVERIFY(formatFailure);
    // Keeps the event loop running for a moment, so a request that was sent by mistake would
    // arrive before the count is checked.
    QTest::qWait(50);
    QCOMPARE(m_fixture->service.requestCount(), 0);
}

void TestStudioWorkflowService::uploadMediaImage()
{
    m_fixture->service.route(
        "POST", "/api/media/uploads", FakeResponse::json(j(R"({"artifact":{"id":"a1"}})")));
    awaitTask(m_fixture->workflow->uploadMediaImage("PNG", u"cover.png"_s, u"image/png"_s));
    const RecordedRequest request = m_fixture->service.lastRequest();
    QCOMPARE(request.target, QByteArray("/api/media/uploads"));
    // Unlike uploadStudioFile(), this upload sends no idempotency key, and the file is its only
    // part.
    QVERIFY(!request.hasHeader("idempotency-key"));
    QCOMPARE(request.formParts.size(), 1);
    QCOMPARE(request.formParts[0].name, u"file"_s);
    QCOMPARE(request.formParts[0].fileName, u"cover.png"_s);
    QCOMPARE(request.formParts[0].contentType, QByteArray("image/png"));
    QCOMPARE(request.formParts[0].content, QByteArray("PNG"));
}

void TestStudioWorkflowService::mediaTypes_data()
{
    QTest::addColumn<QString>("text");
    // A null string marks input that must be rejected.
    QTest::addColumn<QString>("written");

    QTest::newRow("plain") << u"image/png"_s << u"image/png"_s;
    QTest::newRow("lower-cased, spaces") << u" IMAGE/PNG ; q=1 "_s << u"image/png; q=1"_s;
    // Quotes stay only where the value needs them: "b c" has a blank and keeps them, while "e" is
    // written as e.
    QTest::newRow("quoted value kept")
        << u"text/plain; a=\"b c\"; d=\"e\""_s << u"text/plain; a=\"b c\"; d=e"_s;
    // The escaped quote belongs to the value and must be escaped again on output, or the value
    // would end after x.
    QTest::newRow("escaped quote")
        << u"text/plain; a=\"x\\\"y\""_s << u"text/plain; a=\"x\\\"y\""_s;
    QTest::newRow("no subtype") << u"text"_s << QString();
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("empty subtype") << u"text/"_s << QString();
    QTest::newRow("parameter without value") << u"text/plain; charset"_s << QString();
    QTest::newRow("open quote") << u"text/plain; a=\"b"_s << QString();
    QTest::newRow("trailing text") << u"text/plain x"_s << QString();
    QTest::newRow("non-ASCII") << u"text/plaïn"_s << QString();
}

void TestStudioWorkflowService::mediaTypes()
{
    QFETCH(QString, text);
    QFETCH(QString, written);
    try {
        const QString result = StudioMediaType::parse(text).toString();
        // Getting this far means that the text was parsed, which is wrong for a row with a null
        // expectation; the result is shown to tell what was accepted.
        QVERIFY2(!written.isNull(), qPrintable(result));
        QCOMPARE(result, written);
    } catch (const FormatException &) {
        QVERIFY(written.isNull());
    }
}

// Runs the tests with a QCoreApplication, which provides the event loop for awaited tasks without
// needing a display. The moc include that follows is required because the Q_OBJECT class is
// defined in a source file.
QTEST_GUILESS_MAIN(TestStudioWorkflowService)
#include "tst_studio_workflow_service.moc"
