/*
 * Feeds hand-written JSON to the fromJson readers of the media records and compares the resulting
 * fields, or the text that toJson writes, with expected values. A slot with a "_data" partner runs
 * once for each row of that table and fetches its columns by name, while the others build their
 * input in place. The tests share no state, so their order does not matter. Comparing dumped text
 * makes key order and number format part of the check, which matters because toJson writes keys in
 * a fixed order and not in the order of the input.
 */
#include "features/video/media_artifact_page.h"
#include "features/video/product_video_brief_result.h"
#include "features/video/product_video_quality_report.h"
#include "features/video/uploaded_product_image.h"
#include "features/video/video_advertising_plan.h"
#include "features/video/video_effect_template.h"
#include "features/video/video_generation_status.h"
#include "features/video/video_history_page.h"

#include "support/json_compare.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace VideoStudio;

namespace {

Json parsed(const QByteArray &text)
{
    return Json::parse(text.toStdString());
}

// Without an indent argument dump() writes compact text, so an expected literal must hold no
// spaces between its tokens.
QByteArray dumped(const Json &json)
{
    return QByteArray::fromStdString(json.dump());
}

QString orNone(const std::optional<QString> &text)
{
    return text.value_or(u"<none>"_s);
}

} // namespace

// The media records of the video studio: what each reader keeps, drops and defaults, and what
// toJson writes back.
class TestVideoRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void artifactSourceAndModel_data();
    void artifactSourceAndModel();
    void artifactDerivedValues();
    void resultKeys_data();
    void resultKeys();
    void pagesWithoutTheirList_data();
    void pagesWithoutTheirList();
    void pagesDropEntries();
    void statusDropsResultsWithoutUrl();
    void templateLineLimit_data();
    void templateLineLimit();
    void templateTexts();
    void integers_data();
    void integers();
    void uploadedImageJson();
    void briefRoundTrip();
    void briefResultJson();
    void advertisingPlan();
    void qualityReport();
};

// Three inputs count as an upload: source_type "uploaded", source "manual" and source
// "marketplace_upload". The other rows expect "generated", including those that name no source at
// all.
void TestVideoRecords::artifactSourceAndModel_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("model");
    QTest::newRow("uploaded by type")
        << QByteArray(R"({"source_type": "uploaded"})") << u"uploaded"_s << u"<none>"_s;
    QTest::newRow("manual") << QByteArray(R"({"source": "manual"})") << u"uploaded"_s
                            << u"<none>"_s;
    QTest::newRow("marketplace upload")
        << QByteArray(R"({"source": "marketplace_upload"})") << u"uploaded"_s << u"<none>"_s;
    QTest::newRow("another source") << QByteArray(R"({"source": "studio", "source_type": "gen"})")
                                    << u"generated"_s << u"<none>"_s;
    // The match is case sensitive, so "Uploaded" falls through to "generated".
    QTest::newRow("upper case is not uploaded")
        << QByteArray(R"({"source_type": "Uploaded"})") << u"generated"_s << u"<none>"_s;
    QTest::newRow("model label") << QByteArray(R"({"model_label": "Motion", "model": "m"})")
                                 << u"generated"_s << u"Motion"_s;
    // A null label counts as absent, so the reader goes on to "model" and finds "m".
    QTest::newRow("model when the label is null")
        << QByteArray(R"({"model_label": null, "model": "m"})") << u"generated"_s << u"m"_s;
    QTest::newRow("model when the label is absent")
        << QByteArray(R"({"model": "m"})") << u"generated"_s << u"m"_s;
    // The choice between the two keys is made before the text is judged: the empty label is not
    // null, so it wins over "m", and only then is it read as no model.
    QTest::newRow("an empty label hides the model")
        << QByteArray(R"({"model_label": "", "model": "m"})") << u"generated"_s << u"<none>"_s;
    QTest::newRow("a label of another type hides the model")
        << QByteArray(R"({"model_label": 4, "model": "m"})") << u"generated"_s << u"<none>"_s;
}

void TestVideoRecords::artifactSourceAndModel()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, source);
    QFETCH(QString, model);
    const VideoArtifact artifact = VideoArtifact::fromJson(parsed(json));
    QCOMPARE(artifact.source, source);
    QCOMPARE(orNone(artifact.model), model);
}

// Builds one video and one image from JSON and checks what is computed from them: the kind from
// the MIME type, the parsed date, and the two conversions into the records that other operations
// take.
void TestVideoRecords::artifactDerivedValues()
{
    const VideoArtifact video = VideoArtifact::fromJson(parsed(R"({"storage_key": "v/1.mp4",
        "name": "1.mp4", "mime_type": "video/mp4", "url": "https://x/1.mp4",
        "download_url": "https://x/1.mp4?dl=1", "thumbnail_url": "",
        "created_at": "2026-12-27T09:00:00Z"})"));
    QVERIFY(video.isVideo());
    QVERIFY(!video.isImage());
    // An empty thumbnail address is stored as absent, not as an empty text.
    QVERIFY(!video.thumbnailUrl);
    // Converting to UTC before reading the clock keeps the expected 09:00 independent of the time
    // zone of the machine that runs the test.
    QCOMPARE(video.createdAt->toUTC().time(), QTime(9, 0));
    QCOMPARE(video.result(),
             (VideoGenerationResult{.url = u"https://x/1.mp4"_s,
                                    .downloadUrl = u"https://x/1.mp4?dl=1"_s,
                                    .storageKey = u"v/1.mp4"_s}));
    // "soon" is no date, so createdAt stays empty, while the rest of the record is still read.
    const VideoArtifact image = VideoArtifact::fromJson(
        parsed(R"({"storage_key": "i/2.png", "name": "2.png", "mime_type": "image/png",
        "url": "https://x/2.png", "created_at": "soon"})"));
    QVERIFY(image.isImage());
    QVERIFY(!image.createdAt);
    // The artifact's JSON carries no size, so the converted image reports 0.
    QCOMPARE(image.productImage(),
             (UploadedProductImage{
                 .key = u"i/2.png"_s, .mimeType = u"image/png"_s, .name = u"2.png"_s, .size = 0}));
    // The key has to stay absent here and not turn into an empty text, because videoReportTarget
    // gives these two cases different references.
    QVERIFY(!VideoArtifact::fromJson(parsed(R"({"url": "u"})")).result().storageKey);
}

// Both spellings of a key get different values, "d" against "x" and "k" against "y", so the result
// tells which one was read. Camel case is tried first.
void TestVideoRecords::resultKeys_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("downloadUrl");
    QTest::addColumn<QString>("storageKey");
    QTest::newRow("camel case") << QByteArray(R"({"downloadUrl": "d", "storageKey": "k",
        "download_url": "x", "storage_key": "y"})")
                                << u"d"_s << u"k"_s;
    QTest::newRow("snake case") << QByteArray(R"({"download_url": "x", "storage_key": "y"})")
                                << u"x"_s << u"y"_s;
    // Null under the camel case key counts as absent, and the snake case value is used.
    QTest::newRow("null camel case") << QByteArray(R"({"downloadUrl": null, "download_url": "x",
        "storageKey": null, "storage_key": "y"})")
                                     << u"x"_s << u"y"_s;
    // An empty text is a value, so it ends the search. It is then stored as absent, and "x" and
    // "y" are never reached.
    QTest::newRow("an empty camel case hides the other")
        << QByteArray(R"({"downloadUrl": "", "download_url": "x", "storageKey": "",
            "storage_key": "y"})")
        << u"<none>"_s << u"<none>"_s;
    QTest::newRow("mistyped camel case hides the other")
        << QByteArray(R"({"downloadUrl": 1, "download_url": "x"})") << u"<none>"_s << u"<none>"_s;
}

void TestVideoRecords::resultKeys()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, downloadUrl);
    QFETCH(QString, storageKey);
    const VideoGenerationResult result = VideoGenerationResult::fromJson(parsed(json));
    QCOMPARE(orNone(result.downloadUrl), downloadUrl);
    QCOMPARE(orNone(result.storageKey), storageKey);
}

// Both page types read the same rows, the history from "jobs" and the library from "data", so a
// row that gives a list the wrong shape does it under both keys.
void TestVideoRecords::pagesWithoutTheirList_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("missing") << QByteArray(R"({"hasMore": true, "nextCursor": "c"})");
    QTest::newRow("a map") << QByteArray(R"({"jobs": {}, "data": {}, "hasMore": true})");
    QTest::newRow("null") << QByteArray(R"({"jobs": null, "data": null, "hasMore": true})");
    // The entry would make a valid job, but a list at the top level is not searched for one.
    QTest::newRow("not a map") << QByteArray(R"([{"id": "j"}])");
}

// Without a usable list the whole answer is set aside, not just the entries: each page must equal
// a default-constructed one, so the cursor "c" of the first row is not kept either.
void TestVideoRecords::pagesWithoutTheirList()
{
    QFETCH(QByteArray, answer);
    QCOMPARE(VideoHistoryPage::fromJson(parsed(answer)), VideoHistoryPage());
    QCOMPARE(MediaArtifactPage::fromJson(parsed(answer)), MediaArtifactPage());
}

void TestVideoRecords::pagesDropEntries()
{
    const VideoHistoryPage history = VideoHistoryPage::fromJson(parsed(R"({"jobs": [
        {"id": "a", "status": "succeeded", "durationSeconds": "10", "createdAt": "2026-12-01"},
        {"id": ""}, {"prompt": "no id"}, "b", null, {"id": "c", "durationSeconds": 7.9}],
        "hasMore": "true", "nextCursor": ""})"));
    // Six entries go in. The empty id, the entry without an id, the bare text and the null are
    // dropped, which leaves "a" and "c" in their original order.
    QCOMPARE(history.jobs.size(), 2);
    QCOMPARE(history.jobs[0].durationSeconds, 10);
    QVERIFY(history.jobs[0].createdAt);
    // The fraction is cut off and not rounded: 7.9 gives 7.
    QCOMPARE(history.jobs[1].durationSeconds, 7);
    // The flag must be a JSON boolean; the text "true" is read as false. The empty cursor in the
    // same answer becomes absent.
    QVERIFY(!history.hasMore);
    QVERIFY(!history.nextCursor);

    // In the library the address decides and not the key, so the entry that has only a storage key
    // is dropped along with the empty address and the number.
    const MediaArtifactPage library = MediaArtifactPage::fromJson(parsed(R"({"data": [
        {"url": "https://x/1.mp4"}, {"url": ""}, {"storage_key": "k"}, 5],
        "hasMore": true, "nextCursor": "6"})"));
    QCOMPARE(library.items.size(), 1);
    QVERIFY(library.hasMore);
    QCOMPARE(library.nextCursor, u"6"_s);
}

// A finished job lists its results under "data", and an entry without an address cannot be played,
// so one of the four entries is left. The second half covers how one particular error text is
// recognised.
void TestVideoRecords::statusDropsResultsWithoutUrl()
{
    const VideoGenerationStatus status = VideoGenerationStatus::fromJson(parsed(R"({"id": "j",
        "status": "succeeded", "data": [{"url": ""}, {"storageKey": "k"}, "u",
        {"url": "https://x/v.mp4", "storage_key": "v"}], "error": ""})"));
    QCOMPARE(status.status, u"succeeded"_s);
    QCOMPARE(status.results.size(), 1);
    QCOMPARE(status.results[0].storageKey, u"v"_s);
    QVERIFY(!status.error);
    QVERIFY(!status.isTemplateAudioCopyrightFailure());
    const VideoGenerationStatus copyright = VideoGenerationStatus::fromJson(parsed(
        R"({"status": "failed", "error": "The video provider rejected the generated audio for copyright reasons."})"));
    QVERIFY(copyright.isTemplateAudioCopyrightFailure());
    // Differs from the text above by the final full stop alone, which shows that the sentence is
    // compared as a whole and not searched for a part. Changing even its punctuation turns the
    // recognition off.
    const VideoGenerationStatus near = VideoGenerationStatus::fromJson(parsed(
        R"({"status": "failed", "error": "The video provider rejected the generated audio for copyright reasons"})"));
    QVERIFY(!near.isTemplateAudioCopyrightFailure());
}

// The limit is held within 0 to 6, and only a JSON integer is accepted. The column holds raw JSON,
// which is why the text row carries its own quotes.
void TestVideoRecords::templateLineLimit_data()
{
    QTest::addColumn<QByteArray>("limit");
    QTest::addColumn<int>("lines");
    QTest::newRow("3") << QByteArray("3") << 3;
    QTest::newRow("9 clamped") << QByteArray("9") << 6;
    QTest::newRow("-2 clamped") << QByteArray("-2") << 0;
    QTest::newRow("a text") << QByteArray(R"("3")") << 0;
    QTest::newRow("a real") << QByteArray("3.5") << 0;
    // The parser stores 3.0 as a real number, and the reader goes by that type and not by the
    // value, so even a whole real gives 0.
    QTest::newRow("a whole real") << QByteArray("3.0") << 0;
    // This is the largest unsigned 64-bit value. Read as a signed number it would become -1 and be
    // clamped to 0, so the expected 6 shows that the unsigned range is handled before clamping.
    QTest::newRow("huge") << QByteArray("18446744073709551615") << 6;
    QTest::newRow("null") << QByteArray("null") << 0;
}

void TestVideoRecords::templateLineLimit()
{
    QFETCH(QByteArray, limit);
    QFETCH(int, lines);
    // The raw value is spliced in without quotes, giving for example {"id": "t",
    // "text_line_limit": 3.5}.
    const VideoEffectTemplate effect =
        VideoEffectTemplate::fromJson(parsed(R"({"id": "t", "text_line_limit": )" + limit + "}"));
    QCOMPARE(effect.textLineLimit, lines);
}

void TestVideoRecords::templateTexts()
{
    const VideoEffectTemplate effect = VideoEffectTemplate::fromJson(parsed(R"({"id": "t",
        "name": "Glow", "preview_url": "https://x/p.mp4", "title_zh": "", "title_en": "Glow",
        "prompt": "Sweep"})"));
    QCOMPARE(effect.previewUrl, u"https://x/p.mp4"_s);
    QVERIFY(!effect.titleZh);
    QCOMPARE(effect.titleEn, u"Glow"_s);
    QCOMPARE(effect.prompt, u"Sweep"_s);
}

// One value is read through two fields that share the conversion rules but differ on failure: an
// unreadable size becomes 0, an unreadable duration becomes absent.
void TestVideoRecords::integers_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("duration");
    QTest::newRow("integer") << QByteArray("12") << qint64(12) << u"12"_s;
    QTest::newRow("numeric text") << QByteArray(R"("12")") << qint64(12) << u"12"_s;
    QTest::newRow("fraction dropped") << QByteArray(R"("12.9")") << qint64(12) << u"12"_s;
    // Cutting toward zero gives -1, where rounding down would give -2.
    QTest::newRow("negative toward zero") << QByteArray("-1.5") << qint64(-1) << u"-1"_s;
    // Casting a NaN or an infinity to an integer is undefined in C++, so such texts must be turned
    // away before the cast.
    QTest::newRow("NaN") << QByteArray(R"("NaN")") << qint64(0) << u"<none>"_s;
    QTest::newRow("Infinity") << QByteArray(R"("Infinity")") << qint64(0) << u"<none>"_s;
    QTest::newRow("a word") << QByteArray(R"("ten")") << qint64(0) << u"<none>"_s;
    QTest::newRow("a boolean") << QByteArray("true") << qint64(0) << u"<none>"_s;
}

// The duration is compared as text because a number column could not express "absent" and "0" as
// different results.
void TestVideoRecords::integers()
{
    QFETCH(QByteArray, value);
    QFETCH(qint64, size);
    QFETCH(QString, duration);
    QCOMPARE(UploadedProductImage::fromJson(parsed(R"({"size": )" + value + "}")).size, size);
    const std::optional<qint64> seconds =
        VideoGenerationJob::fromJson(parsed(R"({"durationSeconds": )" + value + "}"))
            .durationSeconds;
    QCOMPARE(seconds ? QString::number(*seconds) : u"<none>"_s, duration);
}

// The input has its keys in another order and an extra "url". The output has the four known keys
// in the fixed order, so toJson rebuilds the map and does not echo it.
void TestVideoRecords::uploadedImageJson()
{
    const UploadedProductImage image = UploadedProductImage::fromJson(
        parsed(R"({"size": 2048, "name": "lamp.png", "mimeType": "image/png", "key": "u/lamp",
        "url": "ignored"})"));
    QCOMPARE(
        dumped(image.toJson()),
        QByteArray(R"({"key":"u/lamp","mimeType":"image/png","name":"lamp.png","size":2048})"));
    QCOMPARE(UploadedProductImage::fromJson(image.toJson()), image);
    // A list in place of a map still gives a usable record, and toJson writes all four keys even
    // when their values are empty.
    QCOMPARE(dumped(UploadedProductImage::fromJson(parsed("[]")).toJson()),
             QByteArray(R"({"key":"","mimeType":"","name":"","size":0})"));
}

// Reads a partial brief with stray entries, checks what is left, and then checks that writing and
// reading it again changes nothing.
void TestVideoRecords::briefRoundTrip()
{
    const Json json = parsed(R"({"adConcepts": [{"title": "A", "description": "D",
        "prompt": "P", "colors": ["#FFFFFF", 3, null], "extra": 1}, "skip"],
        "productName": "Lamp", "locale": "en", "sellingPointSuggestions": [{"title": "T",
        "text": "X", "prompt": "Y"}, 4], "summary": 5})");
    const ProductVideoBrief brief = ProductVideoBrief::fromJson(json);
    QCOMPARE(brief.productName, u"Lamp"_s);
    // A single text field does not convert: the number 5 is read as an empty summary. The entries
    // of "colors" do convert, so 3 and null become the texts "3" and "null".
    QCOMPARE(brief.summary, QString());
    QCOMPARE(brief.adConcepts.size(), 1);
    QCOMPARE(brief.adConcepts[0].colors, (QStringList{u"#FFFFFF"_s, u"3"_s, u"null"_s}));
    QCOMPARE(brief.sellingPointSuggestions.size(), 1);
    // Fields the input never had are written as empty texts or lists. "adConcepts" moves from
    // first to last, and the unknown "extra" is gone.
    QCOMPARE(
        dumped(brief.toJson()),
        QByteArray(R"({"locale":"en","productName":"Lamp","promptProductName":"","summary":"",)"
                   R"("promptSummary":"","productNameSuggestions":[],"sellingPointSuggestions":)"
                   R"([{"title":"T","text":"X","prompt":"Y"}],"brandStyleSuggestions":[],)"
                   R"("videoDirectionSuggestions":[],"colorPalettes":[],"targetAudiences":[],)"
                   R"("environments":[],"adConcepts":[{"title":"A","description":"D",)"
                   R"("prompt":"P","colors":["#FFFFFF","3","null"]}]})"));
    QCOMPARE(ProductVideoBrief::fromJson(brief.toJson()), brief);
}

// The first result is made of wrong types: a text for the brief gives a default brief, and the
// number 1 is not accepted as a true flag. An empty category is absent and its key is left out of
// the output.
void TestVideoRecords::briefResultJson()
{
    const ProductVideoBriefResult plain =
        ProductVideoBriefResult::fromJson(parsed(R"({"brief": "x", "fallback": 1,
        "fallbackCategory": ""})"));
    QCOMPARE(plain.brief, ProductVideoBrief());
    QVERIFY(!plain.fallback);
    QVERIFY(!plain.fallbackCategory);
    QVERIFY(!plain.toJson().contains("fallbackCategory"));
    const ProductVideoBriefResult generic = ProductVideoBriefResult::fromJson(
        parsed(R"({"fallbackCategory": "lighting", "fallback": true, "brief": {"locale": "zh"}})"));
    const Json written = generic.toJson();
    // The input lists the keys in reverse, so finding "brief" first and "fallbackCategory" last
    // shows that toJson sets the order itself.
    QCOMPARE(written.begin().key(), std::string("brief"));
    QCOMPARE(dumped(written["brief"]), dumped(generic.brief.toJson()));
    QCOMPARE(dumped(written["fallback"]), QByteArray("true"));
    QCOMPARE(std::prev(written.end()).key(), std::string("fallbackCategory"));
    QCOMPARE(ProductVideoBriefResult::fromJson(written), generic);
}

void TestVideoRecords::advertisingPlan()
{
    const VideoAdvertisingPlan plan = VideoAdvertisingPlan::fromJson(parsed(R"({
        "targetDurationMs": "4000.7", "dubbingSettings": {"voice": "warm", "speed": null},
        "subtitles": [{"text": "Hi", "endMs": null}, 3], "textOverlays": {"a": 1},
        "overlaySafetyReport": [], "dubbingCues": [{"text": "Hi", "startMs": 0}]})"));
    QCOMPARE(plan.targetDurationMs, qint64(4000));
    // Null values inside maps are removed, while startMs 0 stays. The stray 3 becomes {} and is
    // not dropped, so later subtitles keep their positions. A wrongly shaped list becomes [] and a
    // wrongly shaped map {}.
    QCOMPARE(dumped(plan.toJson()),
             QByteArray(R"({"subtitles":[{"text":"Hi"},{}],"textOverlays":[],"dubbingCues":)"
                        R"([{"text":"Hi","startMs":0}],"dubbingSettings":{"voice":"warm"},)"
                        R"("overlaySafetyReport":{},"targetDurationMs":4000})"));
    QCOMPARE(VideoAdvertisingPlan::fromJson(plan.toJson()), plan);
    QCOMPARE(
        VideoAdvertisingPlan::fromJson(parsed(R"({"targetDurationMs": true})")).targetDurationMs,
        qint64(0));
}

// The report is passed on as it came, including the null under "x", unlike the advertising plan,
// which strips nulls. Anything but a map gives an empty map.
void TestVideoRecords::qualityReport()
{
    const Json answer = parsed(R"({"status": "passed", "score": 92, "issues": [], "x": null})");
    QCOMPARE_JSON(ProductVideoQualityReport::fromJson(answer).report, answer);
    QCOMPARE_JSON(ProductVideoQualityReport::fromJson(parsed("[1]")).report, Json::object());
}

// The records need no window system, so a core application is enough. The moc file is included
// below because the Q_OBJECT class is defined in a source file and has no header of its own.
QTEST_GUILESS_MAIN(TestVideoRecords)
#include "tst_video_records.moc"
