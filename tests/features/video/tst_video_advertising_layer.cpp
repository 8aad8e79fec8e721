/*
 * Checks the texts and voices added to a product video: timed subtitle cues, overlay styles and
 * drafts, narration timing, the safety report and the plan that joins them. Script lines become
 * cues, a cue and a draft become an overlay, and overlays and cues together give a report with a
 * status and a score. The safety tests share one set of cues for a 10-second video, so their
 * overlay times are to be read against 0-3213, 3393-6606 and 6786-10000 ms. Small helpers turn
 * cues and issues into short strings that keep the expected values readable.
 */
#include "features/video/overlay_safety_validator.h"
#include "features/video/overlay_text.h"
#include "features/video/product_audio_profile.h"
#include "features/video/video_advertising_layer.h"
#include "features/video/video_json.h"

#include "support/json_compare.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace VideoStudio;

namespace {

Json parsed(const char *text)
{
    return Json::parse(text);
}

// One string such as "0-3213 A, 3393-6606 B" checks times, texts, count and order. The text is
// filled in last because arg() replaces the lowest marker left: a "%2" inside a text inserted
// earlier would be taken for a marker.
QString cueText(const QList<Json> &cues)
{
    QStringList ranges;
    for (const Json &cue : cues)
        ranges.append(u"%1-%2 %3"_s.arg(cue["startMs"].get<qint64>())
                          .arg(cue["endMs"].get<qint64>())
                          .arg(QString::fromStdString(cue["text"].get<std::string>())));
    return ranges.join(u", "_s);
}

// Keeps the order and the repeats of the report, so a code raised for two cues appears twice.
QString codes(const Json &report)
{
    QStringList found;
    for (const Json &issue : report["issues"])
        found.append(QString::fromStdString(issue["code"].get<std::string>()));
    return found.join(u' ');
}

// Takes the style as plain JSON and checks nothing, so the safety tests can pass a style with keys
// missing or with none at all.
Json overlay(qint64 start, qint64 end, const QString &text, const Json &style)
{
    return Json{{"startMs", start}, {"endMs", end}, {"text", text}, {"style", style}};
}

Json styleJson(const VideoTextOverlayStyle &style)
{
    // Kept in a named variable because objectMap() takes its address, which a temporary does not
    // allow.
    const Json json = style.toJson();
    return VideoJson::objectMap(&json);
}

const QList<Json> &tenSecondCues()
{
    // Built once, on the first call. The static keeps the list alive until the program ends, so
    // the returned reference stays valid.
    static const QList<Json> cues = buildSubtitleCues(10, u"One\nTwo\nThree"_s);
    return cues;
}

} // namespace

// The advertising layer: cues, overlay suggestions and drafts, voices, narration timing, the
// overlay safety report and the plan, from the rules' own numbers.
class TestVideoAdvertisingLayer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cues_data();
    void cues();
    void styles();
    void drafts();
    void endCardOverlay_data();
    void endCardOverlay();
    void safety_data();
    void safety();
    void safetyIssueShape();
    void contrast();
    void narration_data();
    void narration();
    void suggestedDuration();
    void voices_data();
    void voices();
    void defaultDrafts();
    void suggestionsSkipTheLine();
    void shortTextKeepsSurrogatePairs_data();
    void shortTextKeepsSurrogatePairs();
    void plan();
};

// Lines share the time that is left after a gap of 180 ms between neighbours. Three lines in 10 s:
// (10000 - 2 x 180) / 3 = 3213 rounded down, so the starts are 3213 + 180 = 3393 apart, and the
// last cue is stretched to end at 10000 instead of 9999. Four lines in 5 s divide evenly: (5000 -
// 3 x 180) / 4 = 1115.
void TestVideoAdvertisingLayer::cues_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("cues");
    QTest::newRow("5 s, four lines")
        << 5 << u"A\nB\nC\nD"_s << u"0-1115 A, 1295-2410 B, 2590-3705 C, 3885-5000 D"_s;
    QTest::newRow("10 s, three lines")
        << 10 << u"A\nB\nC"_s << u"0-3213 A, 3393-6606 B, 6786-10000 C"_s;
    // A single cue fills the whole video, and runs of blanks inside a line shrink to one.
    QTest::newRow("one line, no gap") << 10 << u"  Only   one  "_s << u"0-10000 Only one"_s;
    // The fifth line is dropped before the time is shared out, so the times equal those of the
    // four-line row.
    QTest::newRow("five lines keep four")
        << 5 << u"A\nB\nC\nD\nE"_s << u"0-1115 A, 1295-2410 B, 2590-3705 C, 3885-5000 D"_s;
    // Blank lines must also go before the time is shared out, or the three texts would get shorter
    // cues.
    QTest::newRow("blank lines and CR LF runs")
        << 10 << u"\r\nA\r\n\r\n   \n\rB\r\r\n\tC \n"_s << u"0-3213 A, 3393-6606 B, 6786-10000 C"_s;
    // With no lines left there is nothing to divide the time by, so the result has to be an empty
    // list.
    QTest::newRow("nothing") << 10 << u" \n \r\n"_s << QString();
}

void TestVideoAdvertisingLayer::cues()
{
    QFETCH(int, seconds);
    QFETCH(QString, script);
    QFETCH(QString, cues);
    QCOMPARE(cueText(buildSubtitleCues(seconds, script)), cues);
}

// A style read from JSON may be incomplete or wrong. Fields are repaired one by one: a bad value
// gets the default of its field, and the good values beside it are kept.
void TestVideoAdvertisingLayer::styles()
{
    const VideoTextOverlayStyle empty = VideoTextOverlayStyle::fromJson(Json::object());
    QVERIFY(!empty.backgroundColor);
    // A missing background stays unset, and this is the one difference between a style read from
    // an empty object and the default draft.
    QCOMPARE(empty.copyWith({.backgroundColor = u"#111827"_s}),
             VideoTextOverlayStyle::defaultDraft());
    // Compared as bytes, so the key order and the explicit null for "no background" count too.
    QCOMPARE(QByteArray::fromStdString(VideoTextOverlayStyle::clean().toJson().dump()),
             QByteArray(R"({"preset":"clean","fontFamily":"sans","fontSize":60,"color":"#FFFFFF",)"
                        R"("backgroundColor":null,"outlineColor":"#000000","bold":true,)"
                        R"("position":"top","align":"center","animation":"fade"})"));
    // Presets are matched with their case, so "Banner" becomes endcard. The string "72.9" is cut
    // to 72, " #ff00aa " is trimmed and put in capitals, and "no" is not a bool, so bold stays
    // true. "navy" is not accepted as a colour and gives #111827, unlike a missing background,
    // which gives none.
    const VideoTextOverlayStyle odd = VideoTextOverlayStyle::fromJson(parsed(R"({"preset": "Banner",
        "fontFamily": "mono", "fontSize": "72.9", "color": " #ff00aa ", "backgroundColor": "navy",
        "outlineColor": 3, "bold": "no", "position": "middle", "align": "right",
        "animation": "pop"})"));
    QCOMPARE(odd.preset, u"endcard"_s);
    QCOMPARE(odd.fontFamily, u"mono"_s);
    QCOMPARE(odd.fontSize, 72);
    QCOMPARE(odd.color, u"#FF00AA"_s);
    QCOMPARE(odd.backgroundColor, u"#111827"_s);
    QCOMPARE(odd.outlineColor, u"#000000"_s);
    QVERIFY(odd.bold);
    QCOMPARE(odd.position, u"top"_s);
    QCOMPARE(odd.align, u"right"_s);
    QCOMPARE(odd.animation, u"pop"_s);
    // A size of 50 is refused and replaced by the default 60, although 72 was kept above.
    QCOMPARE(VideoTextOverlayStyle::fromJson(parsed(R"({"fontSize": 50, "bold": false})")).fontSize,
             60);
    QCOMPARE(VideoTextOverlayStyle::fromJson(VideoTextOverlayStyle::badge().toJson()),
             VideoTextOverlayStyle::badge());

    // A field left unset in the change means "keep", so removing the background needs a flag of
    // its own. The flag wins over a colour given in the same call, and fields that are not named,
    // such as preset and align, stay those of the badge.
    const VideoTextOverlayStyle changed =
        VideoTextOverlayStyle::badge().copyWith({.backgroundColor = u"#FFFFFF"_s,
                                                 .clearBackgroundColor = true,
                                                 .fontSize = 84,
                                                 .position = u"center"_s});
    QCOMPARE(changed.preset, u"badge"_s);
    QVERIFY(!changed.backgroundColor);
    QCOMPARE(changed.fontSize, 84);
    QCOMPARE(changed.position, u"center"_s);
    QCOMPARE(changed.align, u"left"_s);
}

void TestVideoAdvertisingLayer::drafts()
{
    // enabled is read more strictly than text: the string "true" does not switch the draft on,
    // while the number 42 becomes "42". A style that is not an object is read like an empty one.
    const VideoTextOverlayDraft draft = VideoTextOverlayDraft::fromJson(
        parsed(R"({"enabled": "true", "text": 42, "style": "banner"})"));
    QVERIFY(!draft.enabled);
    QCOMPARE(draft.text, u"42"_s);
    QCOMPARE(draft.style, VideoTextOverlayStyle::fromJson(Json::object()));
    const VideoTextOverlayDraft enabled{
        .enabled = true, .text = u"Hi"_s, .style = VideoTextOverlayStyle::endCard()};
    QCOMPARE(VideoTextOverlayDraft::fromJson(enabled.toJson()), enabled);
    QVERIFY(!enabled.copyWith(false).enabled);
    // A null text must become an empty string and not the word "null".
    QCOMPARE(VideoTextOverlayDraft::fromJson(parsed(R"({"text": null})")).text, QString());
}

// On the last cue an end card covers just the closing part of the cue, the hold, which is counted
// back from the cue's end: 10000 - 1500 = 8500. The 5000 ms cue gets a longer hold: 6000 - 2000 =
// 4000.
void TestVideoAdvertisingLayer::endCardOverlay_data()
{
    QTest::addColumn<qint64>("cueStart");
    QTest::addColumn<qint64>("cueEnd");
    QTest::addColumn<QString>("preset");
    QTest::addColumn<bool>("last");
    QTest::addColumn<qint64>("start");
    QTest::newRow("3214 ms: hold 1500")
        << qint64(6786) << qint64(10000) << u"endcard"_s << true << qint64(8500);
    QTest::newRow("5000 ms: hold 2000")
        << qint64(1000) << qint64(6000) << u"endcard"_s << true << qint64(4000);
    // This row and the next are the two sides of a limit. At 1799 ms the overlay starts with its
    // cue, and from 1800 ms the hold applies: 1800 - 1500 = 300.
    QTest::newRow("1799 ms: the cue's start")
        << qint64(3201) << qint64(5000) << u"endcard"_s << true << qint64(3201);
    QTest::newRow("1800 ms: hold 1500")
        << qint64(0) << qint64(1800) << u"endcard"_s << true << qint64(300);
    // Both conditions are needed. This row has the right preset on a cue that is not the last, the
    // next one has the last cue with another preset, and in both the overlay spans the whole cue.
    QTest::newRow("not the last cue")
        << qint64(6786) << qint64(10000) << u"endcard"_s << false << qint64(6786);
    QTest::newRow("another preset")
        << qint64(6786) << qint64(10000) << u"banner"_s << true << qint64(6786);
}

void TestVideoAdvertisingLayer::endCardOverlay()
{
    QFETCH(qint64, cueStart);
    QFETCH(qint64, cueEnd);
    QFETCH(QString, preset);
    QFETCH(bool, last);
    QFETCH(qint64, start);
    const Json cue{{"startMs", cueStart}, {"endMs", cueEnd}, {"text", "Line"}};
    // Lines of the text are trimmed, blank lines go, and inner runs of blanks shrink to one, so
    // two lines come out of this.
    VideoTextOverlayDraft draft{.enabled = true,
                                .text = u" Aurora \r\n\r\n Website  / phone "_s,
                                .style = VideoTextOverlayStyle::clean()};
    // The other fields remain those of the clean style, so the hold has to depend on the preset
    // name and not on the rest of the end card's look.
    draft.style.preset = preset;
    const Json result = overlayForCue(cue, draft, last);
    QCOMPARE_JSON(result["startMs"], Json(start));
    QCOMPARE_JSON(result["endMs"], Json(cueEnd));
    QCOMPARE_JSON(result["text"], Json("Aurora\nWebsite / phone"));
    // The clean style has no background. Its toJson() writes null for that, but in an overlay the
    // key has to be left out.
    QVERIFY(!result["style"].contains("backgroundColor"));
}

// An error costs 25 points and a warning 6, so one of each gives 100 - 25 - 6 = 69. A single error
// is enough for "failed", and the summary is then the message of the first error, even if a
// warning comes before it. The overlays are stored as JSON text, which safety() parses again.
void TestVideoAdvertisingLayer::safety_data()
{
    QTest::addColumn<QByteArray>("overlays");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("score");
    QTest::addColumn<QString>("issues");
    QTest::addColumn<QString>("summary");
    const Json endCard = styleJson(VideoTextOverlayStyle::endCard());
    const Json topDefault = styleJson(VideoTextOverlayStyle::defaultDraft());
    const QString twoLines = u"Aurora lamp\nWebsite / phone"_s;
    const QString passed = u"Subtitle and CTA overlays passed deterministic safety checks."_s;
    // This overlay does overlap the third cue, 6786-10000, but it starts after 7800 ms, inside the
    // final window where such an overlap is accepted.
    QTest::newRow("the end card of the last cue")
        << QByteArray::fromStdString(Json::array({overlay(8500, 10000, twoLines, endCard)}).dump())
        << u"passed"_s << 100 << QString() << passed;
    // Two warnings cost 12 points but leave the status at "passed".
    QTest::newRow("a top overlay on the first line")
        << QByteArray::fromStdString(Json::array({overlay(0, 3213, twoLines, topDefault)}).dump())
        << u"passed"_s << 88 << u"overlay_subtitle_layering_conflict overlay_top_copy_too_early"_s
        << passed;
    // Json copies by value, so changing the position here leaves topDefault as it was for the
    // later rows.
    Json centre = topDefault;
    centre["position"] = "center";
    QTest::newRow("a centre overlay on the first line")
        << QByteArray::fromStdString(Json::array({overlay(0, 3213, twoLines, centre)}).dump())
        << u"failed"_s << 69
        << u"overlay_subtitle_layering_conflict overlay_center_occlusion_risk"_s
        << u"Center CTA overlay appears before the end-card window and can block the product."_s;
    Json bottom = topDefault;
    bottom["position"] = "bottom";
    // 3000-3500 overlaps the first cue, which ends at 3213, and the second, which starts at 3393.
    // The safe-zone error is raised for both cues but the layering warning just once: 100 - 2 x 25
    // - 2 x 6 = 38.
    QTest::newRow("a bottom overlay over two cues")
        << QByteArray::fromStdString(Json::array({overlay(3000, 3500, u"Aurora"_s, bottom)}).dump())
        << u"failed"_s << 38
        << u"overlay_duration_risky overlay_subtitle_safe_zone_conflict "
           "overlay_subtitle_safe_zone_conflict overlay_subtitle_layering_conflict"_s
        << u"Bottom CTA overlay overlaps subtitle timing and can cover the caption safe zone."_s;
    Json noPosition = topDefault;
    noPosition.erase("position");
    // No position is assumed when the key is missing: the codes tied to top, centre or bottom are
    // absent, and the checks on duration and layering still apply.
    QTest::newRow("a style without position")
        << QByteArray::fromStdString(
               Json::array({overlay(3000, 3500, u"Aurora"_s, noPosition)}).dump())
        << u"passed"_s << 88 << u"overlay_duration_risky overlay_subtitle_layering_conflict"_s
        << passed;
    // 200 ms is an error where the 500 ms of the rows above is a warning. The empty style also
    // gives the text neither plate nor outline, which adds the contrast warning.
    QTest::newRow("too short, no backing")
        << QByteArray::fromStdString(
               Json::array({overlay(9800, 10000, u"Aurora"_s, Json::object())}).dump())
        << u"failed"_s << 69 << u"overlay_duration_too_short overlay_no_contrast_backing"_s
        << u"CTA overlay duration is too short to read safely."_s;
    // The text is measured as 1044 px against 886 px allowed in the 1080 px wide frame. The 1920
    // px frame has room for it, so there is one error and not two.
    QTest::newRow("too wide for the vertical frame only")
        << QByteArray::fromStdString(
               Json::array({overlay(8500, 10000, QString(30, u'a'), endCard)}).dump())
        << u"failed"_s << 75 << u"overlay_text_too_wide"_s
        << u"CTA overlay text is too wide for the vertical_9_16 safe zone."_s;
    // Three lines of 60 px with a plate are 256 px high: too tall for the wide frame's top
    // zone (216 px), within its centre zone (302 px).
    QTest::newRow("three lines, top")
        << QByteArray::fromStdString(
               Json::array({overlay(8500, 10000, u"A\nB\nC"_s, endCard)}).dump())
        << u"failed"_s << 69 << u"overlay_line_count_risky overlay_text_too_tall"_s
        << u"CTA overlay text is too tall for the wide_16_9 safe zone."_s;
    Json centreCard = endCard;
    centreCard["position"] = "center";
    // At the centre the same card has room enough, and the line count remains as a warning: 100 -
    // 6 = 94.
    QTest::newRow("three lines, centre")
        << QByteArray::fromStdString(
               Json::array({overlay(8500, 10000, u"A\nB\nC"_s, centreCard)}).dump())
        << u"passed"_s << 94 << u"overlay_line_count_risky"_s << passed;
    // The fourth line turns the line-count warning into an error and makes the text too tall even
    // for the centre zone, so 2 x 25 points are lost.
    QTest::newRow("four lines, centre")
        << QByteArray::fromStdString(
               Json::array({overlay(8500, 10000, u"A\nB\nC\nD"_s, centreCard)}).dump())
        << u"failed"_s << 50 << u"overlay_line_count_excessive overlay_text_too_tall"_s
        << u"CTA overlay has too many lines for short-form ad safe zones."_s;
}

void TestVideoAdvertisingLayer::safety()
{
    QFETCH(QByteArray, overlays);
    QFETCH(QString, status);
    QFETCH(int, score);
    QFETCH(QString, issues);
    QFETCH(QString, summary);
    const Json array = Json::parse(overlays.toStdString());
    const QList<Json> list(array.begin(), array.end());
    const Json report = OverlaySafety::validate(list, tenSecondCues(), 10000);
    QCOMPARE(codes(report), issues);
    QCOMPARE_JSON(report["status"], Json(status));
    QCOMPARE_JSON(report["score"], Json(score));
    QCOMPARE_JSON(report["summary"], Json(summary));
    // Each row has one overlay against the three shared cues, so this block is the same whether
    // the row passes or fails.
    QCOMPARE_JSON(report["checks"], parsed(R"({"subtitleCueCount": 3, "textOverlayCount": 1,
        "platformFrames": [{"name": "vertical_9_16", "width": 1080, "height": 1920},
        {"name": "wide_16_9", "width": 1920, "height": 1080}]})"));
}

// Compares whole issues for three overlays at once. The issues are grouped by overlay in input
// order, subtitleIndex appears just on conflicts with a cue, and actual is a number or a range
// text, depending on the code. For this 10000 ms video the layering rule asks for a start at 7800
// or later, the centre rule for 6800 or later.
void TestVideoAdvertisingLayer::safetyIssueShape()
{
    Json bottom = styleJson(VideoTextOverlayStyle::defaultDraft());
    bottom["position"] = "bottom";
    Json centre = bottom;
    centre["position"] = "center";
    const QList<Json> overlays{
        overlay(3000, 3500, u"Aurora"_s, bottom),
        overlay(0, 3213, u"Aurora lamp\nWebsite / phone"_s, centre),
        overlay(8500, 10000, QString(30, u'a'), styleJson(VideoTextOverlayStyle::endCard()))};
    const Json report = OverlaySafety::validate(overlays, tenSecondCues(), 10000);
    QCOMPARE_JSON(report["issues"], parsed(R"([
        {"code": "overlay_duration_risky", "severity": "warning",
         "message": "CTA overlay duration is short and may be hard to read.", "overlayIndex": 0,
         "actual": 500, "expected": "at least 700ms"},
        {"code": "overlay_subtitle_safe_zone_conflict", "severity": "error",
         "message": "Bottom CTA overlay overlaps subtitle timing and can cover the caption safe zone.",
         "overlayIndex": 0, "actual": "3000-3500",
         "expected": "move the CTA to top or shorten its timing", "subtitleIndex": 0},
        {"code": "overlay_subtitle_safe_zone_conflict", "severity": "error",
         "message": "Bottom CTA overlay overlaps subtitle timing and can cover the caption safe zone.",
         "overlayIndex": 0, "actual": "3000-3500",
         "expected": "move the CTA to top or shorten its timing", "subtitleIndex": 1},
        {"code": "overlay_subtitle_layering_conflict", "severity": "warning",
         "message": "Visual CTA overlaps subtitle timing before the final end-card window.",
         "overlayIndex": 0, "actual": "3000-3500", "expected": "start at or after 7800ms",
         "subtitleIndex": 0},
        {"code": "overlay_subtitle_layering_conflict", "severity": "warning",
         "message": "Visual CTA overlaps subtitle timing before the final end-card window.",
         "overlayIndex": 1, "actual": "0-3213", "expected": "start at or after 7800ms",
         "subtitleIndex": 0},
        {"code": "overlay_center_occlusion_risk", "severity": "error",
         "message": "Center CTA overlay appears before the end-card window and can block the product.",
         "overlayIndex": 1, "actual": 0, "expected": "start at or after 6800ms"},
        {"code": "overlay_text_too_wide", "severity": "error",
         "message": "CTA overlay text is too wide for the vertical_9_16 safe zone.",
         "overlayIndex": 2, "actual": 1044, "expected": 886}])"));
    // Four errors and three warnings add up to 118 points, so the score is held at 0 instead of
    // going negative.
    QCOMPARE_JSON(report["score"], Json(0));
    QCOMPARE(report.begin().key(), std::string("schemaVersion"));
}

void TestVideoAdvertisingLayer::contrast()
{
    // White on black has the largest ratio possible: (1 + 0.05) / (0 + 0.05) = 21.
    QCOMPARE(OverlaySafety::contrastRatio(u"#FFFFFF"_s, u"#000000"_s), 21.0);
    Json grey = styleJson(VideoTextOverlayStyle::endCard());
    // White on #777777 lies just under the limit of 4.5. The ratio is reported with two decimals,
    // which is why 4.48 can be compared exactly.
    grey["backgroundColor"] = "#777777";
    Json report =
        OverlaySafety::validate({overlay(8500, 10000, u"Aurora"_s, grey)}, tenSecondCues(), 10000);
    QCOMPARE_JSON(report["issues"][0], parsed(R"({"code": "overlay_text_background_contrast_low",
        "severity": "error",
        "message": "CTA overlay text and background colors do not meet readable contrast.",
        "overlayIndex": 0, "actual": 4.48, "expected": 4.5})"));
    // The clean style has no plate, so the outline has to set the text off. White against #EEEEEE
    // reaches only about 1.16, below the limit of 3 for outlines, and this counts as a warning.
    Json outlined = styleJson(VideoTextOverlayStyle::clean());
    outlined["outlineColor"] = "#EEEEEE";
    report = OverlaySafety::validate(
        {overlay(8500, 10000, u"Aurora"_s, outlined)}, tenSecondCues(), 10000);
    QCOMPARE_JSON(report["issues"][0]["code"], Json("overlay_text_outline_contrast_low"));
    QCOMPARE_JSON(report["issues"][0]["expected"], Json(3));
    QCOMPARE_JSON(report["score"], Json(94));
}

void TestVideoAdvertisingLayer::narration_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("language");
    QTest::addColumn<qint64>("ms");
    QTest::newRow("English") << u"Bright, clean and fast."_s << u"en"_s << qint64(2120);
    QTest::newRow("Chinese") << u"暖光护眼台灯好。"_s << u"zh"_s << qint64(2180);
    // The characters decide and not the language tag: the same Chinese line takes 2180 ms under
    // "en" as under "zh".
    QTest::newRow("Chinese words in English") << u"暖光护眼台灯好。"_s << u"en"_s << qint64(2180);
    // The straight and the curly apostrophe both belong to the word, so this is three words.
    // Splitting at them would make five.
    QTest::newRow("apostrophes join words")
        << u"It's Aurora’s light"_s << u"en-US"_s << qint64(1540);
    QTest::newRow("blank") << u"  \t "_s << u"en"_s << qint64(0);
}

void TestVideoAdvertisingLayer::narration()
{
    QFETCH(QString, line);
    QFETCH(QString, language);
    QFETCH(qint64, ms);
    QCOMPARE(estimateNarrationDurationMs(line, language), ms);
}

void TestVideoAdvertisingLayer::suggestedDuration()
{
    // An empty script gets 5 seconds, not an empty result.
    QCOMPARE(suggestedNarrationDurationSeconds(QString(), u"en"_s), 5);
    QCOMPARE(suggestedNarrationDurationSeconds(u"Bright, clean and fast."_s, u"en"_s), 5);
    // 2 x 2120 + 180 + 500 = 4920 ms.
    QCOMPARE(suggestedNarrationDurationSeconds(
                 u"Bright, clean and fast.\nBright, clean and fast."_s, u"en"_s),
             5);
    const QString longLine = u"one two three four five six seven eight nine ten eleven"_s;
    QCOMPARE(suggestedNarrationDurationSeconds(longLine + u'\n' + longLine, u"en"_s), 10);
    // Two of these long lines fit in 10 seconds, but four give no duration at all, so a caller has
    // to handle the empty optional.
    const QString lines = QStringList(4, longLine).join(u'\n');
    QCOMPARE(suggestedNarrationDurationSeconds(lines, u"en"_s), std::nullopt);
}

void TestVideoAdvertisingLayer::voices_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("profile");
    // The text has a luxury word and a tech word, and luxury wins because its group comes first.
    // Letter case does not matter.
    QTest::newRow("luxury first") << u"auto"_s << u"A PREMIUM smart lamp"_s << u"premium_male"_s;
    QTest::newRow("tech") << u"auto"_s << u"Smart speaker"_s << u"confident_male"_s;
    QTest::newRow("tech in Chinese") << u"auto"_s << u"智能音箱"_s << u"confident_male"_s;
    QTest::newRow("beauty") << u"auto"_s << u"Home linen"_s << u"warm_female"_s;
    QTest::newRow("no keyword") << u"auto"_s << u"Running shoe"_s << u"fresh_female"_s;
    // A known id wins over the context, where "premium" would lead to premium_male.
    QTest::newRow("by id") << u"warm_female"_s << u"A premium lamp"_s << u"warm_female"_s;
    // An unknown id is handled like "auto": the context decides and no error is raised.
    QTest::newRow("unknown id") << u"baritone"_s << u"A premium lamp"_s << u"premium_male"_s;
}

void TestVideoAdvertisingLayer::voices()
{
    QFETCH(QString, id);
    QFETCH(QString, context);
    QFETCH(QString, profile);
    QCOMPARE(ProductAudioProfile::byId(id, context).id, profile);
}

// The drafts match the script lines by position, and in this set just the last one starts enabled.
// The first draft carries the benefit as a badge, the last joins the product name and the contact
// text on an end card.
void TestVideoAdvertisingLayer::defaultDrafts()
{
    const QStringList lines{u"Warm light"_s, u"Slim build"_s, u"Order now"_s};
    const QList<VideoTextOverlayDraft> drafts =
        recommendedVideoTextOverlayDrafts(u"en"_s, u"Aurora desk lamp"_s, u"Flicker-free"_s, lines);
    QCOMPARE(drafts.size(), 3);
    QVERIFY(!drafts[0].enabled && !drafts[1].enabled && drafts[2].enabled);
    QCOMPARE(drafts[0].text, u"Flicker-free"_s);
    QCOMPARE(drafts[0].style, VideoTextOverlayStyle::badge());
    QCOMPARE(drafts[2].text, u"Aurora desk lamp\nWebsite / phone"_s);
    QCOMPARE(drafts[2].style, VideoTextOverlayStyle::endCard());

    // With neither product nor benefit the first draft has no text, and the last one falls back to
    // the contact text alone, shown as a banner. The unusual case of "ZH-cn" must still count as
    // Chinese.
    const QList<VideoTextOverlayDraft> bare =
        recommendedVideoTextOverlayDrafts(u"ZH-cn"_s, QString(), QString(), lines);
    QCOMPARE(bare[0].text, QString());
    QCOMPARE(bare[0].style, VideoTextOverlayStyle::defaultDraft());
    QCOMPARE(bare[2].text, overlayContactText(u"zh"_s));
    // Gives the check on the Chinese text its force: if both languages shared one text, a wrongly
    // chosen language would go unnoticed.
    QVERIFY(bare[2].text != overlayContactText(u"en"_s));
    QCOMPARE(bare[2].style, VideoTextOverlayStyle::banner());

    // The product name takes the place of the missing benefit, and the style changes with it from
    // badge to banner.
    const QList<VideoTextOverlayDraft> noBenefit =
        recommendedVideoTextOverlayDrafts(u"en"_s, u"Aurora"_s, QString(), lines);
    QCOMPARE(noBenefit[0].text, u"Aurora"_s);
    QCOMPARE(noBenefit[0].style, VideoTextOverlayStyle::banner());
}

// A suggestion that repeats its script line is left out, whatever the case or the number of
// blanks. The first line equals both product and benefit, so nothing remains for it. The last line
// equals the contact text, so just the end card, which joins product and contact, and the product
// name remain.
void TestVideoAdvertisingLayer::suggestionsSkipTheLine()
{
    const QList<QList<VideoTextOverlaySuggestion>> suggestions =
        recommendedVideoTextOverlaySuggestions(
            u"en"_s, u"Aurora"_s, u"aurora"_s, {u" AURORA "_s, u"website  /  PHONE"_s});
    QCOMPARE(suggestions[0].size(), 0);
    QCOMPARE(suggestions[1].size(), 2);
    QCOMPARE(suggestions[1][0].labelEn, u"End card"_s);
    QCOMPARE(suggestions[1][1].labelEn, u"Product"_s);
    QCOMPARE(suggestions[1][1].text, u"Aurora"_s);
    QCOMPARE(suggestions[1][1].style, VideoTextOverlayStyle::clean());
    QVERIFY(!suggestions[1][1].labelZh.isEmpty());
    QVERIFY(suggestions[1][1].labelZh != suggestions[1][1].labelEn);
}

// The limits count UTF-16 units, of which an emoji takes two, and Chinese has the smaller limit.
// The rows with 30 and 14 test the product name, those with 24 and 10 the benefit.
void TestVideoAdvertisingLayer::shortTextKeepsSurrogatePairs_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("zhLimit");
    QTest::addColumn<QString>("language");
    QTest::newRow("product name, 30") << 30 << 14 << u"en"_s;
    QTest::newRow("product name, 14") << 30 << 14 << u"zh"_s;
    QTest::newRow("benefit, 24") << 24 << 10 << u"en"_s;
    QTest::newRow("benefit, 10") << 24 << 10 << u"zh-Hans"_s;
}

void TestVideoAdvertisingLayer::shortTextKeepsSurrogatePairs()
{
    QFETCH(int, limit);
    QFETCH(int, zhLimit);
    QFETCH(QString, language);
    const int units = OverlayText::isChinese(language) ? zhLimit : limit;
    // The emoji's two halves straddle the limit.
    const QString text = QString(units - 1, u'x') + u"\U0001F525 and more"_s;
    // With a limit of 30 there are 29 x's and the emoji sits at indexes 29 and 30. A plain cut at
    // 30 would keep half of it, so the cut moves back to 29, and no ellipsis is added.
    const QString cut = OverlayText::shorten(text, limit, language, zhLimit);
    QCOMPARE(cut, QString(units - 1, u'x'));
    // Here the emoji ends exactly at the limit and has to stay. A cut that stepped back from each
    // emoji near the limit would lose it.
    const QString fits = QString(units - 2, u'x') + u"\U0001F525"_s;
    QCOMPARE(OverlayText::shorten(fits + u"tail"_s, limit, language, zhLimit), fits);
    // Through the suggestions as the page sees them.
    const bool product = limit == 30;
    // One of product and benefit is left empty, so the text offered first must come from the one
    // under test.
    const QList<QList<VideoTextOverlaySuggestion>> offered = recommendedVideoTextOverlaySuggestions(
        language, product ? text : QString(), product ? QString() : text, {u"Line"_s, u"End"_s});
    // The first line offers the benefit, else the product name.
    const QString shown = offered[0][0].text;
    QCOMPARE(shown, QString(units - 1, u'x'));
}

void TestVideoAdvertisingLayer::plan()
{
    // The list is shorter than the script. The disabled draft hides the overlay of the first line,
    // and the lines without a draft use the recommended ones, of which the last is enabled. That
    // is where the single end card below comes from.
    const QList<VideoTextOverlayDraft> drafts{VideoTextOverlayDraft{
        .enabled = false, .text = u"Hidden"_s, .style = VideoTextOverlayStyle::badge()}};
    const VideoAdvertisingPlan plan =
        buildVideoAdvertisingPlan(u"auto"_s,
                                  10,
                                  u"en"_s,
                                  drafts,
                                  u"Aurora desk lamp"_s,
                                  {u"Warm light"_s, u"  "_s, u"Slim build"_s, u"Order now"_s});
    // The blank second line is removed before timing, so these are the times of three lines and
    // not of four.
    QCOMPARE(cueText(plan.subtitles),
             u"0-3213 Warm light, 3393-6606 Slim build, 6786-10000 Order now"_s);
    QCOMPARE(plan.dubbingCues.size(), 3);
    QCOMPARE_JSON(plan.dubbingCues[0], parsed(R"({"startMs": 0, "endMs": 3213, "text": "Warm light",
        "speakerSubjectId": "product-narrator", "voice": {"provider": "edge", "model": "edge-tts",
        "voiceId": "en-US-BrianMultilingualNeural"}})"));
    QCOMPARE(plan.textOverlays.size(), 1);
    // The last cue lasts 3214 ms, so the end card is held for 1500 ms and starts at 8500, late
    // enough to raise no safety issue.
    QCOMPARE_JSON(plan.textOverlays[0], parsed(R"({"startMs": 8500, "endMs": 10000,
        "text": "Aurora desk lamp\nWebsite / phone", "style": {"preset": "endcard",
        "fontFamily": "sans", "fontSize": 60, "color": "#FFFFFF", "backgroundColor": "#111827",
        "outlineColor": "#111827", "bold": true, "position": "top", "align": "center",
        "animation": "pop"}})"));
    QCOMPARE_JSON(plan.overlaySafetyReport["status"], Json("passed"));
    QCOMPARE_JSON(plan.overlaySafetyReport["score"], Json(100));
    QCOMPARE_JSON(plan.dubbingSettings, parsed(R"({"enabled": true, "provider": "edge",
        "model": "edge-tts", "defaultVoiceId": "en-US-BrianMultilingualNeural",
        "environmentVolume": 0, "dialogueVolume": 1.0})"));
    QCOMPARE(plan.targetDurationMs, qint64(10000));

    // Without script lines there are no cues and dubbing is off, yet the settings still name a
    // voice and a volume. The voice id depends on the language as well as on the profile, hence a
    // zh-CN voice here. An empty list of overlays passes the safety checks.
    const VideoAdvertisingPlan silent =
        buildVideoAdvertisingPlan(u"premium_male"_s, 5, u"zh"_s, {}, QString(), {});
    QVERIFY(silent.subtitles.isEmpty());
    QCOMPARE_JSON(silent.dubbingSettings["enabled"], Json(false));
    QCOMPARE_JSON(silent.dubbingSettings["dialogueVolume"], Json(0.96));
    QCOMPARE_JSON(silent.dubbingSettings["defaultVoiceId"], Json("zh-CN-YunjianNeural"));
    QCOMPARE_JSON(silent.overlaySafetyReport["summary"],
                  Json("Subtitle and CTA overlays passed deterministic safety checks."));
}

QTEST_GUILESS_MAIN(TestVideoAdvertisingLayer)
#include "tst_video_advertising_layer.moc"
