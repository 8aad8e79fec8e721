/*
 * Checks how JSON from the artifact store becomes record objects, and how sizes in bytes become
 * text. Most tests parse a small literal, pass it to a record's fromJson and compare the fields,
 * so together they fix which inputs are trimmed, converted, defaulted or read as none. Table tests
 * come in pairs: a function ending in _data fills named rows, then its partner runs once per row
 * and fetches the columns by name. The tests share no state, so each can run alone.
 */
#include "features/storage/readable_bytes.h"
#include "features/storage/storage_artifact.h"
#include "features/storage/storage_artifact_entry.h"
#include "features/storage/storage_artifact_page.h"
#include "features/storage/storage_artifact_version_history.h"
#include "features/storage/storage_collection.h"
#include "features/storage/storage_json.h"
#include "features/storage/storage_share_grant.h"
#include "features/storage/storage_share_invitation.h"
#include "features/storage/storage_share_link.h"
#include "features/storage/storage_upload_status.h"
#include "features/storage/storage_usage.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Test table cells are held in QVariant, so the column types beyond the built-in ones are
// registered as metatypes. This must stand at global scope, before addColumn and QFETCH use the
// types.
Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<QDateTime>)

namespace {

// Taking raw JSON text keeps the exact kind of each value visible in a test, such as "300" against
// 300 or null against an absent key.
Json parsed(const char *text)
{
    return Json::parse(text);
}

// Expected instants are built in UTC, although the reader returns local time. QDateTime equality
// compares the instant and not the zone, so the rows hold whatever zone the machine is in.
QDateTime utc(int year, int month, int day, int hour, int minute, int second, int ms = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), Qt::UTC);
}

} // namespace

// The records of the artifact store, read leniently from whatever the server sends.
class TestStorageRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds the private slots through the meta-object and pairs a table with its test
    // purely by the _data suffix, so both names of a pair must be changed together.
    void artifactDefaults();
    void previewAspectRatio_data();
    void previewAspectRatio();
    void urlFallbacks_data();
    void urlFallbacks();
    void flagsAreTrueOnlyForTrue_data();
    void flagsAreTrueOnlyForTrue();
    void mistypedNumbersAndLists();
    void nullableIntValue_data();
    void nullableIntValue();
    void dates_data();
    void dates();
    void capabilities_data();
    void capabilities();
    void pageDropsEntriesWithoutId();
    void emptyPage();
    void copyWithReplacesOnlyCollectionsAndState();
    void otherRecords();
    void readableBytes_data();
    void readableBytes();
    void usage_data();
    void usage();
};

// An empty object must still give a usable record, so this fixes which fields have a default text
// and which stay none. A changed default shows up here first.
void TestStorageRecords::artifactDefaults()
{
    const StorageArtifact artifact = StorageArtifact::fromJson(Json::object());
    QCOMPARE(artifact.id, QString());
    QCOMPARE(artifact.kind, u"file"_s);
    QCOMPARE(artifact.title, u"Untitled"_s);
    QCOMPARE(artifact.accessScope, u"owner"_s);
    QCOMPARE(artifact.lifecycleState, u"active"_s);
    // A missing creation date becomes the epoch rather than an invalid date. The time spec is
    // checked separately because equal instants in different specs would still compare equal.
    QCOMPARE(artifact.createdAt, QDateTime::fromMSecsSinceEpoch(0));
    QCOMPARE(artifact.createdAt.timeSpec(), Qt::LocalTime);
    QVERIFY(!artifact.version && !artifact.source && !artifact.contentUrl);
    QCOMPARE(artifact.permissions, StorageArtifactPermissions());
    QCOMPARE(artifact.permissions.source, u"owner"_s);
    QVERIFY(!artifact.userState.favorited);

    // Blank texts fall back too; a version or source that is not a map is none.
    const StorageArtifact blank = StorageArtifact::fromJson(parsed(
        R"({"id":" a1 ","kind":"  ","title":" ","version":"v1","source":[],"lifecycleState":7})"));
    // Texts are trimmed before they are judged, so " a1 " gives "a1" while " " counts as missing.
    // The lifecycle state given as the number 7 takes the default and does not become the text
    // "7", unlike a number among the tags in mistypedNumbersAndLists.
    QCOMPARE(blank.id, u"a1"_s);
    QCOMPARE(blank.kind, u"file"_s);
    QCOMPARE(blank.title, u"Untitled"_s);
    QCOMPARE(blank.lifecycleState, u"active"_s);
    QVERIFY(!blank.version && !blank.source);

    const StorageArtifact full = StorageArtifact::fromJson(parsed(
        R"({"id":"a2","kind":"video","lifecycleState":"deleted",
            "version":{"id":"v","status":"ready","filename":" clip.mp4 ","bytes":"2048"},
            "source":{"kind":"studio_project","category":"studio","contextUrl":" "}})"));
    // The kind decides between video and image, and the lifecycle state decides deletion. The two
    // are independent, so a deleted video answers yes to both questions.
    QVERIFY(full.isVideo() && !full.isImage() && full.isDeleted());
    QCOMPARE(full.version->filename, std::optional<QString>(u"clip.mp4"_s));
    // A byte count sent as text is converted, so "2048" gives 2048. The absent mimeType and the
    // blank contextUrl both end as none, not as an empty string.
    QCOMPARE(full.version->bytes, 2048);
    QVERIFY(!full.version->mimeType);
    QCOMPARE(full.source->category, u"studio"_s);
    QVERIFY(full.source->isWorkspaceOutput());
    QVERIFY(!full.source->contextUrl);
    // Parsed on their own, a version and a source have their own defaults. Inside an artifact
    // these apply only when the nested map exists, since otherwise the whole member is none.
    QCOMPARE(StorageArtifactVersion::fromJson(Json::object()).status, u"pending"_s);
    QCOMPARE(StorageArtifactSource::fromJson(Json::object()).category, u"other"_s);
}

// The ratio is width over height, held between 0.45 and 2.4. Without two usable dimensions it
// depends on the kind: 16:9 for video, 1 for image and 4:3 for other kinds.
void TestStorageRecords::previewAspectRatio_data()
{
    QTest::addColumn<Json>("json");
    QTest::addColumn<double>("ratio");
    QTest::newRow("video without dimensions") << parsed(R"({"kind":"video"})") << 16.0 / 9.0;
    QTest::newRow("image without dimensions") << parsed(R"({"kind":"image"})") << 1.0;
    QTest::newRow("other without dimensions") << parsed(R"({"kind":"dataset"})") << 4.0 / 3.0;
    // 100 / 1000 is 0.1 and rises to the lower bound 0.45. In the next row 1000 / 100 is 10 and
    // drops to the upper bound 2.4.
    QTest::newRow("tall clamps")
        << parsed(R"({"kind":"image","previewDimensions":{"width":100,"height":1000}})") << 0.45;
    QTest::newRow("wide clamps")
        << parsed(R"({"kind":"image","previewDimensions":{"width":1000,"height":100}})") << 2.4;
    // The check for positive dimensions has to come before the clamping. Here 0 / 100 would
    // otherwise clamp to 0.45 instead of giving 16:9, and in the next row 10 / -4 would do the
    // same instead of giving 1.
    QTest::newRow("zero width falls back")
        << parsed(R"({"kind":"video","previewDimensions":{"width":0,"height":100}})") << 16.0 / 9.0;
    QTest::newRow("negative height falls back")
        << parsed(R"({"kind":"image","previewDimensions":{"width":10,"height":-4}})") << 1.0;
    QTest::newRow("numbers as texts")
        << parsed(R"({"kind":"file","previewDimensions":{"width":"300","height":"200"}})") << 1.5;
    // Each side is truncated to an integer before the division: 300 / 200 is exactly 1.5, while
    // 300.9 / 200.2 would be about 1.503 and fail the comparison.
    QTest::newRow("reals truncated")
        << parsed(R"({"kind":"file","previewDimensions":{"width":300.9,"height":200.2}})") << 1.5;
    QTest::newRow("dimensions not a map")
        << parsed(R"({"kind":"image","previewDimensions":[300,200]})") << 1.0;
}

void TestStorageRecords::previewAspectRatio()
{
    QFETCH(Json, json);
    QFETCH(double, ratio);
    QCOMPARE(StorageArtifact::fromJson(json).previewAspectRatio(), ratio);
}

// A fallback address is taken only when the first one is null or absent. A first value that is
// present but unusable still wins and then reads as none, so the choice must be made before the
// text is trimmed and checked.
void TestStorageRecords::urlFallbacks_data()
{
    QTest::addColumn<Json>("json");
    QTest::addColumn<std::optional<QString>>("playback");
    QTest::addColumn<std::optional<QString>>("preview");
    QTest::addColumn<std::optional<QString>>("list");
    QTest::addColumn<std::optional<QString>>("card");
    const std::optional<QString> none;
    QTest::newRow("firsts") << parsed(R"({"playbackUrl":" p ","playbackFallbackUrl":"pf",
        "previewUrl":"v","previewFallbackUrl":"vf",
        "previewUrls":{"list":"l","fallbackList":"lf","card":"c","fallbackCard":"cf"}})")
                            << std::optional(u"p"_s) << std::optional(u"v"_s)
                            << std::optional(u"l"_s) << std::optional(u"c"_s);
    QTest::newRow("nulls take the fallbacks")
        << parsed(R"({"playbackUrl":null,"playbackFallbackUrl":"pf",
        "previewUrl":null,"previewFallbackUrl":"vf",
        "previewUrls":{"list":null,"fallbackList":"lf","card":null,"fallbackCard":"cf"}})")
        << std::optional(u"pf"_s) << std::optional(u"vf"_s) << std::optional(u"lf"_s)
        << std::optional(u"cf"_s);
    QTest::newRow("absent firsts take the fallbacks")
        << parsed(R"({"playbackFallbackUrl":"pf","previewFallbackUrl":"vf",
        "previewUrls":{"fallbackList":"lf","fallbackCard":"cf"}})")
        << std::optional(u"pf"_s) << std::optional(u"vf"_s) << std::optional(u"lf"_s)
        << std::optional(u"cf"_s);
    // Every fallback is filled in, yet none is used: a blank text is not null, so it is chosen and
    // then trimmed away to none. Testing for blankness before choosing would break this row.
    QTest::newRow("blank firsts give none")
        << parsed(R"({"playbackUrl":" ","playbackFallbackUrl":"pf",
        "previewUrl":"","previewFallbackUrl":"vf",
        "previewUrls":{"list":"  ","fallbackList":"lf","card":"","fallbackCard":"cf"}})")
        << none << none << none << none;
    // A number, a flag or a list in first place also blocks its fallback. The card has neither key
    // in this row, so it is none simply because nothing was sent.
    QTest::newRow("mistyped firsts give none")
        << parsed(R"({"playbackUrl":3,"playbackFallbackUrl":"pf","previewUrl":false,
        "previewFallbackUrl":"vf","previewUrls":{"list":[],"fallbackList":"lf"}})")
        << none << none << none << none;
    QTest::newRow("previewUrls not a map")
        << parsed(R"({"previewUrls":"l"})") << none << none << none << none;
}

void TestStorageRecords::urlFallbacks()
{
    QFETCH(Json, json);
    QFETCH(std::optional<QString>, playback);
    QFETCH(std::optional<QString>, preview);
    QFETCH(std::optional<QString>, list);
    QFETCH(std::optional<QString>, card);
    const StorageArtifact artifact = StorageArtifact::fromJson(json);
    QCOMPARE(artifact.playbackUrl, playback);
    QCOMPARE(artifact.previewUrl, preview);
    QCOMPARE(artifact.listPreviewUrl, list);
    QCOMPARE(artifact.cardPreviewUrl, card);
}

// Only the JSON value true sets a flag. The text "true" and the number 1 do not, so a server that
// changes the type of a permission grants nothing by it.
void TestStorageRecords::flagsAreTrueOnlyForTrue_data()
{
    QTest::addColumn<Json>("value");
    QTest::addColumn<bool>("expected");
    QTest::newRow("true") << Json(true) << true;
    QTest::newRow("false") << Json(false) << false;
    QTest::newRow("text true") << Json("true") << false;
    QTest::newRow("one") << Json(1) << false;
    QTest::newRow("null") << Json() << false;
}

void TestStorageRecords::flagsAreTrueOnlyForTrue()
{
    QFETCH(Json, value);
    QFETCH(bool, expected);
    // Nested brace lists of name and value pairs build JSON objects, so the same value is placed
    // under every flag of the artifact in one go.
    const Json artifact = {
        {"id", "a"},
        {"userState", {{"favorited", value}}},
        {"permissions", {{"download", value}, {"manage", value}, {"share", value}}}};
    const StorageArtifact read = StorageArtifact::fromJson(artifact);
    QCOMPARE(read.userState.favorited, expected);
    QCOMPARE(read.permissions.download, expected);
    QCOMPARE(read.permissions.manage, expected);
    QCOMPARE(read.permissions.share, expected);
    QCOMPARE(StorageArtifactEntry::fromJson({{"previewable", value}}).previewable, expected);
    QCOMPARE(StorageCollection::fromJson({{"canManage", value}}).canManage, expected);
    QCOMPARE(StorageArtifactVersionHistory::fromJson({{"current", value}}).current, expected);
    // This key is written in camel case, while the link's access_count, max_access_count and
    // expires_at are in snake case. The spelling has to be kept key by key.
    QCOMPARE(StorageShareLink::fromJson({{"passcodeRequired", value}}).passcodeRequired, expected);
    QCOMPARE(StorageUsage::fromJson({{"unlimited", value}, {"overLimit", value}}).unlimited,
             expected);
    // Read again without the unlimited key beside it, which shows that overLimit is taken from its
    // own key alone.
    QCOMPARE(StorageUsage::fromJson({{"overLimit", value}}).overLimit, expected);
}

void TestStorageRecords::mistypedNumbersAndLists()
{
    const StorageArtifact artifact = StorageArtifact::fromJson(parsed(
        R"({"id":"a","tags":[" a ","",null,3,true,"  "],"collectionIds":"c1",
            "version":{"bytes":"x"},"userState":"yes","permissions":[true]})"));
    // List items are trimmed, and blank or null ones are dropped, while numbers and flags turn
    // into text: six items leave "a", "3" and "true". The extra parentheses keep the preprocessor
    // from splitting the macro argument at the commas inside the braces.
    QCOMPARE(artifact.tags, (QStringList{u"a"_s, u"3"_s, u"true"_s}));
    // A single text where a list belongs gives an empty list and is not wrapped into a list of
    // one.
    QCOMPARE(artifact.collectionIds, QStringList());
    // The version is a map, so it exists even though its only field is unreadable, and that field
    // falls back to 0. The mistyped userState and permissions take their defaults as a whole.
    QCOMPARE(artifact.version->bytes, 0);
    QVERIFY(!artifact.userState.favorited);
    QCOMPARE(artifact.permissions.source, u"owner"_s);

    // A real number loses its fraction, so 12.9 gives 12, but a text must hold a whole number: "
    // 77 " is trimmed and read, while "1.5" gives 0 and not 1.
    QCOMPARE(StorageArtifactVersion::fromJson(parsed(R"({"bytes":12.9})")).bytes, 12);
    QCOMPARE(StorageArtifactVersion::fromJson(parsed(R"({"bytes":" 77 "})")).bytes, 77);
    QCOMPARE(StorageArtifactVersion::fromJson(parsed(R"({"bytes":"1.5"})")).bytes, 0);
    QCOMPARE(StorageCollection::fromJson(parsed(R"({"artifactCount":"4"})")).artifactCount, 4);
    QCOMPARE(StorageArtifactVersionHistory::fromJson(parsed(R"({"number":"3"})")).number, 3);
    QCOMPARE(StorageShareLink::fromJson(parsed(R"({"access_count":"x"})")).accessCount, 0);
    // The access limit is optional, so null or unreadable input stays none and can be told apart
    // from a limit of 0. The plain access count has no such state and becomes 0.
    QCOMPARE(StorageShareLink::fromJson(parsed(R"({"max_access_count":"5"})")).maxAccessCount,
             std::optional<qint64>(5));
    QVERIFY(!StorageShareLink::fromJson(parsed(R"({"max_access_count":null})")).maxAccessCount);
    QVERIFY(!StorageShareLink::fromJson(parsed(R"({"max_access_count":"many"})")).maxAccessCount);
    // The link's keys are snake case; the camel-case ones are not read.
    QVERIFY(!StorageShareLink::fromJson(parsed(R"({"maxAccessCount":5})")).maxAccessCount);
}

void TestStorageRecords::nullableIntValue_data()
{
    QTest::addColumn<Json>("value");
    QTest::addColumn<std::optional<qint64>>("expected");
    QTest::newRow("integer") << Json(42) << std::optional<qint64>(42);
    // Truncation goes toward zero; rounding down would give -3.
    QTest::newRow("negative real truncates") << Json(-2.7) << std::optional<qint64>(-2);
    QTest::newRow("text") << Json("-12") << std::optional<qint64>(-12);
    QTest::newRow("text with blanks") << Json(" 8 ") << std::optional<qint64>(8);
    // A 0x prefix switches the text to base 16: 1 * 16 + 15 is 31.
    QTest::newRow("hexadecimal text") << Json("0x1F") << std::optional<qint64>(31);
    QTest::newRow("real text") << Json("2.5") << std::optional<qint64>();
    QTest::newRow("null") << Json() << std::optional<qint64>();
    // Flags are not numbers here, so true is none and not 1.
    QTest::newRow("flag") << Json(true) << std::optional<qint64>();
    QTest::newRow("list") << Json::array({1}) << std::optional<qint64>();
}

void TestStorageRecords::nullableIntValue()
{
    QFETCH(Json, value);
    QFETCH(std::optional<qint64>, expected);
    // Both readers get the same input, which ties them together: intValue must equal the nullable
    // result, with 0 in place of none.
    QCOMPARE(StorageJson::nullableIntValue(&value), expected);
    QCOMPARE(StorageJson::intValue(&value), expected.value_or(0));
}

void TestStorageRecords::dates_data()
{
    QTest::addColumn<Json>("value");
    QTest::addColumn<std::optional<QDateTime>>("expected");
    QTest::newRow("utc") << Json("2026-01-02T03:04:05Z") << std::optional(utc(2026, 1, 2, 3, 4, 5));
    // The offset is subtracted to reach UTC, so 03:04:05.250 at +02:00 is 01:04:05.250, and the
    // milliseconds are kept.
    QTest::newRow("offset and fraction")
        << Json("2026-01-02T03:04:05.250+02:00") << std::optional(utc(2026, 1, 2, 1, 4, 5, 250));
    // A negative offset is added and may cross midnight: 22:00 plus 5:30 is 03:30 on the next day.
    QTest::newRow("negative offset")
        << Json("2026-01-01T22:00:00-05:30") << std::optional(utc(2026, 1, 2, 3, 30, 0));
    // Both the text and the expected value are taken in the machine's own zone, so this row does
    // not depend on where it runs.
    QTest::newRow("no zone is local time")
        << Json("2026-01-02T03:04:05")
        << std::optional(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::LocalTime));
    QTest::newRow("not a date") << Json("yesterday") << std::optional<QDateTime>();
    // Only texts are read as dates. A number is none and is not taken as a count of seconds.
    QTest::newRow("number") << Json(1700000000) << std::optional<QDateTime>();
    QTest::newRow("null") << Json() << std::optional<QDateTime>();
}

void TestStorageRecords::dates()
{
    QFETCH(Json, value);
    QFETCH(std::optional<QDateTime>, expected);
    const std::optional<QDateTime> read = StorageJson::nullableDateValue(&value);
    // A failed QCOMPARE ends the test function, so past this line both optionals are filled or
    // both are empty, and the dereference below needs only the check on expected.
    QCOMPARE(read.has_value(), expected.has_value());
    if (expected) {
        QCOMPARE(*read, *expected);
        QCOMPARE(read->timeSpec(), Qt::LocalTime);
    }
    // The plain reader cannot report a missing date, so it gives the epoch, in local time like any
    // date it has read.
    const QDateTime date = StorageJson::dateValue(&value);
    QCOMPARE(date, expected.value_or(QDateTime::fromMSecsSinceEpoch(0)));
    QCOMPARE(date.timeSpec(), Qt::LocalTime);

    // The same value also goes through the records, which shows which dates may be missing: expiry
    // and finalizedAt are optional, while createdAt falls back to the epoch. The grant's key is
    // expiresAt, but the link's is expires_at.
    const StorageShareGrant grant = StorageShareGrant::fromJson({{"expiresAt", value}});
    QCOMPARE(grant.expiresAt.has_value(), expected.has_value());
    const StorageShareLink link = StorageShareLink::fromJson({{"expires_at", value}});
    QCOMPARE(link.expiresAt.has_value(), expected.has_value());
    const StorageArtifactVersionHistory version =
        StorageArtifactVersionHistory::fromJson({{"createdAt", value}, {"finalizedAt", value}});
    QCOMPARE(version.createdAt, date);
    QCOMPARE(version.finalizedAt.has_value(), expected.has_value());
}

// Direct and link sharing each follow their own flag when it is a real boolean and otherwise take
// the value of share. Upload has no such fallback and stays false unless its own flag is true.
void TestStorageRecords::capabilities_data()
{
    QTest::addColumn<Json>("json");
    QTest::addColumn<bool>("upload");
    QTest::addColumn<bool>("direct");
    QTest::addColumn<bool>("link");
    QTest::newRow("empty") << Json::object() << false << false << false;
    QTest::newRow("share") << parsed(R"({"share":true})") << false << true << true;
    QTest::newRow("share but no links")
        << parsed(R"({"share":true,"linkShare":false})") << false << true << false;
    // directShare is true in spite of share being false, whereas linkShare is absent and so
    // inherits that false.
    QTest::newRow("own flags win")
        << parsed(R"({"upload":true,"share":false,"directShare":true})") << true << true << false;
    // The text "false" is not a boolean, so it is passed over and the true value of share applies.
    // A mistyped own flag therefore does not switch sharing off.
    QTest::newRow("mistyped own flag falls back to share")
        << parsed(R"({"share":true,"directShare":"false"})") << false << true << true;
    // The text in share counts as false too, so the two capabilities that inherit from it are
    // false as well.
    QTest::newRow("texts are false")
        << parsed(R"({"upload":"true","share":"true"})") << false << false << false;
}

void TestStorageRecords::capabilities()
{
    QFETCH(Json, json);
    QFETCH(bool, upload);
    QFETCH(bool, direct);
    QFETCH(bool, link);
    const StorageCapabilities read = StorageCapabilities::fromJson(json);
    QCOMPARE(read.upload, upload);
    QCOMPARE(read.directShare, direct);
    QCOMPARE(read.linkShare, link);
}

// One bad entry must not cost the whole page. Of seven items, those with a blank or missing id and
// those that are not maps are dropped, and the two left keep their order.
void TestStorageRecords::pageDropsEntriesWithoutId()
{
    const StorageArtifactPage page = StorageArtifactPage::fromJson(parsed(
        R"({"artifacts":[{"id":"a"},{"id":" "},{"title":"no id"},"b",5,null,{"id":"c"}],
            "nextCursor":" next ","capabilities":{"upload":true},"migration":{"state":"indexing"}})"));
    QCOMPARE(page.artifacts.size(), 2);
    QCOMPARE(page.artifacts[0].id, u"a"_s);
    QCOMPARE(page.artifacts[1].id, u"c"_s);
    QCOMPARE(page.nextCursor, std::optional<QString>(u"next"_s));
    QVERIFY(page.capabilities.upload);
    // The state is nested under migration in the JSON but is a plain field of the page.
    QCOMPARE(page.migrationState, u"indexing"_s);
}

void TestStorageRecords::emptyPage()
{
    // A null document, an empty object and one with wrong types must all give the same empty page.
    // In the last, a map under artifacts is not taken as a single entry, even though it has an id.
    for (const Json &json : {Json(), Json::object(), parsed(R"({"artifacts":{"id":"a"},
             "nextCursor":"","migration":"indexing"})")}) {
        const StorageArtifactPage page = StorageArtifactPage::fromJson(json);
        QVERIFY(page.artifacts.isEmpty());
        QVERIFY(!page.nextCursor);
        QCOMPARE(page.migrationState, u"ready"_s);
        QCOMPARE(page.capabilities, StorageCapabilities());
    }
}

// An argument of nullopt keeps the present value, and a given one replaces it whole: the list
// becomes just "c2" and is not added to.
void TestStorageRecords::copyWithReplacesOnlyCollectionsAndState()
{
    const StorageArtifact artifact = StorageArtifact::fromJson(
        parsed(R"({"id":"a","title":"T","collectionIds":["c1"],"userState":{"favorited":false}})"));
    const StorageArtifact moved = artifact.copyWith(QStringList{u"c2"_s});
    QCOMPARE(moved.collectionIds, QStringList{u"c2"_s});
    QVERIFY(!moved.userState.favorited);
    QCOMPARE(moved.title, u"T"_s);
    const StorageArtifact favourite =
        artifact.copyWith(std::nullopt, StorageArtifactUserState{.favorited = true});
    // Each copy starts from the unchanged original, so this one still holds "c1" although the
    // earlier copy was moved.
    QCOMPARE(favourite.collectionIds, QStringList{u"c1"_s});
    QVERIFY(favourite.userState.favorited);
    QCOMPARE(artifact.copyWith(std::nullopt), artifact);
}

// Covers the defaults of the smaller records, then a filled grant and upload status. The entry's
// contentUrl is a plain string that ends up empty, whereas the artifact's own is an optional.
void TestStorageRecords::otherRecords()
{
    const StorageArtifactEntry entry = StorageArtifactEntry::fromJson(Json::object());
    QCOMPARE(entry.mimeType, u"application/octet-stream"_s);
    QCOMPARE(entry.contentUrl, QString());
    QCOMPARE(StorageCollection::fromJson(Json::object()).ownerType, u"user"_s);
    QCOMPARE(StorageUploadStatus::fromJson(Json::object()).status, u"pending"_s);
    QCOMPARE(StorageShareGrant::fromJson(Json::object()).scope, u"user"_s);
    QCOMPARE(StorageShareInvitation::fromJson(Json::object()).scope, u"user"_s);
    QCOMPARE(StorageArtifactVersionHistory::fromJson(Json::object()).status, u"pending"_s);

    const StorageShareGrant grant = StorageShareGrant::fromJson(parsed(
        R"({"id":"g","scope":"tenant","recipientEmail":" a@b.c ","recipientName":"",
            "recipientTenantName":"Team","status":"active"})"));
    // Optional texts are trimmed as well, and an empty one becomes none, as with the recipient's
    // name below.
    QCOMPARE(grant.recipientEmail, std::optional<QString>(u"a@b.c"_s));
    QVERIFY(!grant.recipientName);
    QCOMPARE(grant.recipientTenantName, std::optional<QString>(u"Team"_s));
    const StorageUploadStatus upload = StorageUploadStatus::fromJson(
        parsed(R"({"id":"u","artifactId":"a","bytes":"10","status":"failed","reason":" big "})"));
    QCOMPARE(upload.bytes, 10);
    QCOMPARE(upload.reason, std::optional<QString>(u"big"_s));
}

// Each unit is 1024 times the one before. Counts under 1024, negative ones included, are shown as
// whole bytes; larger units get one decimal below 10 and none from 10 up.
void TestStorageRecords::readableBytes_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    // Built as qint64 because 5 * gb is 5368709120, more than 32 bits can hold. The rows spell out
    // qint64 too, since a cell's type must match its column exactly.
    const qint64 gb = qint64(1024) * 1024 * 1024;
    QTest::newRow("zero") << qint64(0) << u"0 B"_s;
    QTest::newRow("negative") << qint64(-5) << u"-5 B"_s;
    QTest::newRow("1023") << qint64(1023) << u"1023 B"_s;
    QTest::newRow("1024") << qint64(1024) << u"1.0 KB"_s;
    QTest::newRow("10240") << qint64(10240) << u"10 KB"_s;
    // The number of decimals is chosen before rounding: 10239 / 1024 is about 9.999, so it keeps
    // one decimal and shows "10.0", while 10240 shows "10".
    QTest::newRow("just under 10 KB rounds up") << qint64(10239) << u"10.0 KB"_s;
    QTest::newRow("1048576") << qint64(1048576) << u"1.0 MB"_s;
    QTest::newRow("five GB") << 5 * gb << u"5.0 GB"_s;
    // GB is the largest unit, so the number keeps growing instead of moving on to a higher one.
    QTest::newRow("2048 GB") << 2048 * gb << u"2048 GB"_s;
    // Exact halves go away from zero, where printf would round to even.
    QTest::newRow("1.25 KB") << qint64(1280) << u"1.3 KB"_s;
    // 10752 / 1024 is exactly 10.5 and gives 11, where rounding to even would give 10.
    QTest::newRow("10.5 KB") << qint64(10752) << u"11 KB"_s;
    QTest::newRow("12.5 KB") << qint64(12800) << u"13 KB"_s;
    QTest::newRow("1.25 MB") << qint64(1310720) << u"1.3 MB"_s;
    QTest::newRow("2.5 GB") << qint64(2684354560) << u"2.5 GB"_s;
    QTest::newRow("10.5 GB") << qint64(11274289152) << u"11 GB"_s;
    // 1279 / 1024 is about 1.249 and must stay at 1.2, so the rule for halves may not lift values
    // that merely come close.
    QTest::newRow("just below a half") << qint64(1279) << u"1.2 KB"_s;
}

void TestStorageRecords::readableBytes()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    // The slot has the same name and hides the free function inside the class, so the leading
    // colons are needed to call the latter.
    QCOMPARE(::readableBytes(bytes), text);
}

void TestStorageRecords::usage_data()
{
    QTest::addColumn<Json>("json");
    QTest::addColumn<qint64>("used");
    QTest::addColumn<std::optional<qint64>>("limit");
    QTest::addColumn<std::optional<double>>("percentage");
    QTest::addColumn<bool>("unlimited");
    QTest::addColumn<bool>("overLimit");
    QTest::addColumn<QString>("plan");
    QTest::newRow("numbers") << parsed(R"({"usedBytes":512,"limitBytes":1024,"percentage":50,
        "unlimited":false,"overLimit":false,"plan":{"name":"Pro","key":"pro"},"availableBytes":512})")
                             << qint64(512) << std::optional<qint64>(1024)
                             << std::optional<double>(50) << false << false << u"Pro"_s;
    // Numbers sent as texts are accepted, but flags sent as texts are not. The percentage keeps
    // its fraction, unlike the byte counts.
    QTest::newRow("numeric texts")
        << parsed(R"({"usedBytes":"2048","limitBytes":"4096","percentage":"12.5",
        "unlimited":"true","overLimit":"true","plan":{"name":"  Team  "}})")
        << qint64(2048) << std::optional<qint64>(4096) << std::optional<double>(12.5) << false
        << false << u"Team"_s;
    // A text in exponent form counts as a number here, so "1e3" gives 1000. The missing percentage
    // is none, while the missing plan gives an empty name.
    QTest::newRow("reals truncate")
        << parsed(R"({"usedBytes":10.9,"limitBytes":"1e3"})") << qint64(10)
        << std::optional<qint64>(1000) << std::optional<double>() << false << false << QString();
    // An unreadable used count becomes 0, but an unreadable limit stays none, so it cannot be
    // mistaken for a limit of zero bytes. A plan that is a bare text gives no name, because the
    // name is read only from a map.
    QTest::newRow("mistyped") << parsed(R"({"usedBytes":"lots","limitBytes":true,
        "percentage":[],"unlimited":1,"plan":"Pro"})")
                              << qint64(0) << std::optional<qint64>() << std::optional<double>()
                              << false << false << QString();
    // The flags are passed on as sent: overLimit stays true even beside unlimited, with no attempt
    // to reconcile them.
    QTest::newRow("unlimited") << parsed(R"({"usedBytes":1,"limitBytes":null,"unlimited":true,
        "overLimit":true,"plan":{"name":"   "}})")
                               << qint64(1) << std::optional<qint64>() << std::optional<double>()
                               << true << true << QString();
}

void TestStorageRecords::usage()
{
    QFETCH(Json, json);
    QFETCH(qint64, used);
    QFETCH(std::optional<qint64>, limit);
    QFETCH(std::optional<double>, percentage);
    QFETCH(bool, unlimited);
    QFETCH(bool, overLimit);
    QFETCH(QString, plan);
    const StorageUsage read = StorageUsage::fromJson(json);
    QCOMPARE(read.usedBytes, used);
    QCOMPARE(read.limitBytes, limit);
    QCOMPARE(read.percentage, percentage);
    QCOMPARE(read.unlimited, unlimited);
    QCOMPARE(read.overLimit, overLimit);
    QCOMPARE(read.planName, plan);
}

// Supplies a main function with a core application and no GUI, so the tests need no display. The
// moc output is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_GUILESS_MAIN(TestStorageRecords)
#include "tst_storage_records.moc"
