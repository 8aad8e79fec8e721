/*
 * Drives the poster service against a fake HTTP server along two paths: loading the published
 * design, and turning an asset reference into bytes. Every test gets a new fixture from init(),
 * scripts routes where it needs them, runs the coroutine to its end with awaitTask and checks the
 * recorded requests. A reference may lead to an application resource, a data URI or a path on the
 * API. An empty optional stands for a reference that gives no bytes, while a failed download
 * throws.
 */
#include "referral_poster_service_fixture.h"

#include "features/referral/poster/default_referral_poster_design.h"

#include "core/api/api_request_exception.h"

#include "support/api_failure_of.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

// QTest::addColumn and QFETCH pass values through Qt's meta-type system, so the type has to be
// declared to it, outside any namespace.
Q_DECLARE_METATYPE(FakeResponse)

// The published design, which never fails to load, and the bytes of the assets it names,
// which are fetched only from the API's own origin.
class TestReferralPosterService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void unusableAnswersGiveTheDefaultDesign_data();
    void unusableAnswersGiveTheDefaultDesign();
    void publishedDesignIsReadAndFetchedEveryTime();
    void brandMarkComesFromTheApplication();
    void dataUris_data();
    void dataUris();
    void siteRelativeAssetsAreFetchedFromTheApi();
    void failedAssetDownloadThrows();
    void assetsOffTheApiOriginAreNeverFetched_data();
    void assetsOffTheApiOriginAreNeverFetched();

private:
    // Replaced before each data row, so routes and request counts do not carry over from one row
    // to the next.
    std::unique_ptr<ReferralPosterServiceFixture> m_fixture;
};

namespace {

const QString kDesignPath = u"/api/marketing/poster-design"_s;

} // namespace

// Qt Test calls this before every test function and again for every data row. The new fixture is
// built before the assignment destroys the previous one.
void TestReferralPosterService::init()
{
    m_fixture = std::make_unique<ReferralPosterServiceFixture>();
}

void TestReferralPosterService::unusableAnswersGiveTheDefaultDesign_data()
{
    QTest::addColumn<FakeResponse>("answer");

    QTest::newRow("500") << FakeResponse::error(500, u"broken"_s, u"Broken"_s);
    QTest::newRow("404") << FakeResponse::error(404, u"missing"_s, u"Missing"_s);
    // Valid JSON with a design inside, but the root is a list, so the design must not be found.
    QTest::newRow("a list") << FakeResponse::json(Json::array({Json{{"design", Json::object()}}}));
    QTest::newRow("a text body") << FakeResponse::text(u"{\"design\": {\"width\": 800}"_s);
    QTest::newRow("malformed JSON") << FakeResponse::bytes("{\"design\": {", "application/json");
    QTest::newRow("no body") << FakeResponse::noContent();
    // The width sits at the top level instead of under "design", where it does not count.
    QTest::newRow("no design") << FakeResponse::json(Json{{"width", 800}});
    QTest::newRow("design as a list")
        << FakeResponse::json(Json{{"design", Json::array({Json{{"width", 800}}})}});
    QTest::newRow("design as a text") << FakeResponse::json(Json{{"design", "{\"width\": 800}"}});
    QTest::newRow("design null") << FakeResponse::json(Json{{"design", nullptr}});
    // No status and no body arrive at all, so this row covers a transport failure rather than a
    // bad answer.
    QTest::newRow("dropped connection") << FakeResponse::dropped();
}

void TestReferralPosterService::unusableAnswersGiveTheDefaultDesign()
{
    QFETCH(FakeResponse, answer);
    m_fixture->service.route("GET", kDesignPath, answer);
    const ReferralPosterDesign design = awaitTask(m_fixture->posters->loadPublishedDesign());
    QVERIFY(design == defaultReferralPosterDesign());
    // Equality alone would also hold if both designs had no elements; the count rules that out.
    QCOMPARE(design.elements.size(), 10);
    // At least one request, not exactly one: the row needs proof that the server was asked, and a
    // repeated attempt would not fail it.
    QVERIFY(m_fixture->service.requests(u"GET", kDesignPath).size() >= 1);
}

void TestReferralPosterService::publishedDesignIsReadAndFetchedEveryTime()
{
    // The two answers differ, so a second load served from a cached first answer would fail the
    // last comparison. An empty design object is usable, and every field it leaves out takes its
    // default.
    m_fixture->service.routeSequence(
        "GET",
        kDesignPath,
        {FakeResponse::json(Json{{"design", Json{{"width", 800}, {"height", 600}}}}),
         FakeResponse::json(Json{{"design", Json::object()}})});
    const ReferralPosterDesign first = awaitTask(m_fixture->posters->loadPublishedDesign());
    QCOMPARE(first.width, 800);
    // The answer lists no elements, so element 6 comes from the default ones; its y of 592 lies
    // within the given height of 600.
    QCOMPARE(first.elements[6].y, 592.0);
    const ReferralPosterDesign second = awaitTask(m_fixture->posters->loadPublishedDesign());
    QVERIFY(second == defaultReferralPosterDesign());

    const QList<RecordedRequest> requests = m_fixture->service.requests(u"GET", kDesignPath);
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests[0].header("authorization"), QByteArray("Bearer old"));
}

void TestReferralPosterService::brandMarkComesFromTheApplication()
{
    QFile resource(u":/assets/brand/logo.svg"_s);
    QVERIFY(resource.open(QIODevice::ReadOnly));
    const QByteArray expected = resource.readAll();
    // Guards the comparison below: an empty or wrong resource would otherwise make it prove
    // nothing.
    QVERIFY(expected.contains("<svg"));
    const std::optional<QByteArray> bytes =
        awaitTask(m_fixture->posters->loadAssetBytes(u"/brand/icon.svg"_s));
    QCOMPARE(bytes, std::optional<QByteArray>(expected));
    QVERIFY(!awaitTask(m_fixture->posters->loadAssetBytes(QString())).has_value());
    // Covers both loads above: the brand path looks site-relative but is answered locally, and an
    // empty reference asks nobody.
    QCOMPARE(m_fixture->service.requestCount(), 0);
}

void TestReferralPosterService::dataUris_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<bool>("decoded");
    QTest::addColumn<QByteArray>("bytes");

    // The explicit length of 11 keeps the bytes after the NUL; without it the array would end
    // after the first 8.
    const QByteArray png("\x89PNG\r\n\x1a\n\0\x01\xfe", 11);
    QTest::newRow("base64") << u"data:image/png;base64,"_s + QString::fromLatin1(png.toBase64())
                            << true << png;
    QTest::newRow("base64 with one pad")
        << u"data:image/gif;base64,QUI="_s << true << QByteArray("AB");
    QTest::newRow("base64 with a charset")
        << u"data:image/svg+xml;charset=utf-8;base64,PHN2Zy8+"_s << true << QByteArray("<svg/>");
    QTest::newRow("base64 marker in any case")
        << u"data:image/png;BASE64,QUJD"_s << true << QByteArray("ABC");
    // Percent-decoding has to come first: %4A is "J", which makes the payload QUJD, the base64 of
    // "ABC".
    QTest::newRow("percent-encoded base64")
        << u"data:image/png;base64,QU%4AD"_s << true << QByteArray("ABC");
    QTest::newRow("percent-encoded")
        << u"data:image/svg+xml;charset=UTF-8,%3Csvg%20viewBox%3D%220%200%201%201%22%2F%3E"_s
        << true << QByteArray("<svg viewBox=\"0 0 1 1\"/>");
    // A character outside ASCII is stored as UTF-8, so U+00E9 becomes the two bytes C3 A9.
    QTest::newRow("plain characters")
        << u"data:image/svg+xml,<svg>\u00e9</svg>"_s << true << QByteArray("<svg>\xc3\xa9</svg>");
    QTest::newRow("no type") << u"data:,A%20B"_s << true << QByteArray("A B");
    QTest::newRow("upper-case scheme")
        << u"DATA:image/png;base64,QUJD"_s << true << QByteArray("ABC");
    // Padding is strict: QUI= is accepted above as "AB", but the same text without its "=" is
    // refused, as is any surplus or misplaced "=" in the next rows.
    QTest::newRow("missing padding") << u"data:image/png;base64,QUI"_s << false << QByteArray();
    QTest::newRow("too much padding") << u"data:image/png;base64,QQ==="_s << false << QByteArray();
    QTest::newRow("padding inside") << u"data:image/png;base64,QQ==QUJD"_s << false << QByteArray();
    QTest::newRow("padding alone") << u"data:image/png;base64,===="_s << false << QByteArray();
    QTest::newRow("a character outside base64")
        << u"data:image/png;base64,QU*D"_s << false << QByteArray();
    QTest::newRow("no comma") << u"data:image/png;base64"_s << false << QByteArray();
}

void TestReferralPosterService::dataUris()
{
    QFETCH(QString, uri);
    QFETCH(bool, decoded);
    QFETCH(QByteArray, bytes);
    const std::optional<QByteArray> result = awaitTask(m_fixture->posters->loadAssetBytes(uri));
    QCOMPARE(result.has_value(), decoded);
    if (decoded)
        QCOMPARE(*result, bytes);
    // Accepted or refused, a data URI is settled locally and never reaches the server.
    QCOMPARE(m_fixture->service.requestCount(), 0);
}

void TestReferralPosterService::siteRelativeAssetsAreFetchedFromTheApi()
{
    const QByteArray png("\x89PNG\r\n\x1a\n-poster", 14);
    m_fixture->service.route(
        "GET", u"/files/poster/bg.png"_s, FakeResponse::bytes(png, "image/png"));
    const std::optional<QByteArray> bytes =
        awaitTask(m_fixture->posters->loadAssetBytes(u"/files/poster/bg.png"_s));
    QCOMPARE(bytes, std::optional<QByteArray>(png));
    const RecordedRequest request = m_fixture->service.lastRequest();
    QCOMPARE(request.path, u"/files/poster/bg.png"_s);
    QCOMPARE(request.header("authorization"), QByteArray("Bearer old"));

    // An answer with an empty body gives no value rather than an empty byte array.
    m_fixture->service.route("GET", u"/files/empty.png"_s, FakeResponse::bytes({}, "image/png"));
    QVERIFY(!awaitTask(m_fixture->posters->loadAssetBytes(u"/files/empty.png"_s)).has_value());
}

void TestReferralPosterService::failedAssetDownloadThrows()
{
    m_fixture->service.route(
        "GET", u"/files/gone.png"_s, FakeResponse::error(404, u"missing"_s, u"Gone"_s));
    // Unlike a refused reference, which gives an empty optional, an HTTP error reaches the caller
    // as an exception that carries the status.
    const ApiRequestException failure =
        apiFailureOf(m_fixture->posters->loadAssetBytes(u"/files/gone.png"_s));
    QCOMPARE(failure.statusCode(), std::optional<int>(404));
}

void TestReferralPosterService::assetsOffTheApiOriginAreNeverFetched_data()
{
    QTest::addColumn<QString>("reference");

    // "%1" is the other host; each reference is one a design may carry.
    QTest::newRow("network-path reference") << u"//%1/x.png"_s;
    // URL parsers that follow the web's rules read a backslash as a slash and drop tabs and line
    // breaks, so this row and the two with control characters can all turn into "//host/x.png".
    QTest::newRow("slash and backslash") << u"/\\%1/x.png"_s;
    QTest::newRow("absolute URL") << u"http://%1/x.png"_s;
    QTest::newRow("a tab between the slashes") << u"/\t/%1/x.png"_s;
    QTest::newRow("a line break between the slashes") << u"/\n/%1/x.png"_s;
    QTest::newRow("a bare slash") << u"/"_s;
    QTest::newRow("no slash") << u"%1/x.png"_s;
}

void TestReferralPosterService::assetsOffTheApiOriginAreNeverFetched()
{
    QFETCH(QString, reference);
    // A second server on the same machine: the other port alone makes it another origin.
    FakeService elsewhere;
    elsewhere.route("GET", u"/x.png"_s, FakeResponse::bytes("stolen", "image/png"));
    // The wildcard answers any path on the API, so a reference wrongly sent there would return
    // bytes and be noticed.
    m_fixture->service.route("GET", u"/*"_s, FakeResponse::bytes("api", "image/png"));
    const QString host = u"127.0.0.1:%1"_s.arg(elsewhere.port());
    // The bare slash has no placeholder, and QString::arg would warn about it.
    const QString url = reference.contains(u"%1") ? reference.arg(host) : reference;

    // Carried through a design, as a published poster would name it.
    Json json = Json::object();
    json["elements"] = Json::array({Json{{"id", "picture"}, {"qr", Json{{"iconUrl", url}}}}});
    json["background"] = Json{{"imageUrl", url}};
    const ReferralPosterDesign design = ReferralPosterDesign::fromJson(json);
    // The readers refuse some of these already (leaving an empty reference); the others must
    // be refused when fetched.
    for (const QString &asset : {design.elements[0].qr.iconUrl, design.background.imageUrl}) {
        if (asset.isEmpty())
            continue;
        QVERIFY(!awaitTask(m_fixture->posters->loadAssetBytes(asset)).has_value());
    }
    // The raw reference goes straight to the fetch, past the design readers, so the refusal cannot
    // rest on them alone.
    QVERIFY(!awaitTask(m_fixture->posters->loadAssetBytes(url)).has_value());
    // Gives a request that was wrongly sent time to arrive before the counts are read.
    QTest::qWait(50);
    QCOMPARE(elsewhere.requestCount(), 0);
    QCOMPARE(m_fixture->service.requestCount(), 0);
}

// Runs with a QCoreApplication, as nothing here needs a display. The .moc include below is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestReferralPosterService)
#include "tst_referral_poster_service.moc"
