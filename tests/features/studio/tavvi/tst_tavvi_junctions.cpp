/*
 * Checks three functions that work on JSON values: suggestTavviJunction picks a transition for two
 * neighbouring shots, tavviExportJunctions lists the junctions of a selection, and tavviSrt turns
 * captions into subtitle text. Inputs are written as JSON text and parsed by j(). Junction results
 * are compared as serialized bytes, so the order of members and the way a number is printed count
 * as part of the result. The table tests also serialize their shot inputs again after the call, to
 * show that the functions leave them unchanged.
 */
#include "features/studio/shared/tavvi/tavvi_junctions.h"
#include "features/studio/shared/tavvi/tavvi_type_error.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Parses a literal of a test. Bad text is a mistake in the test itself, so it ends the whole run
// instead of failing one row.
Json j(const QByteArray &text)
{
    const std::optional<Json> parsed = parseJson(text);
    // qFatal aborts the process, so the dereference below is reached with a parsed value.
    if (!parsed)
        qFatal("bad test JSON: %s", text.constData());
    return *parsed;
}

// Same for the QString columns of suggestion_data(), whose Chinese text has to become UTF-8 before
// parsing.
Json j(const QString &text)
{
    return j(text.toUtf8());
}

} // namespace

// Qt Test runs the private slots in turn. A slot with a matching _data slot runs once per row of
// that table, and the row's name appears in a failure.
class TestTavviJunctions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void suggestion_data();
    void suggestion();
    void unpairedSurrogateStillMatches();
    void exportJunctions_data();
    void exportJunctions();
    void exportJudgesTheVideoShots();
    void srt_data();
    void srt();
    void srtRefusesTextTimes();
};

// The rows pin down which rule wins when several could apply, and what a planned script junction
// may override. A script of null means that nothing was planned.
void TestTavviJunctions::suggestion_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QByteArray>("expected");

    // The end and start states match although case and spacing differ: "Door opens" against "door
    // opens". The match wins over the flashback in the prompt, which alone would give fade_black.
    QTest::newRow("matched state beats flashback")
        << uR"({"endState":"Door opens"})"_s
        << uR"({"startState":"door  opens","prompt":"a flashback"})"_s << u"null"_s
        << QByteArray(R"({"transition":"hard_cut","durationSec":0.4,"reason":"matched_state"})");
    QTest::newRow("time jump next morning")
        << u"{}"_s << uR"({"startState":"次日清晨"})"_s << u"null"_s
        << QByteArray(R"({"transition":"fade_black","durationSec":0.4,"reason":"time_jump"})");
    QTest::newRow("days later")
        << u"{}"_s << uR"({"prompt":"3 days later, rain"})"_s << u"null"_s
        << QByteArray(R"({"transition":"fade_black","durationSec":0.4,"reason":"time_jump"})");
    // The phrase is matched with a single space. Two spaces break it, unlike in the state
    // comparison above, where runs of spaces are evened out.
    QTest::newRow("days  later is no time jump")
        << u"{}"_s << uR"({"prompt":"3 days  later"})"_s << u"null"_s
        << QByteArray(R"({"transition":"hard_cut","durationSec":0.4,"reason":"continuous"})");
    QTest::newRow("upper-case flashback")
        << u"{}"_s << uR"({"name":"FLASHBACK"})"_s << u"null"_s
        << QByteArray(R"({"transition":"fade_black","durationSec":0.4,"reason":"time_jump"})");
    // The prompt contains the word for dialogue (对白), but with a negation in front, so it must not
    // count as spoken.
    QTest::newRow("negated dialogue")
        << uR"({"prompt":"无对白，远景"})"_s << uR"({"prompt":"山路"})"_s << u"null"_s
        << QByteArray(R"({"transition":"hard_cut","durationSec":0.4,"reason":"continuous"})");
    // A negation holds for its own shot. The next shot still has people talking, so the pair
    // counts as dialogue.
    QTest::newRow("negated in one shot, spoken in the next")
        << uR"({"prompt":"无对白"})"_s << uR"({"prompt":"两人对话"})"_s << u"null"_s
        << QByteArray(R"({"transition":"hard_cut","durationSec":0.4,"reason":"dialogue"})");
    QTest::newRow("no dialogue")
        << uR"({"prompt":"No dialogue here"})"_s << u"{}"_s << u"null"_s
        << QByteArray(R"({"transition":"hard_cut","durationSec":0.4,"reason":"continuous"})");
    // The first shot has no sceneId and the second has "b". That is no scene change, so the rule
    // for speech decides.
    QTest::newRow("speaks")
        << uR"({"prompt":"she speaks"})"_s << uR"({"sceneId":"b"})"_s << u"null"_s
        << QByteArray(R"({"transition":"hard_cut","durationSec":0.4,"reason":"dialogue"})");
    QTest::newRow("scene change")
        << uR"({"sceneId":"a"})"_s << uR"({"sceneId":"b"})"_s << u"null"_s
        << QByteArray(R"({"transition":"fade_black","durationSec":0.4,"reason":"scene_change"})");
    // An empty sceneId counts as missing. A scene change needs two ids that are both present and
    // differ, as in the row before.
    QTest::newRow("one scene missing")
        << uR"({"sceneId":"a"})"_s << uR"({"sceneId":""})"_s << u"null"_s
        << QByteArray(R"({"transition":"hard_cut","durationSec":0.4,"reason":"continuous"})");
    QTest::newRow("montage")
        << u"{}"_s << uR"({"prompt":"a time-lapse of the city"})"_s << u"null"_s
        << QByteArray(R"({"transition":"crossfade","durationSec":0.4,"reason":"montage"})");
    QTest::newRow("planned crossfade")
        << u"{}"_s << u"{}"_s << uR"({"transition":"crossfade","durationSec":0.8})"_s
        << QByteArray(R"({"transition":"crossfade","durationSec":0.8,"reason":"script"})");
    // A planned hard_cut keeps its duration of 1, but the reason stays the suggested one. The
    // crossfade above and the fade_black below report "script" instead.
    QTest::newRow("planned hard cut")
        << u"{}"_s << u"{}"_s << uR"({"transition":"hard_cut","durationSec":1})"_s
        << QByteArray(R"({"transition":"hard_cut","durationSec":1,"reason":"continuous"})");
    // A duration of 1.5 is out of range while the 1 above is accepted. Just the duration falls
    // back to 0.4; the planned transition stays.
    QTest::newRow("planned too long")
        << u"{}"_s << u"{}"_s << uR"({"transition":"fade_black","durationSec":1.5})"_s
        << QByteArray(R"({"transition":"fade_black","durationSec":0.4,"reason":"script"})");
    // The plan names no transition, so the scene change decides it, and the duration of 0.05 is
    // too short and becomes 0.4.
    QTest::newRow("planned too short")
        << uR"({"sceneId":"a"})"_s << uR"({"sceneId":"b"})"_s << uR"({"durationSec":0.05})"_s
        << QByteArray(R"({"transition":"fade_black","durationSec":0.4,"reason":"scene_change"})");
}

void TestTavviJunctions::suggestion()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, script);
    QFETCH(QByteArray, expected);
    const Json fromShot = j(from);
    const Json toShot = j(to);
    // Both shots as bytes before the call, compared again at the end, so a function that edits its
    // arguments fails here.
    const QByteArray before = toJsonBytes(fromShot) + toJsonBytes(toShot);
    QCOMPARE(toJsonBytes(suggestTavviJunction(fromShot, toShot, j(script))), expected);
    QCOMPARE(toJsonBytes(fromShot) + toJsonBytes(toShot), before);
}

void TestTavviJunctions::unpairedSurrogateStillMatches()
{
    // A lone surrogate as a document holds it: its three generalised UTF-8 bytes.
    Json to = Json::object();
    // The bytes are assigned directly, not parsed from text. They encode U+D83D, the first half of
    // a surrogate pair, and the name below holds U+DE00, a second half. Neither is valid UTF-8 on
    // its own, yet "the next day" after them must still be found.
    to["prompt"] = std::string("\xED\xA0\xBD the next day");
    to["name"] = std::string("\xED\xB8\x80");
    const Json suggestion = suggestTavviJunction(Json::object(), to, Json());
    QCOMPARE(toJsonBytes(suggestion.at("reason")), QByteArray(R"("time_jump")"));
}

// The rows cover how one pair gets its transition and duration from three sources: the override
// under the key "from:to", the script's junction for the same two ids, and the suggestion.
void TestTavviJunctions::exportJunctions_data()
{
    QTest::addColumn<QByteArray>("shots");
    QTest::addColumn<QList<qint64>>("selected");
    QTest::addColumn<QByteArray>("overrides");
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray four = R"([{"id":1},{"id":2},{"id":3},{"id":4}])";
    // Shot 2 is not selected, so 1 is joined to 3. Three selected shots give two junctions, one
    // for each pair of neighbours that remain.
    QTest::newRow("skipped shot")
        << four << QList<qint64>{1, 3, 4} << QByteArray("{}") << QByteArray("null")
        << QByteArray(
               R"([{"fromShotId":1,"toShotId":3,"transition":"hard_cut","durationSec":0.4},)"
               R"({"fromShotId":3,"toShotId":4,"transition":"hard_cut","durationSec":0.4}])");
    // "wipe" is not a known transition, so the suggested hard_cut is used. The override's 0.7 is
    // judged separately and stays.
    QTest::newRow("unknown override keeps its duration")
        << four << QList<qint64>{1, 2}
        << QByteArray(R"({"1:2":{"transition":"wipe","durationSec":0.7}})") << QByteArray("null")
        << QByteArray(
               R"([{"fromShotId":1,"toShotId":2,"transition":"hard_cut","durationSec":0.7}])");
    // Transition and duration are resolved one by one: crossfade comes from the override, and
    // because its duration is null, 0.9 comes from the script.
    QTest::newRow("override without duration")
        << four << QList<qint64>{2, 3}
        << QByteArray(R"({"2:3":{"transition":"crossfade","durationSec":null}})")
        << QByteArray(
               R"([{"fromShotId":2,"toShotId":3,"transition":"fade_black","durationSec":0.9}])")
        << QByteArray(
               R"([{"fromShotId":2,"toShotId":3,"transition":"crossfade","durationSec":0.9}])");
    // Both ids must match. The first script entry also ends at shot 4 but starts at 1, so it is
    // passed over for the entry from 3 to 4.
    QTest::newRow("script junction of the pair")
        << four << QList<qint64>{3, 4} << QByteArray("{}")
        << QByteArray(
               R"([{"fromShotId":1,"toShotId":4,"transition":"crossfade"},)"
               R"({"fromShotId":3,"toShotId":4,"transition":"fade_black","durationSec":0.6}])")
        << QByteArray(
               R"([{"fromShotId":3,"toShotId":4,"transition":"fade_black","durationSec":0.6}])");
    QTest::newRow("one shot") << four << QList<qint64>{2} << QByteArray("{}") << QByteArray("null")
                              << QByteArray("[]");
}

void TestTavviJunctions::exportJunctions()
{
    QFETCH(QByteArray, shots);
    QFETCH(QList<qint64>, selected);
    QFETCH(QByteArray, overrides);
    QFETCH(QByteArray, script);
    QFETCH(QByteArray, expected);
    // A set has no order, so the order of the junctions can come from the shot list alone, not
    // from the selection.
    const QSet<qint64> ids(selected.begin(), selected.end());
    const Json shotList = j(shots);
    const Json overrideMap = j(overrides);
    QCOMPARE(toJsonBytes(tavviExportJunctions(shotList, ids, overrideMap, j(script), {})),
             expected);
    // The table's literals are written without spaces, in the form toJsonBytes gives, so an
    // unchanged value comes back byte for byte.
    QCOMPARE(toJsonBytes(shotList), shots);
    QCOMPARE(toJsonBytes(overrideMap), overrides);
}

void TestTavviJunctions::exportJudgesTheVideoShots()
{
    // The episode's shots share a scene; the videos used were made in two scenes.
    const Json shots = j(QByteArray(R"([{"id":1,"sceneId":"a"},{"id":2,"sceneId":"a"}])"));
    // The map is keyed by shot id and covers shot 2 alone. Shot 1 is judged as the episode has it,
    // so the scenes compared are "a" and "b" and the result is fade_black. With an empty map
    // below, both are "a" and the result is hard_cut.
    const QHash<qint64, Json> videoShots{{2, j(QByteArray(R"({"id":2,"sceneId":"b"})"))}};
    QCOMPARE(toJsonBytes(tavviExportJunctions(shots, {1, 2}, Json::object(), Json(), videoShots)),
             QByteArray(
                 R"([{"fromShotId":1,"toShotId":2,"transition":"fade_black","durationSec":0.4}])"));
    QCOMPARE(
        toJsonBytes(tavviExportJunctions(shots, {1, 2}, Json::object(), Json(), {})),
        QByteArray(R"([{"fromShotId":1,"toShotId":2,"transition":"hard_cut","durationSec":0.4}])"));
}

// Times are given in seconds and printed as hours, minutes, seconds and milliseconds. Cues are
// numbered from 1 with a blank line between them, and the text ends with a single newline after
// the last cue.
void TestTavviJunctions::srt_data()
{
    QTest::addColumn<QByteArray>("captions");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one") << QByteArray(R"([{"start":1.5,"end":3.25,"text":"Hi"}])")
                         << u"1\n00:00:01,500 --> 00:00:03,250\nHi\n"_s;
    QTest::newRow("two")
        << QByteArray(R"([{"start":0,"end":1,"text":"a"},{"start":1,"end":2,"text":"b"}])")
        << u"1\n00:00:00,000 --> 00:00:01,000\na\n\n2\n00:00:01,000 --> 00:00:02,000\nb\n"_s;
    // 3725.0004 s is 1 h, 2 min and 5 s, and the remaining 0.4 ms rounds to 000. An empty text
    // still takes its own line, hence the two newlines at the end.
    QTest::newRow("rounded down") << QByteArray(R"([{"start":3725.0004,"end":3726,"text":""}])")
                                  << u"1\n01:02:05,000 --> 01:02:06,000\n\n"_s;
    // 0.0625 has an exact binary form, so 62.5 ms is a true half and must become 063; rounding
    // halves to even would give 062. The end of 360000 s is 100 hours, which shows that the hours
    // may grow past two digits.
    QTest::newRow("half away from zero")
        << QByteArray(R"([{"start":0.0625,"end":360000,"text":"x"}])")
        << u"1\n00:00:00,063 --> 100:00:00,000\nx\n"_s;
    QTest::newRow("none") << QByteArray("[]") << QString();
}

void TestTavviJunctions::srt()
{
    QFETCH(QByteArray, captions);
    QFETCH(QString, expected);
    QCOMPARE(tavviSrt(j(captions)), expected);
}

// A start time given as the text "1" is not converted to a number. The call throws, so no subtitle
// text comes out.
void TestTavviJunctions::srtRefusesTextTimes()
{
    QVERIFY_THROWS_EXCEPTION(TavviTypeError,
                             tavviSrt(j(QByteArray(R"([{"start":"1","end":2,"text":"a"}])"))));
}

// No widgets are used here, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestTavviJunctions)
#include "tst_tavvi_junctions.moc"
