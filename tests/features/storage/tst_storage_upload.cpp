/*
 * Tests how the storage service uploads files, by running real uploads from files on disk against
 * a fake server and then reading the requests it recorded. A typical test registers the answers
 * with routeSession(), writes a file, runs the upload to its end and checks the order, number and
 * content of the requests. A test that needs another answer registers that route again after
 * routeSession(), and the later registration counts, so this order matters. The remaining tests
 * check type detection and byte ranges without any request.
 */
#include "storage_service_fixture.h"

#include "core/format_exception.h"

#include "support/json_compare.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The session paths contain the id s1, which has to match the sessionId that routeSession() hands
// out; otherwise parts, completion and clean-up would miss their routes.
const QString kReserve = u"/api/artifacts/upload-sessions"_s;
const QString kParts = u"/api/artifacts/upload-sessions/s1/parts"_s;
const QString kComplete = u"/api/artifacts/upload-sessions/s1/complete"_s;
const QString kSession = u"/api/artifacts/upload-sessions/s1"_s;
const QString kSingle = u"/api/artifacts/uploads"_s;

// Bytes that differ at every position, so a shifted range shows.
QByteArray patterned(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The letters a to w repeat every 23 bytes. That period does not line up with the small part
    // sizes used here, so neighbouring parts of 4 or 5 bytes always differ.
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 23);
    return bytes;
}

// Creates a real file in the fixture's folder. A failed write ends the whole program through
// qFatal, because QVERIFY returns without a value and cannot be used in a function that returns
// one. An empty array is fine and gives a file of 0 bytes.
StorageUploadFile writeFile(StorageServiceFixture &f, const QString &name, const QByteArray &bytes)
{
    const QString path = f.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return StorageUploadFile::fromPath(path);
}

// A file of size bytes, written sparsely so that large ones cost nothing.
StorageUploadFile sizedFile(StorageServiceFixture &f, const QString &name, qint64 size)
{
    const QString path = f.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
        qFatal("cannot size %s", qPrintable(path));
    return StorageUploadFile::fromPath(path);
}

// Registers a session that succeeds from start to end, including its deletion. A null completion
// stands for the usual answer with artifact a1 and a ready scan; a test passes its own JSON to try
// other answers.
void routeSession(StorageServiceFixture &f, qint64 partSize, const Json &completion = {})
{
    f.service.route(
        "POST", kReserve, FakeResponse::json({{"sessionId", "s1"}, {"partSize", partSize}}));
    f.service.route("POST", kParts, FakeResponse::json({{"ok", true}}));
    f.service.route("POST",
                    kComplete,
                    FakeResponse::json(completion.is_null()
                                           ? Json{{"artifact", {{"id", "a1"}, {"kind", "file"}}},
                                                  {"scanStatus", "ready"}}
                                           : completion));
    f.service.route("DELETE", kSession, FakeResponse::json({{"ok", true}}));
}

// Finds the file content of a part request by field name. If the field is missing, a marker text
// comes back, so a compare fails with a readable difference instead of a crash.
QByteArray partBytes(const RecordedRequest &request)
{
    for (const RecordedRequest::FormPart &part : request.formParts) {
        if (part.name == u"part")
            return part.content;
    }
    return "<no part>";
}

QString formField(const RecordedRequest &request, const QString &name)
{
    for (const RecordedRequest::FormPart &part : request.formParts) {
        if (part.name == name)
            return QString::fromUtf8(part.content);
    }
    return u"<none>"_s;
}

// What one upload left behind: the service's result and the progress values in the order they were
// reported.
struct Upload
{
    StorageUploadResult result;
    QList<double> progress;
};

// Runs an upload to its end and collects the progress. With replace left out, the size decides
// between one request and a session; a given value, even an empty string, forces a session.
Upload upload(StorageServiceFixture &f,
              const StorageUploadFile &file,
              std::optional<QString> replace = std::nullopt)
{
    Upload done;
    // The callback writes into the local done by reference. That is sound because the task is
    // awaited in this function, before done is returned.
    StorageService::UploadProgress progress = [&done](double value) {
        done.progress.append(value);
    };
    done.result =
        awaitTask(f.storage->uploadFile(file, std::move(progress), std::move(replace)), 20000);
    return done;
}

} // namespace

// Lets Json be used as a test data column, as in reservationAnswers_data(). The macro has to stand
// at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Json)

// The upload protocol against the recording fake: one request for small new files, a
// session in parts for the rest, the clean-up after a failure and the answers.
class TestStorageUpload : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void threshold_data();
    void threshold();
    void singleUploadSendsTheFile();
    void partsCoverTheFileInOrder_data();
    void partsCoverTheFileInOrder();
    void replacementAlwaysUsesASession_data();
    void replacementAlwaysUsesASession();
    void reservationAnswers_data();
    void reservationAnswers();
    void failingMiddlePartDeletesTheSessionThenFails();
    void failingCleanUpStillReportsTheFirstFailure();
    void completionWithoutArtifactFailsAndCleansUp();
    void completionWithIdOnly();
    void emptyFileSendsNothing();
    void mimeType_data();
    void mimeType();
    void invalidTypeSendsNothing_data();
    void invalidTypeSendsNothing();
    void partRepeatedAfter401SendsTheSameBytes();
    void cancelUploadSessionEncodesTheId();
    void rangeOfAFileIsSentAlone();
};

void TestStorageUpload::threshold_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("session");
    QTest::newRow("1 byte") << qint64(1) << false;
    // The limit is inclusive: a file of exactly this size still goes out in one request, and a
    // single byte more switches to a session.
    QTest::newRow("exactly 8 MiB") << StorageService::kSingleUploadLimit << false;
    QTest::newRow("one byte more") << StorageService::kSingleUploadLimit + 1 << true;
}

void TestStorageUpload::threshold()
{
    QFETCH(qint64, size);
    QFETCH(bool, session);
    StorageServiceFixture f;
    routeSession(f, 4 * 1024 * 1024);
    // Both ways are given working answers, so either choice would succeed and only the recorded
    // requests show which one was taken.
    f.service.route("POST", kSingle, FakeResponse::json({{"artifactId", "a1"}}));
    const Upload done = upload(f, sizedFile(f, u"big.bin"_s, size));
    QCOMPARE(f.service.requests("POST", kSingle).size(), session ? 0 : 1);
    QCOMPARE(f.service.requests("POST", kReserve).size(), session ? 1 : 0);
    QCOMPARE(done.result.sessionId.has_value(), session);
    if (session) {
        // For one byte over 8 MiB, parts of 4 MiB give 4 MiB, 4 MiB and 1 byte. The sum must equal
        // the file size, which also has to be the size announced in the reservation.
        qint64 received = 0;
        for (const RecordedRequest &part : f.service.requests("POST", kParts))
            received += partBytes(part).size();
        QCOMPARE(received, size);
        QCOMPARE(f.service.requests("POST", kReserve).constFirst().json().at("bytes").get<qint64>(),
                 size);
    }
}

void TestStorageUpload::singleUploadSendsTheFile()
{
    StorageServiceFixture f;
    // The spaces around pending are deliberate: the status has to be recognised after trimming.
    // The answer has no artifactId field either, so the id in the result must come from the
    // artifact object.
    f.service.route("POST",
                    kSingle,
                    FakeResponse::json({{"artifact", {{"id", "a9"}, {"title", "Notes"}}},
                                        {"scanStatus", " pending "}}));
    const QByteArray bytes = patterned(1000);
    const Upload done = upload(f, writeFile(f, u"notes.md"_s, bytes));
    const RecordedRequest request = f.service.requests("POST", kSingle).constFirst();
    QCOMPARE(request.formParts.size(), 1);
    const RecordedRequest::FormPart &file = request.formParts.constFirst();
    QCOMPARE(file.name, u"file"_s);
    QCOMPARE(file.fileName, u"notes.md"_s);
    QCOMPARE(file.contentType, QByteArray("text/plain"));
    QCOMPARE(file.content, bytes);
    // A single upload reports just two steps, one near the start and 1.0 at the end, since no
    // parts exist to measure by.
    QCOMPARE(done.progress, (QList<double>{0.05, 1.0}));
    QVERIFY(done.result.artifact.has_value());
    QCOMPARE(done.result.artifactId, u"a9"_s);
    QVERIFY(done.result.scanPending);
    QVERIFY(!done.result.sessionId);
}

void TestStorageUpload::partsCoverTheFileInOrder_data()
{
    QTest::addColumn<qint64>("length");
    QTest::addColumn<qint64>("partSize");
    QTest::addColumn<QList<qint64>>("ends");
    QTest::addColumn<QList<double>>("progress");
    // The ends column holds the offset just after each part. Progress is that offset divided by
    // the length, times 0.96, and 1.0 follows after the completion: 5 of 12 gives 0.4, 10 gives
    // 0.8 and 12 gives 0.96.
    QTest::newRow("5 of 12") << qint64(12) << qint64(5) << QList<qint64>{5, 10, 12}
                             << QList<double>{0.4, 0.8, 0.96, 1.0};
    // A part size beyond the end of the file must give one part of 7 bytes, not a padded or
    // failing one.
    QTest::newRow("part larger than the file")
        << qint64(7) << qint64(100) << QList<qint64>{7} << QList<double>{0.96, 1.0};
    QTest::newRow("exact multiple")
        << qint64(8) << qint64(4) << QList<qint64>{4, 8} << QList<double>{0.48, 0.96, 1.0};
}

void TestStorageUpload::partsCoverTheFileInOrder()
{
    QFETCH(qint64, length);
    QFETCH(qint64, partSize);
    QFETCH(QList<qint64>, ends);
    QFETCH(QList<double>, progress);
    StorageServiceFixture f;
    routeSession(f, partSize);
    const QByteArray bytes = patterned(length);
    const StorageUploadFile file = writeFile(f, u"report.PDF"_s, bytes);
    // The empty replacement id forces a session for a file this small, yet no replaceArtifactId
    // may show up in the reservation below.
    const Upload done = upload(f, file, u""_s);

    const Json reservation = f.service.requests("POST", kReserve).constFirst().json();
    QCOMPARE_JSON(reservation,
                  (Json{{"filename", "report.PDF"},
                        {"mimeType", "application/pdf"},
                        {"bytes", length},
                        {"title", "report.PDF"}}));
    const QList<RecordedRequest> parts = f.service.requests("POST", kParts);
    QCOMPARE(parts.size(), ends.size());
    qint64 start = 0;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // Part numbers count from 1. Each part must begin where the previous one ended, which
        // start keeps track of, so a gap, an overlap or a swap changes the compared bytes.
        QCOMPARE(formField(parts.at(i), u"partNumber"_s), QString::number(i + 1));
        QCOMPARE(partBytes(parts.at(i)), bytes.mid(start, ends.at(i) - start));
        QCOMPARE(parts.at(i).formParts.constFirst().fileName, u"report.PDF"_s);
        start = ends.at(i);
    }
    // The sizes are compared first so that the indexing in the loop stays in range. The values are
    // results of floating-point arithmetic and are therefore compared with a tolerance.
    QCOMPARE(done.progress.size(), progress.size());
    for (qsizetype i = 0; i < progress.size(); ++i)
        QVERIFY2(qFuzzyCompare(done.progress.at(i), progress.at(i)),
                 qPrintable(QString::number(done.progress.at(i))));
    // Parts, then the completion, in that order.
    const QList<RecordedRequest> all = f.service.requests();
    QCOMPARE(all.constLast().path, kComplete);
    QCOMPARE(done.result.sessionId, std::optional<QString>(u"s1"_s));
    // After a success the session must be left alone; deleting it is reserved for failed uploads.
    QVERIFY(f.service.requests("DELETE", kSession).isEmpty());
}

void TestStorageUpload::replacementAlwaysUsesASession_data()
{
    QTest::addColumn<QString>("replace");
    QTest::addColumn<bool>("named");
    QTest::newRow("an artifact") << u"a7"_s << true;
    // A null QString still fills the optional, so this counts as a replacement and uses a session,
    // but the id is left out of the reservation.
    QTest::newRow("an empty id") << QString() << false;
}

void TestStorageUpload::replacementAlwaysUsesASession()
{
    QFETCH(QString, replace);
    QFETCH(bool, named);
    StorageServiceFixture f;
    routeSession(f, 1024);
    upload(f, writeFile(f, u"one.txt"_s, "x"), replace);
    QVERIFY(f.service.requests("POST", kSingle).isEmpty());
    const Json reservation = f.service.requests("POST", kReserve).constFirst().json();
    QCOMPARE(reservation.contains("replaceArtifactId"), named);
    if (named)
        QCOMPARE_JSON(reservation.at("replaceArtifactId"), Json("a7"));
    const QList<RecordedRequest> parts = f.service.requests("POST", kParts);
    QCOMPARE(parts.size(), 1);
    QCOMPARE(partBytes(parts.constFirst()), QByteArray("x"));
}

void TestStorageUpload::reservationAnswers_data()
{
    QTest::addColumn<Json>("answer");
    QTest::addColumn<bool>("deletes");
    // A clean-up is expected only where the answer names a usable session. With a missing or blank
    // id there is nothing to delete, although the upload fails just the same.
    QTest::newRow("part size 0") << Json{{"sessionId", "s1"}, {"partSize", 0}} << true;
    QTest::newRow("negative part size") << Json{{"sessionId", "s1"}, {"partSize", -5}} << true;
    QTest::newRow("no session id") << Json{{"partSize", 5}} << false;
    QTest::newRow("blank session id") << Json{{"sessionId", "  "}, {"partSize", 5}} << false;
    QTest::newRow("empty answer") << Json() << false;
}

void TestStorageUpload::reservationAnswers()
{
    QFETCH(Json, answer);
    QFETCH(bool, deletes);
    StorageServiceFixture f;
    routeSession(f, 5);
    // Takes the place of the reservation answer set by routeSession(). A null row becomes a
    // response without a body.
    f.service.route("POST",
                    kReserve,
                    answer.is_null() ? FakeResponse::noContent() : FakeResponse::json(answer));
    const StorageUploadFile file = writeFile(f, u"a.bin"_s, patterned(20));
    const ApiRequestException failure =
        apiFailureOf(f.storage->uploadFile(file, {}, std::optional<QString>(u"a1"_s)));
    // Each unusable answer leads to the same message. There is no status code, because the request
    // itself succeeded and only its content was unusable.
    QCOMPARE(failure.message(), u"upload_reservation_failed"_s);
    QVERIFY(!failure.statusCode());
    QVERIFY(f.service.requests("POST", kParts).isEmpty());
    QCOMPARE(f.service.requests("DELETE", kSession).size(), deletes ? 1 : 0);
}

void TestStorageUpload::failingMiddlePartDeletesTheSessionThenFails()
{
    StorageServiceFixture f;
    routeSession(f, 5);
    // Twelve bytes in parts of 5 make three parts, and only the second is refused. The first has
    // to succeed so that there is a half-filled session to clean up.
    f.service.route("POST", kParts, [](const RecordedRequest &request) {
        return formField(request, u"partNumber"_s) == u"2"
                   ? FakeResponse::error(500, u"part_lost"_s, u"The part was lost."_s)
                   : FakeResponse::json({{"ok", true}});
    });
    QList<double> progress;
    StorageService::UploadProgress onProgress = [&progress](double value) {
        progress.append(value);
    };
    const StorageUploadFile file = writeFile(f, u"a.bin"_s, patterned(12));
    const ApiRequestException failure = apiFailureOf(
        f.storage->uploadFile(file, std::move(onProgress), std::optional<QString>(u"a1"_s)));
    QCOMPARE(failure.statusCode(), std::optional<int>(500));
    // Parts 1 and 2 were sent, and part 3 must not follow. It also shows that a 500 is not tried
    // again.
    QCOMPARE(f.service.requests("POST", kParts).size(), 2);
    QVERIFY(f.service.requests("POST", kComplete).isEmpty());
    QCOMPARE(f.service.requests("DELETE", kSession).size(), 1);
    // The deletion is the last recorded request at the moment the failure reaches the caller, so
    // the service finishes the clean-up before it reports. Only part 1 counted as progress.
    QCOMPARE(f.service.requests().constLast().method, u"DELETE"_s);
    QCOMPARE(progress.size(), 1);
}

void TestStorageUpload::failingCleanUpStillReportsTheFirstFailure()
{
    StorageServiceFixture f;
    routeSession(f, 5);
    // Completion and deletion both fail, with different codes, so the compare below can tell which
    // one is reported. The caller has to see the 409, the cause, and not the 500 of the clean-up.
    f.service.route("POST", kComplete, FakeResponse::error(409, u"incomplete"_s, u"No."_s));
    f.service.route("DELETE", kSession, FakeResponse::error(500, u"gone"_s, u"Gone."_s));
    const StorageUploadFile file = writeFile(f, u"a.bin"_s, patterned(3));
    const ApiRequestException failure =
        apiFailureOf(f.storage->uploadFile(file, {}, std::optional<QString>(u"a1"_s)));
    QCOMPARE(failure.statusCode(), std::optional<int>(409));
    QCOMPARE(f.service.requests("DELETE", kSession).size(), 1);
}

void TestStorageUpload::completionWithoutArtifactFailsAndCleansUp()
{
    StorageServiceFixture f;
    // The completion succeeds as a request but names neither an artifact nor an id, so the upload
    // counts as failed. The server's answer is kept as the body of the exception, and the session
    // is deleted.
    routeSession(f, 5, Json{{"scanStatus", "pending"}});
    const StorageUploadFile file = writeFile(f, u"a.bin"_s, patterned(3));
    const ApiRequestException failure =
        apiFailureOf(f.storage->uploadFile(file, {}, std::optional<QString>(u"a1"_s)));
    QCOMPARE(failure.message(), u"artifact_finalize_failed"_s);
    QVERIFY(failure.body().has_value());
    QCOMPARE_JSON(*failure.body(), (Json{{"scanStatus", "pending"}}));
    QCOMPARE(f.service.requests("DELETE", kSession).size(), 1);
}

void TestStorageUpload::completionWithIdOnly()
{
    StorageServiceFixture f;
    // An id without an artifact object is enough for success. It is trimmed to a1, and the
    // result's artifact stays empty, so callers must not rely on it being there.
    routeSession(f, 5, Json{{"scanStatus", "pending"}, {"artifactId", " a1 "}});
    const Upload done = upload(f, writeFile(f, u"a.bin"_s, patterned(3)), u"a1"_s);
    QVERIFY(!done.result.artifact);
    QCOMPARE(done.result.artifactId, u"a1"_s);
    QVERIFY(done.result.scanPending);
}

// An empty file and a file that does not exist fail alike, and before the first request. That is
// why no routes are registered here.
void TestStorageUpload::emptyFileSendsNothing()
{
    StorageServiceFixture f;
    const StorageUploadFile empty = writeFile(f, u"empty.txt"_s, {});
    QCOMPARE(apiFailureOf(f.storage->uploadFile(empty, {}, std::nullopt)).message(),
             u"file_required"_s);
    const StorageUploadFile missing = StorageUploadFile::fromPath(f.filePath(u"gone.txt"_s));
    QCOMPARE(apiFailureOf(f.storage->uploadFile(missing, {}, std::nullopt)).message(),
             u"file_required"_s);
    QCOMPARE(f.service.requestCount(), 0);
}

// A null given column means that the file brings no type and the ending decides, ignoring case and
// using only the last ending: a.b.csv counts as csv. A given type is trimmed and wins, unless it
// has no slash; then the ending decides again.
void TestStorageUpload::mimeType_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("type");
    QTest::newRow("capital PDF") << u"REPORT.PDF"_s << QString() << u"application/pdf"_s;
    QTest::newRow("no extension") << u"notes"_s << QString() << u"application/octet-stream"_s;
    QTest::newRow("given heic") << u"photo.jpg"_s << u" image/heic "_s << u"image/heic"_s;
    QTest::newRow("given without slash") << u"photo.jpg"_s << u"jpeg"_s << u"image/jpeg"_s;
    QTest::newRow("jpeg") << u"a.jpeg"_s << QString() << u"image/jpeg"_s;
    QTest::newRow("png") << u"a.png"_s << QString() << u"image/png"_s;
    QTest::newRow("gif") << u"a.gif"_s << QString() << u"image/gif"_s;
    QTest::newRow("webp") << u"a.webp"_s << QString() << u"image/webp"_s;
    QTest::newRow("svg") << u"a.svg"_s << QString() << u"image/svg+xml"_s;
    QTest::newRow("mp4") << u"a.mp4"_s << QString() << u"video/mp4"_s;
    QTest::newRow("mov") << u"a.MoV"_s << QString() << u"video/quicktime"_s;
    QTest::newRow("mp3") << u"a.mp3"_s << QString() << u"audio/mpeg"_s;
    QTest::newRow("wav") << u"a.wav"_s << QString() << u"audio/wav"_s;
    QTest::newRow("json") << u"a.json"_s << QString() << u"application/json"_s;
    QTest::newRow("txt") << u"a.txt"_s << QString() << u"text/plain"_s;
    QTest::newRow("csv") << u"a.b.csv"_s << QString() << u"text/plain"_s;
    QTest::newRow("zip") << u"a.zip"_s << QString() << u"application/zip"_s;
    // An ending that is not known gives the generic type. The heic type therefore comes through
    // only when it is given, as in the row further up.
    QTest::newRow("unknown") << u"a.heic"_s << QString() << u"application/octet-stream"_s;
}

void TestStorageUpload::mimeType()
{
    QFETCH(QString, name);
    QFETCH(QString, given);
    QFETCH(QString, type);
    // The file is not created by this test; the type has to come from the name and the given value
    // alone.
    StorageUploadFile file = StorageUploadFile::fromPath(u"/tmp/"_s + name);
    if (!given.isNull())
        file.mimeType = given;
    QCOMPARE(StorageService::mimeType(file), type);
}

void TestStorageUpload::invalidTypeSendsNothing_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("replace");
    // A line break in the type would end the header line of the form part and begin another one.
    // The replace column sends some of the rows through a session, so both ways of uploading are
    // covered.
    QTest::newRow("line feed") << u"image/png\nX-Evil: 1"_s << false;
    QTest::newRow("carriage return") << u"image/png\r\nX-Evil: 1"_s << true;
    QTest::newRow("line break inside") << u"text/\nplain"_s << false;
    QTest::newRow("space in subtype") << u"text/pl ain"_s << false;
    QTest::newRow("two slashes") << u"a/b/c"_s << true;
}

void TestStorageUpload::invalidTypeSendsNothing()
{
    QFETCH(QString, type);
    QFETCH(bool, replace);
    StorageServiceFixture f;
    routeSession(f, 5);
    StorageUploadFile file = writeFile(f, u"a.png"_s, patterned(10));
    file.mimeType = type;
    QVERIFY(!StorageService::isValidMediaType(type));
    bool refused = false;
    // Only a FormatException counts as a refusal. Other standard exceptions are caught too, but
    // leave refused false, so the check below reports them as a failed test.
    try {
        awaitTask(f.storage->uploadFile(
            file, {}, replace ? std::optional<QString>(u"a1"_s) : std::nullopt));
    } catch (const FormatException &) {
        refused = true;
    } catch (const std::exception &) {
    }
    QVERIFY(refused);
    QCOMPARE(f.service.requestCount(), 0);
    // A parameter after the subtype may follow a semicolon and a space, although a space inside
    // the subtype is refused above.
    QVERIFY(StorageService::isValidMediaType(u"text/plain; charset=utf-8"_s));
}

void TestStorageUpload::partRepeatedAfter401SendsTheSameBytes()
{
    StorageServiceFixture f;
    routeSession(f, 4);
    // The second part is refused as long as it carries the old token, while the first passes with
    // it. The token thus runs out in the middle of the upload, when part of the file has already
    // been sent.
    f.service.route("POST", kParts, [](const RecordedRequest &request) {
        return request.header("authorization") == "Bearer old" &&
                       formField(request, u"partNumber"_s) == u"2"
                   ? FakeResponse::error(401, u"expired"_s, u"Expired"_s)
                   : FakeResponse::json({{"ok", true}});
    });
    const QByteArray bytes = patterned(10);
    upload(f, writeFile(f, u"a.bin"_s, bytes), u"a1"_s);
    const QList<RecordedRequest> parts = f.service.requests("POST", kParts);
    // Ten bytes in parts of 4 make three parts, and the repeat of part 2 makes four requests,
    // numbered 1, 2, 2, 3.
    QCOMPARE(parts.size(), 4);
    QCOMPARE(formField(parts.at(1), u"partNumber"_s), u"2"_s);
    QCOMPARE(formField(parts.at(2), u"partNumber"_s), u"2"_s);
    QCOMPARE(partBytes(parts.at(1)), bytes.mid(4, 4));
    // The repeat must read its range from the beginning again. If it went on from where the
    // refused attempt stopped, it would send other bytes or none.
    QCOMPARE(partBytes(parts.at(2)), bytes.mid(4, 4));
    QCOMPARE(parts.at(2).header("authorization"), QByteArray("Bearer new"));
    QCOMPARE(partBytes(parts.at(3)), bytes.mid(8));
}

void TestStorageUpload::cancelUploadSessionEncodesTheId()
{
    StorageServiceFixture f;
    f.service.route("DELETE", "/api/artifacts/upload-sessions/*", FakeResponse::json({}));
    // Unescaped, the slash would add a path segment and the question mark would start a query, so
    // another address would be called. The raw target is compared because it still shows the
    // escapes.
    awaitTask(f.storage->cancelUploadSession(u"s/1?x"_s));
    QCOMPARE(f.service.lastRequest().method, u"DELETE"_s);
    QCOMPARE(f.service.lastRequest().target,
             QByteArray("/api/artifacts/upload-sessions/s%2F1%3Fx"));
}

void TestStorageUpload::rangeOfAFileIsSentAlone()
{
    StorageServiceFixture f;
    const QByteArray bytes = patterned(100);
    const StorageUploadFile file = writeFile(f, u"r.bin"_s, bytes);
    // The end is exclusive, so 30 to 70 gives 40 bytes. An end beyond the file is cut to its
    // length: 90 to 200 of 100 bytes leaves 10. This matters for the last part, which is often
    // shorter than the part size.
    const MultipartForm::File part = file.range(u"part"_s, u"r.bin"_s, u"a/b"_s, 30, 70);
    QCOMPARE(part.length(), 40);
    QCOMPARE(file.range(u"part"_s, u"r.bin"_s, u"a/b"_s, 90, 200).length(), 10);
    QCOMPARE(file.whole(u"file"_s, u"r.bin"_s, u"a/b"_s).length(), 100);
}

QTEST_MAIN(TestStorageUpload)
#include "tst_storage_upload.moc"
