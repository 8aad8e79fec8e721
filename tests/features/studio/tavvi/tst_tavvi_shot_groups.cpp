/*
 * Exercises saving a shot's group of micro-shots and reading it back, on JSON documents built in
 * memory. Saving composes prompt text from the group, writes it to the shot and stores the group
 * in the document under webDetails, shotGroups, the episode number and the shot id. Reading
 * returns the stored group while its sourcePrompt equals the shot's prompt, and otherwise a
 * default of one micro-shot made from that prompt. The tests therefore hand the same document and
 * shot to both calls.
 */
#include "features/studio/tavvi/tavvi_shot_groups.h"

#include "core/format_exception.h"

#include <QTest>

// Data columns of type Json need the metatype declared.
Q_DECLARE_METATYPE(Json)

using namespace Qt::StringLiterals;

namespace {

// The id is stored as text. The three camera values equal those of a default group for a shot
// without framing.
Json microShot(int id, const QString &desc)
{
    return {{"id", QString::number(id)},
            {"desc", desc},
            {"dialogue", ""},
            {"shotType", "中景"},
            {"cameraPos", "正面平拍"},
            {"cameraMove", "固定"}};
}

Json groupOf(int count, const QString &desc = u"走近"_s)
{
    // An explicit array, so that a count of 0 gives an empty list and not null.
    Json shots = Json::array();
    for (int i = 1; i <= count; ++i)
        shots.push_back(microShot(i, desc));
    return {{"blocking", ""}, {"space", ""}, {"axis", ""}, {"movement", ""}, {"shots", shots}};
}

Json documentWithShot(const Json &shot, std::optional<int> episode = std::nullopt)
{
    // The document holds its own copy of shot. Without an episode number, groups are kept under
    // episode "1".
    Json document = {{"title", "t"}, {"shots", Json::array({shot})}};
    if (episode)
        document["episodeNumber"] = *episode;
    return document;
}

// The message of the failure of saving group, empty when it is accepted.
QString refusal(Json &document, Json &shot, const Json &group)
{
    // An exception of another type is not caught here, so it fails the test instead of passing as
    // a message.
    try {
        tavviSaveShotGroup(document, shot, group);
    } catch (const FormatException &failure) {
        return failure.message();
    }
    return {};
}

} // namespace

class TestTavviShotGroups : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void composesThePrompt();
    void defaultGroup_data();
    void defaultGroup();
    void shotCount_data();
    void shotCount();
    void promptLength_data();
    void promptLength();
    void storedUnderTheEpisode();
    void savedGroupIsOfferedAgainUntilThePromptChanges();
};

void TestTavviShotGroups::composesThePrompt()
{
    Json shot = {{"id", 7}, {"name", "雨夜重逢"}, {"prompt", "旧"}};
    Json document = documentWithShot(shot);
    Json second = microShot(2, u"男主角抬头"_s);
    second["shotType"] = "近景";
    // An empty part drops out together with its comma, so this micro-shot reads 近景，推，男主角抬头.
    second["cameraPos"] = "";
    second["cameraMove"] = "推";
    second["dialogue"] = "你回来了";
    // Two spaces, an empty string and an ideographic space count as blank alike: space, axis and
    // movement add no line to the prompt.
    Json group = {{"blocking", "两人相对而立"},
                  {"space", "  "},
                  {"axis", ""},
                  {"movement", "\u3000"},
                  {"shots", Json::array({microShot(1, u"女主角撑伞走近"_s), second})}};
    tavviSaveShotGroup(document, shot, group);
    const QString expected = u"雨夜重逢\n"
                             u"场面调度：两人相对而立\n"
                             u"分镜1：中景，正面平拍，固定，女主角撑伞走近\n"
                             u"分镜2：近景，推，男主角抬头；对白：你回来了"_s;
    QCOMPARE(shot.at("prompt").get<QString>(), expected);
    // The stored sourcePrompt is the text just composed, which ties the group to this prompt on
    // later reads.
    const Json &stored = document.at("webDetails").at("shotGroups").at("1").at("7");
    QCOMPARE(stored.at("sourcePrompt").get<QString>(), expected);
    QCOMPARE(stored.at("shots").size(), 2u);
}

void TestTavviShotGroups::defaultGroup_data()
{
    QTest::addColumn<Json>("shot");
    QTest::addColumn<Json>("stored");
    QTest::addColumn<QString>("framing");
    QTest::addColumn<QString>("desc");

    const Json shot = {{"id", 3}, {"name", "n"}, {"prompt", "新提示"}, {"framing", "特写"}};
    QTest::newRow("nothing stored") << shot << Json() << u"特写"_s << u"新提示"_s;
    // Stored with two micro-shots and another sourcePrompt, so getting one micro-shot back shows
    // that this group was passed over.
    Json stale = groupOf(2);
    stale["sourcePrompt"] = "旧提示";
    QTest::newRow("stale source prompt") << shot << stale << u"特写"_s << u"新提示"_s;
    Json plain = shot;
    plain["framing"] = "";
    QTest::newRow("no framing") << plain << Json() << u"中景"_s << u"新提示"_s;
    // Neither name, prompt nor framing exists here: the missing prompt is read as empty text and
    // the missing framing as 中景.
    Json bare = {{"id", 3}};
    QTest::newRow("no prompt") << bare << Json() << u"中景"_s << QString();
}

void TestTavviShotGroups::defaultGroup()
{
    QFETCH(Json, shot);
    QFETCH(Json, stored);
    QFETCH(QString, framing);
    QFETCH(QString, desc);
    Json document = documentWithShot(shot);
    // A null row leaves webDetails out altogether. Otherwise the group sits where a save would put
    // it, at episode 1 and shot 3.
    if (!stored.is_null())
        document["webDetails"] = {{"shotGroups", {{"1", {{"3", stored}}}}}};
    const Json group = tavviShotGroup(document, shot);
    // One column serves both checks, because the default takes the shot's prompt as sourcePrompt
    // and as description.
    QCOMPARE(group.at("sourcePrompt").get<QString>(), desc);
    QCOMPARE(group.at("blocking").get<QString>(), QString());
    QCOMPARE(group.at("shots").size(), 1u);
    const Json &micro = group.at("shots").at(0);
    QCOMPARE(micro.at("id").get<QString>(), u"1"_s);
    QCOMPARE(micro.at("desc").get<QString>(), desc);
    QCOMPARE(micro.at("dialogue").get<QString>(), QString());
    QCOMPARE(micro.at("shotType").get<QString>(), framing);
    QCOMPARE(micro.at("cameraPos").get<QString>(), u"正面平拍"_s);
    QCOMPARE(micro.at("cameraMove").get<QString>(), u"固定"_s);
}

void TestTavviShotGroups::shotCount_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("accepted");
    // Both limits are tried from either side: 1 and 12 pass, 0 and 13 are refused.
    QTest::newRow("none") << 0 << false;
    QTest::newRow("one") << 1 << true;
    QTest::newRow("twelve") << 12 << true;
    QTest::newRow("thirteen") << 13 << false;
}

void TestTavviShotGroups::shotCount()
{
    QFETCH(int, count);
    QFETCH(bool, accepted);
    Json shot = {{"id", 1}, {"name", "n"}, {"prompt", "p"}};
    Json document = documentWithShot(shot);
    // A full copy, so a partial write made before the refusal would show as a difference.
    const Json before = document;
    const QString message = refusal(document, shot, groupOf(count));
    QCOMPARE(message.isEmpty(), accepted);
    if (!accepted) {
        QCOMPARE(message, u"Each group needs 1\u201312 shots."_s);
        QVERIFY(document == before);
        QCOMPARE(shot.at("prompt").get<QString>(), u"p"_s);
    }
}

void TestTavviShotGroups::promptLength_data()
{
    // Lengths are in UTF-16 code units, as QString::size() counts them.
    QTest::addColumn<int>("units");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("5000") << 5000 << true;
    QTest::newRow("5001") << 5001 << false;
}

void TestTavviShotGroups::promptLength()
{
    QFETCH(int, units);
    QFETCH(bool, accepted);
    // "n\n分镜1：" is 6 units; the description fills the rest with two-unit characters and one
    // unit to spare.
    const int rest = units - 6;
    // For 5001, rest is 4995: 2497 emoji of two units and one x. Counted as code points, that
    // prompt would be 2504 long and would pass, so the row proves that units are counted.
    QString desc;
    for (int i = 0; i < rest / 2; ++i)
        desc += u"\U0001F3AC"_s;
    if (rest % 2)
        desc += u'x';
    Json group = groupOf(1);
    Json &micro = group["shots"][0];
    // Blank camera values add neither text nor commas, which keeps the fixed part at 6 units.
    micro["shotType"] = "";
    micro["cameraPos"] = "";
    micro["cameraMove"] = "";
    micro["desc"] = desc;
    Json shot = {{"id", 1}, {"name", "n"}, {"prompt", "p"}};
    Json document = documentWithShot(shot);
    const QString message = refusal(document, shot, group);
    QCOMPARE(message.isEmpty(), accepted);
    if (accepted)
        QCOMPARE(shot.at("prompt").get<QString>().size(), units);
    else
        QCOMPARE(message, u"Group prompt exceeds 5,000 characters."_s);
    // A refused save does not even leave an empty webDetails behind.
    QCOMPARE(document.contains("webDetails"), accepted);
}

void TestTavviShotGroups::storedUnderTheEpisode()
{
    Json shot = {{"id", 4}, {"name", "n"}, {"prompt", "p"}};
    Json document = documentWithShot(shot, 2);
    tavviSaveShotGroup(document, shot, groupOf(1));
    const Json &groups = document.at("webDetails").at("shotGroups");
    QVERIFY(groups.contains("2"));
    QVERIFY(!groups.contains("1"));
    QVERIFY(groups.at("2").contains("4"));
    // The stored groups stay under "2" while the document now says episode 1. The lookup finds
    // nothing there and gives the default, whose description is the whole composed prompt and not
    // 走近.
    Json first = document;
    first["episodeNumber"] = 1;
    QCOMPARE(tavviShotGroup(first, shot).at("shots").at(0).at("desc").get<QString>(),
             shot.at("prompt").get<QString>());
    QVERIFY(tavviShotGroup(document, shot).at("sourcePrompt") == shot.at("prompt"));
}

void TestTavviShotGroups::savedGroupIsOfferedAgainUntilThePromptChanges()
{
    Json shot = {{"id", 5}, {"name", "n"}, {"prompt", "p"}};
    Json document = documentWithShot(shot);
    Json group = groupOf(3, u"  留白  "_s);
    // Scene values are trimmed when the prompt is composed, so this one appears as 轴线：左.
    group["axis"] = " 左 ";
    tavviSaveShotGroup(document, shot, group);
    Json again = tavviShotGroup(document, shot);
    QCOMPARE(again.at("shots").size(), 3u);
    // Micro-shot values are kept as typed.
    QCOMPARE(again.at("shots").at(0).at("desc").get<QString>(), u"  留白  "_s);
    QVERIFY(shot.at("prompt").get<QString>().contains(u"轴线：左\n"_s));
    // Emptying the returned group must not reach the document: the result is a copy.
    again["shots"].clear();
    QCOMPARE(tavviShotGroup(document, shot).at("shots").size(), 3u);
    // The prompt no longer equals the stored sourcePrompt, so the three saved micro-shots give way
    // to the default one.
    shot["prompt"] = "edited by hand";
    QCOMPARE(tavviShotGroup(document, shot).at("shots").size(), 1u);
}

// No window is needed, so a core application is enough.
QTEST_GUILESS_MAIN(TestTavviShotGroups)
#include "tst_tavvi_shot_groups.moc"
