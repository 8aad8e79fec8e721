/*
 * Checks the three-way merge of project documents against a table. Each row holds the base, local
 * and remote documents as JSON text together with the expected outcome, and one test function
 * parses them, merges them and compares the result as text, so the order of keys is part of the
 * expectation. A refused merge is turned into text as well, so both outcomes fit the same column.
 * The local and remote texts are mostly small edits of one shared base, which keeps a row down to
 * the change that matters.
 */
#include "tavvi_test_support.h"

#include "features/studio/shared/tavvi/tavvi_project_merge.h"

#include "core/app_exception.h"

#include <QTest>

using namespace TavviTestSupport;

namespace {

// Two episodes, the first current.
const QByteArray kBase =
    R"({"title":"T","script":"one","stage":1,"shots":[{"id":1}],"junctions":null,"style":"noir",)"
    R"("episodeNumber":1,"episodes":[{"number":1,"title":"E1","script":"one","stage":1,"shots":[{"id":1}],"junctions":null,"style":"noir"},)"
    R"({"number":2,"title":"E2","script":"two","stage":0,"shots":[],"junctions":null,"style":"noir"}]})";

// kBase with every occurrence of each text replaced, in order.
QByteArray edited(std::initializer_list<std::pair<QByteArray, QByteArray>> replacements)
{
    QByteArray text = kBase;
    for (const auto &[from, to] : replacements) {
        // A text that no longer occurs in the base aborts the run. Without this the row would
        // silently compare an unedited document.
        if (!text.contains(from))
            qFatal("no %s in the base", from.constData());
        // Replacing every occurrence keeps the two copies of the current episode in step:
        // "script":"one" stands both at the top level and in episode 1, and one pair changes both.
        // Later pairs see the text left by earlier ones.
        text.replace(from, to);
    }
    return text;
}

} // namespace

class TestTavviMerge : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void merge_data();
    void merge();
};

void TestTavviMerge::merge_data()
{
    // Values are streamed into a row in this column order and with exactly these types, hence the
    // QByteArray around joined or edited literals.
    QTest::addColumn<QByteArray>("base");
    QTest::addColumn<QByteArray>("local");
    QTest::addColumn<QByteArray>("remote");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray conflict = "!project_save_conflict";
    // The current episode's fields repeated after the episode list. It fits only rows where
    // episode 1 keeps its base content; the others spell out their own ending.
    const QByteArray mergedTail =
        R"("script":"one","stage":1,"shots":[{"id":1}],"junctions":null,"style":"noir","episodeNumber":1})";

    QTest::newRow("title locally, episode 2's shots remotely")
        << kBase << edited({{R"("title":"T")", R"("title":"New")"}})
        << edited({{R"("shots":[],)", R"("shots":[{"id":9}],)"}})
        << QByteArray(
               R"({"title":"New","episodes":[{"title":"E1","script":"one","stage":1,"shots":[{"id":1}],"junctions":null,"style":"noir","number":1},)"
               R"({"title":"E2","script":"two","stage":0,"shots":[{"id":9}],"junctions":null,"style":"noir","number":2}],)" +
               mergedTail);
    // Stage is settled without a conflict: from base 1, local 3 and remote 2 give 3, in episode 1
    // and in the top-level copy. Two different titles, in a later row, are refused.
    QTest::newRow("both changed the current stage: local wins")
        << kBase << edited({{R"("stage":1,"shots")", R"("stage":3,"shots")"}})
        << edited({{R"("stage":1,"shots")", R"("stage":2,"shots")"}})
        << QByteArray(
               R"({"title":"T","episodes":[{"title":"E1","script":"one","stage":3,"shots":[{"id":1}],"junctions":null,"style":"noir","number":1},)"
               R"({"title":"E2","script":"two","stage":0,"shots":[],"junctions":null,"style":"noir","number":2}],)"
               R"("script":"one","stage":3,"shots":[{"id":1}],"junctions":null,"style":"noir","episodeNumber":1})");
    // Script and shots are separate keys, yet changing one on each side within the same episode
    // conflicts. The next row makes the same script edit against shots of episode 2, and that
    // merges.
    QTest::newRow("script locally against shots remotely in episode 1")
        << kBase << edited({{R"("script":"one")", R"("script":"uno")"}})
        << edited({{R"("shots":[{"id":1}])", R"("shots":[{"id":2}])"}}) << conflict;
    QTest::newRow("script of episode 1 locally, shots of episode 2 remotely")
        << kBase << edited({{R"("script":"one")", R"("script":"uno")"}})
        << edited({{R"("shots":[],)", R"("shots":[{"id":9}],)"}})
        << QByteArray(
               R"({"title":"T","episodes":[{"title":"E1","script":"uno","stage":1,"shots":[{"id":1}],"junctions":null,"style":"noir","number":1},)"
               R"({"title":"E2","script":"two","stage":0,"shots":[{"id":9}],"junctions":null,"style":"noir","number":2}],)"
               R"("script":"uno","stage":1,"shots":[{"id":1}],"junctions":null,"style":"noir","episodeNumber":1})");
    QTest::newRow("both changed the title differently")
        << kBase << edited({{R"("title":"T")", R"("title":"A")"}})
        << edited({{R"("title":"T")", R"("title":"B")"}}) << conflict;
    QTest::newRow("both changed the title alike")
        << kBase << edited({{R"("title":"T")", R"("title":"A")"}})
        << edited({{R"("title":"T")", R"("title":"A")"}})
        << QByteArray(
               R"({"title":"A","episodes":[{"title":"E1","script":"one","stage":1,"shots":[{"id":1}],"junctions":null,"style":"noir","number":1},)"
               R"({"title":"E2","script":"two","stage":0,"shots":[],"junctions":null,"style":"noir","number":2}],)" +
               mergedTail);
    // Shot lists are not joined element by element: [] becoming [{"id":5}] here and [{"id":6}]
    // there is a conflict, not a list of two.
    QTest::newRow("both appended different shots")
        << kBase << edited({{R"("shots":[],)", R"("shots":[{"id":5}],)"}})
        << edited({{R"("shots":[],)", R"("shots":[{"id":6}],)"}}) << conflict;
    // Deletion is not symmetric. A local deletion conflicts even though the remote side equals the
    // base, while a remote deletion of an untouched episode is accepted further down.
    QTest::newRow("the local side deleted an episode")
        << kBase
        << edited(
               {{R"(,{"number":2,"title":"E2","script":"two","stage":0,"shots":[],"junctions":null,"style":"noir"})",
                 ""}})
        << kBase << conflict;
    // The added episode carries only a number and a title. The merge fills in the rest: an empty
    // script, stage 0, no shots, null junctions and the style "noir".
    QTest::newRow("an episode added on one side is kept")
        << kBase << kBase
        << edited({{R"("style":"noir"}]})", R"("style":"noir"},{"number":3,"title":"E3"}]})"}})
        << QByteArray(
               R"({"title":"T","episodes":[{"title":"E1","script":"one","stage":1,"shots":[{"id":1}],"junctions":null,"style":"noir","number":1},)"
               R"({"title":"E2","script":"two","stage":0,"shots":[],"junctions":null,"style":"noir","number":2},)"
               R"({"title":"E3","script":"","stage":0,"shots":[],"junctions":null,"style":"noir","number":3}],)" +
               mergedTail);
    QTest::newRow("both added episode 3 differently")
        << kBase
        << edited({{R"("style":"noir"}]})", R"("style":"noir"},{"number":3,"title":"A"}]})"}})
        << edited({{R"("style":"noir"}]})", R"("style":"noir"},{"number":3,"title":"B"}]})"}})
        << conflict;
    QTest::newRow("the server deleted an episode the draft left alone")
        << kBase << kBase
        << edited(
               {{R"(,{"number":2,"title":"E2","script":"two","stage":0,"shots":[],"junctions":null,"style":"noir"})",
                 ""}})
        << QByteArray(
               R"({"title":"T","episodes":[{"title":"E1","script":"one","stage":1,"shots":[{"id":1}],"junctions":null,"style":"noir","number":1}],)" +
               mergedTail);
    // Only the title of episode 2 differs from the base, and that is enough to refuse the remote
    // deletion, which would otherwise drop the local edit.
    QTest::newRow("the server deleted an episode the draft changed")
        << kBase << edited({{R"("title":"E2")", R"("title":"Two")"}})
        << edited(
               {{R"(,{"number":2,"title":"E2","script":"two","stage":0,"shots":[],"junctions":null,"style":"noir"})",
                 ""}})
        << conflict;
    // Local equals base here, so the deletion would pass as in the earlier row, but episodeNumber
    // 2 makes the deleted episode the current one.
    QTest::newRow("the server deleted the current episode")
        << QByteArray(kBase).replace(R"("episodeNumber":1)", R"("episodeNumber":2)")
        << QByteArray(kBase).replace(R"("episodeNumber":1)", R"("episodeNumber":2)")
        << edited(
               {{R"(,{"number":2,"title":"E2","script":"two","stage":0,"shots":[],"junctions":null,"style":"noir"})",
                 ""}})
        << conflict;
    // With no episode list in the input, none may appear in the output. The remote side dropped
    // "extra", which comes back as null, and the absent stage and junctions are written as null
    // too.
    QTest::newRow("a single-episode project stays one")
        << QByteArray(R"({"title":"T","script":"a","shots":[],"style":"noir","extra":1})")
        << QByteArray(R"({"title":"T","script":"b","shots":[],"style":"noir","extra":1})")
        << QByteArray(R"({"title":"T","script":"a","shots":[],"style":"noir"})")
        << QByteArray(
               R"({"title":"T","extra":null,"script":"b","stage":null,"shots":[],"junctions":null,"style":"noir"})");
    // Settings merge key by key: "b", deleted locally, becomes null, and "c", added remotely, is
    // kept beside the unchanged "a".
    QTest::newRow("a key deleted on one side stays as null")
        << QByteArray(R"({"title":"T","settings":{"a":1,"b":2}})")
        << QByteArray(R"({"title":"T","settings":{"a":1}})")
        << QByteArray(R"({"title":"T","settings":{"a":1,"b":2,"c":3}})")
        << QByteArray(
               R"({"title":"T","settings":{"a":1,"b":null,"c":3},"script":null,"stage":null,"shots":null,"junctions":null,"style":null})");
}

void TestTavviMerge::merge()
{
    QFETCH(QByteArray, base);
    QFETCH(QByteArray, local);
    QFETCH(QByteArray, remote);
    QFETCH(QByteArray, expected);
    const Json b = j(base);
    const Json l = j(local);
    const Json r = j(remote);
    QByteArray result;
    try {
        result = text(mergeTavviProjectDocuments(b, l, r));
    } catch (const AppException &failure) {
        // The exclamation mark keeps a refusal from being mistaken for a document, since the JSON
        // of a project starts with a brace.
        result = "!" + failure.message().toUtf8();
    }
    QCOMPARE(result, expected);
    // The inputs are parsed afresh and compared to show that the merge left its arguments
    // unchanged.
    QCOMPARE(text(b), text(j(base)));
    QCOMPARE(text(l), text(j(local)));
    QCOMPARE(text(r), text(j(remote)));
}

QTEST_GUILESS_MAIN(TestTavviMerge)
#include "tst_tavvi_merge.moc"
