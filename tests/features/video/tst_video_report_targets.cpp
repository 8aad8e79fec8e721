/*
 * Checks four small parts around video playback and reporting: the HTML page with its attribute
 * escaping, the targets built for content reports, the label of a cue's time range, and the filter
 * for external links. The first three are compared by plain values, and the report targets come
 * from videoReportTarget, videoJobReportTarget, keyframesReportTarget and briefReportTarget. The
 * link test swaps in a recording opener, which is global state and must be removed again before
 * the test can return.
 */
#include "features/video/playback/video_playback_html.h"
#include "features/video/playback/video_report_targets.h"

#include "platform/external_link.h"

#include "support/json_compare.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace VideoStudio;

// The tables below carry both types in columns, and Qt Test identifies a column by its metatype.
// The declarations stand at global scope and ahead of the first addColumn that uses them.
Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(ContentReportTarget)

// The playback page's HTML, the four report targets of the video page with the keys they hide
// under, the cue time range, and which links leave the application.
class TestVideoReportTargets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void playbackHtmlGolden();
    void escaping_data();
    void escaping();
    void targets_data();
    void targets();
    void cueRange_data();
    void cueRange();
    void externalLinks_data();
    void externalLinks();
};

// The page is compared as a whole, so any change to its markup or style has to be repeated here.
// The address holds "&" and quotes on purpose: unescaped, the first quote would end the src
// attribute early.
void TestVideoReportTargets::playbackHtmlGolden()
{
    const QString expected =
        u"<!doctype html>\n"
        "<html><head><meta name=\"viewport\" "
        "content=\"width=device-width,initial-scale=1,viewport-fit=cover\">\n"
        "<style>html,body{margin:0;width:100%;height:100%;background:#000}body{display:flex;"
        "align-items:center;justify-content:center}video{width:100%;height:100%;"
        "object-fit:contain}</style></head>\n"
        "<body><video src=\"https://cdn.test/a.mp4?x=1&amp;y=&quot;2&quot;\" controls autoplay "
        "playsinline></video></body></html>\n"_s;
    QCOMPARE(videoPlaybackHtml(u"https://cdn.test/a.mp4?x=1&y=\"2\""_s), expected);
    QCOMPARE(videoPlaybackHtml(u"https://cdn.test/a.mp4?x=1&y=\"2\""_s).toUtf8(),
             expected.toUtf8());
}

// Four characters are replaced: ampersand, double quote and both angle brackets. An apostrophe may
// stay because the page puts the address between double quotes. The ampersand has to be handled
// first, or the "&" of a fresh "&quot;" would be escaped again.
void TestVideoReportTargets::escaping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("ampersand") << u"a&b"_s << u"a&amp;b"_s;
    QTest::newRow("quote") << u"a\"b"_s << u"a&quot;b"_s;
    QTest::newRow("angle brackets") << u"<b>"_s << u"&lt;b&gt;"_s;
    QTest::newRow("apostrophe and slash kept") << u"it's/a"_s << u"it's/a"_s;
    // The input counts as raw text even when it looks escaped, so escaping the same text twice
    // changes it: "&amp;" becomes "&amp;amp;".
    QTest::newRow("an entity is escaped again") << u"&amp;"_s << u"&amp;amp;"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestVideoReportTargets::escaping()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    QCOMPARE(escapeVideoAttribute(text), escaped);
}

// Each row pairs a built target with its expected fields. Where no stored object exists, the
// visibility column is filled from the target itself, because the key depends on the content;
// targets() then checks the form of that key.
void TestVideoReportTargets::targets_data()
{
    QTest::addColumn<ContentReportTarget>("target");
    QTest::addColumn<QString>("surface");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<Json>("content");
    QTest::addColumn<QStringList>("storageKeys");
    QTest::addColumn<QStringList>("visibility");

    const VideoGenerationResult stored{.url = u"https://cdn.test/v.mp4"_s,
                                       .downloadUrl = std::nullopt,
                                       .storageKey = u"video/v.mp4"_s};
    // A storage key is used four times: as the reference, inside the content, as the stored
    // object, and with the prefix "media:" as the key under which the item is hidden.
    QTest::newRow("video with a storage key")
        << videoReportTarget(stored) << u"video_result"_s << u"video/v.mp4"_s
        << Json::parse(R"({"url": "https://cdn.test/v.mp4", "storage_key": "video/v.mp4"})")
        << QStringList{u"video/v.mp4"_s} << QStringList{u"media:video/v.mp4"_s};
    const VideoGenerationResult unstored{.url = u"https://cdn.test/v.mp4"_s,
                                         .downloadUrl = std::nullopt,
                                         .storageKey = std::nullopt};
    const ContentReportTarget preview = videoReportTarget(unstored);
    // Without a key the reference is the fixed text "video-preview", and the content says null
    // explicitly instead of leaving "storage_key" out.
    QTest::newRow("video without one") << preview << u"video_result"_s << u"video-preview"_s
                                       << Json::parse(R"({"url": "https://cdn.test/v.mp4",
                                                          "storage_key": null})")
                                       << QStringList() << preview.visibilityKeys();
    // An empty key is not the same as no key: the reference is empty instead of "video-preview",
    // and storageKeys holds one empty entry.
    const VideoGenerationResult empty{
        .url = u"https://cdn.test/v.mp4"_s, .downloadUrl = std::nullopt, .storageKey = QString()};
    const ContentReportTarget emptyKey = videoReportTarget(empty);
    QTest::newRow("library item with an empty key")
        << emptyKey << u"video_result"_s << QString()
        << Json::parse(R"({"url": "https://cdn.test/v.mp4", "storage_key": ""})")
        << QStringList{QString()} << emptyKey.visibilityKeys();
    const VideoGenerationJob job{.id = u"vj-1"_s,
                                 .prompt = u"Lamp"_s,
                                 .model = u"motion"_s,
                                 .status = u"failed"_s,
                                 .durationSeconds = 5,
                                 .createdAt = std::nullopt};
    // The job's id serves as the reference and stays out of the content, as does the duration of 5
    // seconds.
    const ContentReportTarget history = videoJobReportTarget(job);
    QTest::newRow("history job") << history << u"video_history"_s << u"vj-1"_s
                                 << Json::parse(R"({"prompt": "Lamp", "model": "motion",
                                                    "status": "failed"})")
                                 << QStringList() << history.visibilityKeys();
    // The second frame has no stored object. Its empty key still appears in storageKeys, in frame
    // order, but gives no visibility key, so the frames are hidden by "media:f/1.png" alone.
    const QList<ProductKeyframe> frames{
        {.storageKey = u"f/1.png"_s, .url = u"https://cdn.test/1.png"_s, .role = u"first"_s},
        {.storageKey = QString(), .url = u"https://cdn.test/2.png"_s, .role = u"last"_s}};
    QTest::newRow("keyframes")
        << keyframesReportTarget(frames) << u"video_keyframe"_s << u"keyframes"_s
        << Json::parse(
               R"([{"role": "first", "url": "https://cdn.test/1.png", "storage_key": "f/1.png"},
                           {"role": "last", "url": "https://cdn.test/2.png", "storage_key": ""}])")
        << QStringList{u"f/1.png"_s, QString()} << QStringList{u"media:f/1.png"_s};
    ProductVideoBriefResult brief;
    brief.fallback = true;
    brief.fallbackCategory = u"lighting"_s;
    const ContentReportTarget analysis = briefReportTarget(brief);
    QTest::newRow("brief") << analysis << u"video_brief"_s << u"product-analysis"_s
                           << brief.toJson() << QStringList() << analysis.visibilityKeys();
}

void TestVideoReportTargets::targets()
{
    QFETCH(ContentReportTarget, target);
    QFETCH(QString, surface);
    QFETCH(QString, reference);
    QFETCH(Json, content);
    QFETCH(QStringList, storageKeys);
    QFETCH(QStringList, visibility);
    QCOMPARE(target.surface, surface);
    QCOMPARE(target.reference, reference);
    QCOMPARE_JSON(target.content, content);
    QCOMPARE(target.storageKeys, storageKeys);
    QVERIFY(target.extraVisibilityKeys.isEmpty());
    QCOMPARE(target.visibilityKeys(), visibility);
    // Without a stored object the item is hidden by its content: one key, not "media:".
    if (!visibility.contains(u"media:"_s + reference) && storageKeys.join(QString()).isEmpty()) {
        // Two rows never get here: the stored video, whose list holds "media:video/v.mp4", and the
        // keyframes, whose keys join to "f/1.png". For the rest this gives the visibility column,
        // copied from the target, an independent check.
        QCOMPARE(target.visibilityKeys().size(), 1);
        QVERIFY(!target.visibilityKeys().first().startsWith(u"media:"));
    }
}

// Milliseconds are shown as seconds with one decimal, joined by an en dash: 2400 becomes "2.4s".
void TestVideoReportTargets::cueRange_data()
{
    QTest::addColumn<Json>("cue");
    QTest::addColumn<QString>("label");
    QTest::newRow("0 to 2400 ms") << Json{{"startMs", 0}, {"endMs", 2400}} << u"0.0s \u2013 2.4s"_s;
    QTest::newRow("a missing end is the start") << Json{{"startMs", 1500}} << u"1.5s \u2013 1.5s"_s;
    // An empty map is a real case: the advertising plan puts one in place of a subtitle that is
    // not a map.
    QTest::newRow("nothing") << Json::object() << u"0.0s \u2013 0.0s"_s;
    // 1260.9 ms is 1.2609 s and shows as 1.3, and 3999 ms rounds up to 4.0.
    QTest::newRow("rounded to one decimal")
        << Json{{"startMs", 1260.9}, {"endMs", 3999}} << u"1.3s \u2013 4.0s"_s;
}

void TestVideoReportTargets::cueRange()
{
    QFETCH(Json, cue);
    QFETCH(QString, label);
    QCOMPARE(cueRangeLabel(cue), label);
}

// A link is opened only with the scheme http or https and a host. The last row has a proper scheme
// but nothing between the slashes, and the unparsable one opens an IPv6 bracket without closing
// it.
void TestVideoReportTargets::externalLinks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << u"https://cdn.test/v.mp4?download=1"_s << true;
    QTest::newRow("http") << u"http://cdn.test/v.mp4"_s << true;
    QTest::newRow("file") << u"file:///etc/passwd"_s << false;
    QTest::newRow("smb") << u"smb://share/v.mp4"_s << false;
    QTest::newRow("an application's scheme") << u"kestrin://open"_s << false;
    QTest::newRow("unparsable") << u"http://[::1"_s << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("no host") << u"https:///v.mp4"_s << false;
}

void TestVideoReportTargets::externalLinks()
{
    QFETCH(QString, text);
    QFETCH(bool, opened);
    QList<QUrl> asked;
    // The recorder takes the place of the system's opener, so the test launches nothing. It
    // returns true to report the link as opened.
    setExternalLinkOpenerForTesting([&asked](const QUrl &url) {
        asked.append(url);
        return true;
    });
    openExternalUrl(text);
    // Has to come before the checks. A failed QCOMPARE returns from the function at once, and the
    // recorder would then stay installed with a reference to the dead local "asked".
    setExternalLinkOpenerForTesting({});
    QCOMPARE(asked.size(), opened ? 1 : 0);
    if (opened)
        QCOMPARE(asked.first(), QUrl(text));
}

// Unlike the guiless macro, this one creates a GUI application object when the GUI module is
// linked.
QTEST_MAIN(TestVideoReportTargets)
#include "tst_video_report_targets.moc"
