/*
 * Checks where layout groups put the elements of a referral poster, in three ways: against
 * coordinates worked out by hand, against a separate reference layout on seeded random designs,
 * and against the exact state left when the visit budget runs out. Designs written as JSON pass
 * through ReferralPosterDesign::fromJson, with its defaults and limits, while random ones are
 * filled in field by field. The tests that read childVisits() or stoppedAtBudget() call
 * resolvedElements() on the same layout first, since the walk produces those values. The JSON
 * designs share one set of elements, except in laterElementDefinitionWins(), so a changed size
 * there shifts expected coordinates in several tests.
 */
#include "referral_poster_reference_layout.h"
#include "referral_poster_test_json.h"

#include "features/referral/poster/referral_poster_copy.h"
#include "features/referral/poster/referral_poster_design.h"
#include "features/referral/poster/referral_poster_layout.h"

#include <QPointF>
#include <QRandomGenerator>
#include <QTest>

using namespace Qt::StringLiterals;

// Placing elements by layout groups: the geometry of rows and columns, what takes room, and the
// walk over nested, repeated and cyclic groups, with its bound on hostile designs.
class TestReferralPosterLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs these private slots in the order declared. A slot ending in _data is called
    // before the test of the same name and fills a table, and the test then runs once for each row
    // of it.
    void withoutGroupsElementsStayAsDesigned();
    void geometry_data();
    void geometry();
    void laterElementDefinitionWins();
    void randomDesignsResolveAsWrittenOut_data();
    void randomDesignsResolveAsWrittenOut();
    void hostileDesignsStopAtTheBudget_data();
    void hostileDesignsStopAtTheBudget();
    void budgetKeepsThePlacementsMadeBeforeIt();
};

namespace {

// Elements "a" to "f", 200 x 100 at (1, 2) and always shown (their fallbacks by index would
// give "d" the default offer's condition), and "offer" only shown with an offer.
Json elementsJson()
{
    // Order matters here, because fields left out of the JSON are filled in by the element's
    // index. New elements are best added at the end, so that the defaults of "wide", "hidden" and
    // "qr-code" stay as the expectations have them.
    Json elements = Json::array();
    for (const char *id : {"a", "b", "c", "d", "e", "f"}) {
        elements.push_back(Json{{"id", id},
                                {"type", "text"},
                                {"visibilityCondition", "always"},
                                {"x", 1},
                                {"y", 2},
                                {"width", 200},
                                {"height", 100}});
    }
    // Larger than the text elements at 300 x 120, so the rows with and without an offer differ by
    // its own height plus one gap: 120 + 20 = 140 in the column of geometry_data().
    elements.push_back(Json{{"id", "offer"},
                            {"type", "offer"},
                            {"visibilityCondition", "hasOffer"},
                            {"x", 3},
                            {"y", 4},
                            {"width", 300},
                            {"height", 120}});
    // At 700 x 400 it exceeds the 500 x 50 group of the overflow row on both axes, so that row
    // checks the main and the cross direction at once.
    elements.push_back(Json{{"id", "wide"}, {"x", 5}, {"y", 6}, {"width", 700}, {"height", 400}});
    // Has no x or y, so it sits at the default position for its index; geometry_data() expects
    // that position, 80 1341, to survive being named by a group.
    elements.push_back(Json{{"id", "hidden"}, {"visible", false}, {"width", 200}, {"height", 100}});
    // fromJson adds a QR element to a design that has none, as laterElementDefinitionWins() shows;
    // listing one keeps the element list as written here.
    elements.push_back(Json{{"id", "qr-code"}, {"type", "qr"}, {"x", 7}, {"y", 8}});
    return elements;
}

// Takes the text of a JSON array of groups. Building the design through fromJson means that the
// rows also cover the reading of "elementIds" and "children" and the defaults for keys they leave
// out.
ReferralPosterDesign designWithGroups(const QByteArray &groups)
{
    Json json = Json::object();
    json["width"] = 2000;
    json["height"] = 2000;
    json["elements"] = elementsJson();
    json["layoutGroups"] = testJson(groups);
    return ReferralPosterDesign::fromJson(json);
}

// Returns the position of the first element with the id, so it can't tell repeated ids apart;
// laterElementDefinitionWins() loops over the elements itself for that reason. An unknown id gives
// (-1, -1), which no expected position uses, so a misspelt id fails the comparison.
QPointF positionOf(const QList<ReferralPosterElement> &elements, const QString &id)
{
    for (const ReferralPosterElement &element : elements) {
        if (element.id == id)
            return {element.x, element.y};
    }
    return {-1, -1};
}

// "id x y" entries separated by ";".
QList<std::pair<QString, QPointF>> positions(const QString &text)
{
    // Each entry needs all three parts, as they are indexed without a check: "a 290 150" gives the
    // id "a" and the point (290, 150). Empty entries are skipped, so a trailing ";" does no harm.
    QList<std::pair<QString, QPointF>> result;
    for (const QString &entry : text.split(u';', Qt::SkipEmptyParts)) {
        const QStringList parts = entry.split(u' ', Qt::SkipEmptyParts);
        result.append({parts[0], QPointF(parts[1].toDouble(), parts[2].toDouble())});
    }
    return result;
}

// A chain of count groups, each with the element "c" and then children entries naming the next
// group (the last one's name elements instead, or the first group again when mutual, with a
// root that reaches the ring many times over).
Json chainJson(int groups, int children, bool mutual)
{
    Json json = Json::object();
    json["elements"] = elementsJson();
    json["layoutGroups"] = Json::array();
    for (int g = 0; g < groups; ++g) {
        // The leading "c" gives each group displayed content of its own. A nested group with
        // nothing to display takes no room and costs no visits, so without "c" a group whose other
        // children lead nowhere would drop out of the walk.
        Json group{{"id", "g" + std::to_string(g)},
                   {"direction", g % 2 == 0 ? "row" : "column"},
                   {"width", 4096},
                   {"height", 4096},
                   {"children", Json::array({Json{{"type", "element"}, {"id", "c"}}})}};
        // Only the last group differs: in a chain it ends the nesting with "b" and "a" in turn, in
        // a ring it names g0 again.
        const bool last = g == groups - 1;
        for (int c = 0; c < children; ++c) {
            if (last && !mutual)
                group["children"].push_back(Json{{"type", "element"}, {"id", c % 2 ? "a" : "b"}});
            else
                group["children"].push_back(
                    Json{{"type", "group"}, {"id", "g" + std::to_string(last ? 0 : g + 1)}});
        }
        json["layoutGroups"].push_back(group);
    }
    // In a ring every group is the child of another, so none of them is a root and nothing would
    // be walked. The extra root, itself named by no group, enters the ring once per child. It is
    // appended last and adds one to the number of groups: a ring of 11 makes 12.
    if (mutual) {
        Json root{{"id", "root"}, {"children", Json::array()}};
        for (int c = 0; c < children; ++c)
            root["children"].push_back(Json{{"type", "group"}, {"id", "g0"}});
        json["layoutGroups"].push_back(root);
    }
    return json;
}

// A design built in code, so that element and group ids may repeat and children may name
// anything: small pools of ids, sizes and flags drawn from a seeded generator.
ReferralPosterDesign randomDesign(QRandomGenerator &random)
{
    // Both helpers draw from the same generator, so the order of the calls below decides what a
    // seed means. Adding, removing or moving a draw changes the designs of all seeds.
    const auto pick = [&random](const QStringList &from) {
        return from[random.bounded(int(from.size()))];
    };
    // The upper bound is excluded: number(0, 500) gives whole numbers from 0 to 499.
    const auto number = [&random](int low, int high) {
        return double(random.bounded(low, high));
    };
    ReferralPosterDesign design;
    const int elements = random.bounded(1, 10);
    for (int i = 0; i < elements; ++i) {
        ReferralPosterElement element = ReferralPosterElement::fallback(i);
        // Seven ids for up to nine elements, so eight or more elements are certain to repeat one
        // and smaller designs often do.
        element.id = u"e%1"_s.arg(random.bounded(7));
        element.x = number(0, 500);
        element.y = number(0, 500);
        // One width in four ends in .5, which brings halves into the centring and into the
        // positions that follow.
        element.width = number(8, 400) + (random.bounded(4) == 0 ? 0.5 : 0);
        element.height = number(8, 300);
        element.visible = random.bounded(6) != 0;
        element.opacity = random.bounded(8) == 0 ? 0 : 1;
        // "always" is listed twice and so comes up half the time; the two offer conditions share
        // the rest, and which of them holds depends on the offer value drawn by the caller.
        element.visibilityCondition = pick({u"always"_s, u"always"_s, u"hasOffer"_s, u"noOffer"_s});
        design.elements.append(element);
    }
    const int groups = random.bounded(1, 7);
    for (int g = 0; g < groups; ++g) {
        ReferralPosterLayoutGroup group;
        // Up to six groups share five ids, so duplicate definitions occur among the groups as
        // well.
        group.id = u"g%1"_s.arg(random.bounded(5));
        group.direction = pick({u"row"_s, u"column"_s});
        group.x = number(0, 300);
        group.y = number(0, 300);
        group.width = number(24, 1200);
        group.height = number(24, 900);
        // Thirds mostly have no exact binary form, so rounding in the running sums becomes part of
        // the comparison with the reference.
        group.gap = number(0, 40) / 3;
        group.paddingX = number(0, 60);
        group.paddingY = number(0, 60);
        group.justifyContent = pick({u"start"_s, u"center"_s, u"end"_s, u"spaceBetween"_s});
        group.alignItems = pick({u"start"_s, u"center"_s, u"end"_s});
        const int children = random.bounded(0, 7);
        for (int c = 0; c < children; ++c) {
            const bool nested = random.bounded(3) == 0;
            // The child ids reach one past each pool: "g5" and "e7" are never defined, which
            // covers children that name nothing. Groups may also name themselves or each other,
            // which gives cycles.
            group.children.append(
                {nested ? u"group"_s : u"element"_s,
                 nested ? u"g%1"_s.arg(random.bounded(6)) : u"e%1"_s.arg(random.bounded(8))});
        }
        design.layoutGroups.append(group);
    }
    return design;
}

} // namespace

// With no groups the whole element list has to come back equal, not just the positions, both from
// the layout and from the shortcut on the design.
void TestReferralPosterLayout::withoutGroupsElementsStayAsDesigned()
{
    const ReferralPosterDesign design = designWithGroups("[]");
    ReferralPosterLayout layout(design, ReferralPosterCopy());
    QVERIFY(layout.resolvedElements() == design.elements);
    QCOMPARE(layout.childVisits(), 0);
    QVERIFY(design.resolvedElements(ReferralPosterCopy()) == design.elements);
}

void TestReferralPosterLayout::geometry_data()
{
    QTest::addColumn<QByteArray>("groups");
    QTest::addColumn<QString>("offerValue");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("visits");

    // The content box runs from 120 to 1080 across and from 60 to 340 down. Three items of 200 and
    // two gaps of 10 take 620 of the 960, which leaves 340 to share out. Centred vertically, an
    // item of height 100 starts at 60 + (280 - 100) / 2 = 150.
    const QByteArray row = R"("id": "r", "direction": "row", "x": 100, "y": 50, "width": 1000,)"
                           R"( "height": 300, "paddingX": 20, "paddingY": 10, "gap": 10,)"
                           R"( "alignItems": "center", "elementIds": ["a", "b", "c"])";
    // Half of the free 340 goes in front: 120 + 170 = 290, then steps of 200 + 10.
    QTest::newRow("row, centred") << "[{" + row + R"(, "justifyContent": "center"}])" << QString()
                                  << u"a 290 150;b 500 150;c 710 150"_s << 3;
    // The free 340 is split over the two gaps, so each step is 200 + 10 + 170 = 380 and the last
    // item ends exactly at 1080.
    QTest::newRow("row, space between") << "[{" + row + R"(, "justifyContent": "spaceBetween"}])"
                                        << QString() << u"a 120 150;b 500 150;c 880 150"_s << 3;
    QTest::newRow("row, at the end") << "[{" + row + R"(, "justifyContent": "end"}])" << QString()
                                     << u"a 460 150;b 670 150;c 880 150"_s << 3;
    // "alignItems" appears twice in this JSON, first in the shared text and then here. The row
    // relies on the parser keeping the later value: y is 60, the top of the content box, and not
    // 150.
    QTest::newRow("row, at the start") << "[{" + row + R"(, "alignItems": "start"}])" << QString()
                                       << u"a 120 60;b 330 60;c 540 60"_s << 3;
    QTest::newRow("row, aligned to the end")
        << "[{" + row + R"(, "alignItems": "end"}])" << QString()
        << u"a 120 240;b 330 240;c 540 240"_s << 3;
    // One item has no gaps to spread the free space over, so it stays at the start, 10 + 40 = 50,
    // and nothing is divided by zero. The y of 120 comes from the default centring: 20 + (300 -
    // 100) / 2.
    QTest::newRow("space between with one item")
        << QByteArray(R"([{"id": "g", "x": 10, "y": 20, "width": 900, "height": 300,)"
                      R"( "paddingX": 40, "justifyContent": "spaceBetween", "elementIds": ["a"]}])")
        << QString() << u"a 50 120"_s << 1;
    QTest::newRow("column aligned to the end")
        << QByteArray(
               R"([{"id": "g", "direction": "column", "x": 30, "y": 40, "width": 400,)"
               R"( "height": 600, "alignItems": "end", "gap": 5, "elementIds": ["a", "b"]}])")
        << QString() << u"a 230 40;b 230 145"_s << 2;
    // The hidden offer keeps its designed position, takes neither room nor a gap, and isn't
    // counted as a visit, hence 2 visits for three children.
    QTest::newRow("a hidden offer closes up")
        << QByteArray(R"([{"id": "g", "direction": "column", "x": 50, "y": 100, "width": 600,)"
                      R"( "height": 800, "gap": 20, "alignItems": "start",)"
                      R"( "elementIds": ["offer", "a", "b"]}])")
        << QString() << u"offer 3 4;a 50 100;b 50 220"_s << 2;
    QTest::newRow("the same with an offer")
        << QByteArray(R"([{"id": "g", "direction": "column", "x": 50, "y": 100, "width": 600,)"
                      R"( "height": 800, "gap": 20, "alignItems": "start",)"
                      R"( "elementIds": ["offer", "a", "b"]}])")
        << u"20%"_s << u"offer 50 100;a 50 240;b 50 360"_s << 3;
    QTest::newRow("hidden, missing and unknown children take no room")
        << QByteArray(R"([{"id": "g", "x": 0, "y": 0, "width": 1000, "height": 100,)"
                      R"( "alignItems": "start", "children": [{"id": "hidden"}, {"id": "nothing"},)"
                      R"( {"type": "group", "id": "nowhere"}, {"id": "a"}]}])")
        << QString() << u"hidden 80 1341;a 0 0"_s << 1;
    // The inner group's own 900, 900 is ignored in favour of its slot at (100, 210). Its declared
    // height of 150 counts, not the 100 of its content, so "b" lands at 210 + 150 + 10 = 370. The
    // group costs a visit like an element: three in outer and two in inner.
    QTest::newRow("nested groups, the nested one at its parent's place")
        << QByteArray(
               R"([{"id": "outer", "direction": "column", "x": 100, "y": 100,)"
               R"( "width": 1000, "height": 1000, "alignItems": "start", "gap": 10,)"
               R"( "children": [{"id": "a"}, {"type": "group", "id": "inner"}, {"id": "b"}]},)"
               R"( {"id": "inner", "x": 900, "y": 900, "width": 500, "height": 150,)"
               R"( "alignItems": "start", "paddingX": 5, "elementIds": ["c", "d"]}])")
        << QString() << u"a 100 100;c 105 210;d 305 210;b 100 370"_s << 5;
    QTest::newRow("a nested group without displayed content takes no room")
        << QByteArray(
               R"([{"id": "outer", "direction": "column", "x": 100, "y": 100,)"
               R"( "width": 1000, "height": 1000, "alignItems": "start",)"
               R"( "children": [{"type": "group", "id": "empty"}, {"id": "a"}]},)"
               R"( {"id": "empty", "width": 500, "height": 300,)"
               R"( "children": [{"id": "hidden"}, {"id": "offer"}, {"type": "group", "id": "none"}]}])")
        << QString() << u"a 100 100"_s << 1;
    // The items need 1120 of 500, so the free space is negative; it counts as zero, and the
    // centred row begins at the near edge instead of before it. The same holds for the height,
    // where y stays at 10.
    QTest::newRow("overflow runs past the far edge")
        << QByteArray(
               R"([{"id": "g", "x": 10, "y": 10, "width": 500, "height": 50,)"
               R"( "justifyContent": "center", "gap": 10, "elementIds": ["a", "wide", "b"]}])")
        << QString() << u"a 10 10;wide 220 10;b 930 10"_s << 3;
    QTest::newRow("space between overflowing adds only the gap")
        << QByteArray(R"([{"id": "g", "x": 0, "y": 0, "width": 300, "height": 100,)"
                      R"( "justifyContent": "spaceBetween", "gap": 7, "elementIds": ["a", "b"]}])")
        << QString() << u"a 0 0;b 207 0"_s << 2;
    // Each group is the other's child, so there is no root to start from: no visits, and both
    // elements keep their designed (1, 2).
    QTest::newRow("a cycle is no root and moves nothing")
        << QByteArray(
               R"([{"id": "A", "x": 500, "y": 500, "children": [{"type": "group", "id": "B"},)"
               R"( {"id": "a"}]}, {"id": "B", "x": 600, "y": 600,)"
               R"( "children": [{"type": "group", "id": "A"}, {"id": "b"}]}])")
        << QString() << u"a 1 2;b 1 2"_s << 0;
    QTest::newRow("a group naming itself places nothing")
        << QByteArray(R"([{"id": "A", "x": 500, "y": 500,)"
                      R"( "children": [{"type": "group", "id": "A"}, {"id": "a"}]}])")
        << QString() << u"a 1 2"_s << 0;
    // The second A, inside B, isn't entered, but it still costs a visit and takes its width: B
    // starts at 200, after "a", and "b" follows at 200 + 1000 = 1200. The five visits are A, "a",
    // B, the repeated A and "b".
    QTest::newRow("a root reaching a cycle stops at the repeat")
        << QByteArray(R"([{"id": "R", "x": 0, "y": 0, "width": 2000, "height": 2000,)"
                      R"( "alignItems": "start", "children": [{"type": "group", "id": "A"}]},)"
                      R"( {"id": "A", "width": 1000, "height": 500, "alignItems": "start",)"
                      R"( "children": [{"id": "a"}, {"type": "group", "id": "B"}]},)"
                      R"( {"id": "B", "width": 300, "height": 300, "alignItems": "start",)"
                      R"( "children": [{"type": "group", "id": "A"}, {"id": "b"}]}])")
        << QString() << u"a 0 0;b 1200 0"_s << 5;
    QTest::newRow("two roots place one element: the second decides")
        << QByteArray(
               R"([{"id": "one", "x": 100, "y": 100, "alignItems": "start", "elementIds": ["a"]},)"
               R"( {"id": "two", "x": 700, "y": 800, "alignItems": "start", "elementIds": ["a"]}])")
        << QString() << u"a 700 800"_s << 2;
    QTest::newRow("one element on two paths: the last placement wins")
        << QByteArray(
               R"([{"id": "R", "direction": "column", "x": 0, "y": 0, "width": 1000,)"
               R"( "height": 1000, "alignItems": "start", "children": [{"type": "group", "id": "S"},)"
               R"( {"type": "group", "id": "S"}]},)"
               R"( {"id": "S", "width": 300, "height": 200, "alignItems": "start", "elementIds": ["a"]}])")
        << QString() << u"a 0 200"_s << 4;
    // Both occurrences are roots and both resolve to the second definition, so "b" and "c" are
    // placed twice at the same spot, for 4 visits, and "a" from the first definition never moves.
    QTest::newRow("duplicate ids: the later definition, once per root occurrence")
        << QByteArray(
               R"([{"id": "dup", "x": 100, "y": 100, "alignItems": "start", "elementIds": ["a"]},)"
               R"( {"id": "dup", "x": 300, "y": 400, "direction": "column", "alignItems": "start",)"
               R"( "paddingY": 5, "elementIds": ["b", "c"]}])")
        << QString() << u"a 1 2;b 300 405;c 300 505"_s << 4;
}

void TestReferralPosterLayout::geometry()
{
    QFETCH(QByteArray, groups);
    QFETCH(QString, offerValue);
    QFETCH(QString, expected);
    QFETCH(int, visits);

    const ReferralPosterDesign design = designWithGroups(groups);
    ReferralPosterCopy copy;
    copy.offerValue = offerValue;
    ReferralPosterLayout layout(design, copy);
    const QList<ReferralPosterElement> resolved = layout.resolvedElements();

    QCOMPARE(resolved.size(), design.elements.size());
    for (qsizetype i = 0; i < resolved.size(); ++i) {
        QCOMPARE(resolved[i].id, design.elements[i].id);
        // Layout moves elements only.
        ReferralPosterElement unmoved = resolved[i];
        unmoved.x = design.elements[i].x;
        unmoved.y = design.elements[i].y;
        QVERIFY(unmoved == design.elements[i]);
    }
    // Only the ids listed in the row are checked, so a row can leave out elements that don't
    // matter to it.
    for (const auto &[id, position] : positions(expected))
        QCOMPARE(positionOf(resolved, id), position);
    // Elements no group places keep their designed positions.
    QCOMPARE(positionOf(resolved, u"f"_s), QPointF(1, 2));
    QCOMPARE(layout.childVisits(), visits);
    QVERIFY(!layout.stoppedAtBudget());
    QVERIFY(design.resolvedElements(copy) == resolved);
}

void TestReferralPosterLayout::laterElementDefinitionWins()
{
    // The restored QR element shares its id with a text element: both rows show the later one.
    ReferralPosterDesign design = ReferralPosterDesign::fromJson(
        testJson(R"({"elements": [{"id": "qr-code", "type": "text", "x": 5}],)"
                 R"( "layoutGroups": [{"id": "g", "x": 40, "y": 50, "width": 1000, "height": 1000,)"
                 R"( "alignItems": "start", "elementIds": ["qr-code"]}]})"));
    // The JSON lists one element; the second is the QR element that fromJson adds under the same
    // id.
    QCOMPARE(design.elements.size(), 2);
    const QList<ReferralPosterElement> resolved = design.resolvedElements(ReferralPosterCopy());
    QCOMPARE(resolved.size(), 2);
    for (const ReferralPosterElement &element : resolved) {
        QCOMPARE(element.type, u"qr"_s);
        QCOMPARE(QPointF(element.x, element.y), QPointF(40, 50));
    }
}

void TestReferralPosterLayout::randomDesignsResolveAsWrittenOut_data()
{
    QTest::addColumn<quint32>("firstSeed");
    // Five rows of 1000 seeds, 1 to 5000. The step must match the 1000 seeds that the test runs
    // per row, or seeds would be skipped or repeated.
    for (quint32 seed = 1; seed <= 4001; seed += 1000)
        QTest::addRow("seeds %u to %u", seed, seed + 999) << seed;
}

void TestReferralPosterLayout::randomDesignsResolveAsWrittenOut()
{
    QFETCH(quint32, firstSeed);
    int compared = 0;
    for (quint32 seed = firstSeed; seed < firstSeed + 1000; ++seed) {
        QRandomGenerator random(seed);
        const ReferralPosterDesign design = randomDesign(random);
        ReferralPosterCopy copy;
        // Drawn from the same generator after the design, so the seed alone reproduces a failing
        // case, offer included.
        copy.offerValue = random.bounded(2) == 0 ? QString() : u"20%"_s;
        ReferralPosterReferenceLayout reference(design, copy);
        // The reference gets the layout's own budget as its limit and returns no value when it
        // gives up; such designs are skipped, since there is no complete result to compare with.
        const std::optional<QList<ReferralPosterElement>> expected =
            reference.resolvedElements(ReferralPosterLayout::kMaxChildVisits);
        if (!expected)
            continue;
        ReferralPosterLayout layout(design, copy);
        const QList<ReferralPosterElement> resolved = layout.resolvedElements();
        QVERIFY2(resolved == *expected, qPrintable(u"seed %1"_s.arg(seed)));
        QCOMPARE(layout.childVisits(), reference.visits());
        QVERIFY(!layout.stoppedAtBudget());
        ++compared;
    }
    // Nearly every design is small enough to walk in full.
    QVERIFY(compared > 950);
}

void TestReferralPosterLayout::hostileDesignsStopAtTheBudget_data()
{
    QTest::addColumn<int>("groups");
    QTest::addColumn<int>("children");
    QTest::addColumn<bool>("mutual");

    QTest::newRow("a chain of 12 groups of 1000 children") << 12 << 1000 << false;
    QTest::newRow("a chain with more children than kept") << 12 << 5000 << false;
    QTest::newRow("a chain longer than the groups kept") << 40 << 1000 << false;
    // Three levels are already enough: a thousand groups, each holding a thousand groups of about
    // a thousand elements, would come to around 1000 x 1000 x 1000 visits.
    QTest::newRow("a short chain of 3 groups") << 3 << 1000 << false;
    QTest::newRow("groups listing each other") << 2 << 1000 << true;
    QTest::newRow("a ring of 11 groups") << 11 << 1000 << true;
}

void TestReferralPosterLayout::hostileDesignsStopAtTheBudget()
{
    QFETCH(int, groups);
    QFETCH(int, children);
    QFETCH(bool, mutual);

    const ReferralPosterDesign design =
        ReferralPosterDesign::fromJson(chainJson(groups, children, mutual));
    // The limits on groups and children are applied while reading the JSON, before any layout.
    // They don't bound the walk by themselves, because nesting multiplies the children.
    QVERIFY(design.layoutGroups.size() <= ReferralPosterDesign::kMaxLayoutGroups);
    for (const ReferralPosterLayoutGroup &group : design.layoutGroups)
        QVERIFY(group.children.size() <= ReferralPosterLayoutGroup::kMaxChildren);

    ReferralPosterLayout layout(design, ReferralPosterCopy());
    const QList<ReferralPosterElement> resolved = layout.resolvedElements();
    QCOMPARE(resolved.size(), design.elements.size());
    // The count has to equal the budget exactly: the walk neither overruns it by a child nor stops
    // early.
    QCOMPARE(layout.childVisits(), ReferralPosterLayout::kMaxChildVisits);
    QVERIFY(layout.stoppedAtBudget());
}

void TestReferralPosterLayout::budgetKeepsThePlacementsMadeBeforeIt()
{
    // Row g0 at (0, 0) holds column g1 a thousand times, 300 wide; g1 stacks "a" and "b" in
    // turn 999 times and then "c", 100 high each. Each entry of g1 costs 1 + 1000 visits, so
    // nine run in full (9009) and the tenth places 990 children (up to 9 x 300, 989 x 100).
    Json json = Json::object();
    json["elements"] = elementsJson();
    Json outer{{"id", "g0"}, {"width", 4096}, {"height", 4096}, {"alignItems", "start"}};
    Json inner{{"id", "g1"},
               {"direction", "column"},
               {"width", 300},
               {"height", 4096},
               {"alignItems", "start"}};
    // "c" comes only at the end of a column, so its position tells which column was last finished,
    // while "a" and "b" show how far the unfinished one got.
    for (int i = 0; i < 1000; ++i) {
        // "children" doesn't exist before the first push_back, which turns the missing value into
        // an array.
        outer["children"].push_back(Json{{"type", "group"}, {"id", "g1"}});
        inner["children"].push_back(Json{{"id", i == 999 ? "c" : i % 2 == 0 ? "a" : "b"}});
    }
    json["layoutGroups"] = Json::array({outer, inner});
    const ReferralPosterDesign design = ReferralPosterDesign::fromJson(json);

    ReferralPosterLayout layout(design, ReferralPosterCopy());
    const QList<ReferralPosterElement> resolved = layout.resolvedElements();
    QVERIFY(layout.stoppedAtBudget());
    QCOMPARE(layout.childVisits(), ReferralPosterLayout::kMaxChildVisits);
    // "c" is child 999 of the ninth column: x = 8 x 300 and y = 999 x 100. The tenth column stops
    // after child 989, so "c" isn't placed there. The last "a" is child 988 and the last "b" child
    // 989, which gives 98800 and 98900 at x = 2700.
    QCOMPARE(positionOf(resolved, u"c"_s), QPointF(8 * 300, 99900));
    QCOMPARE(positionOf(resolved, u"a"_s), QPointF(9 * 300, 98800));
    QCOMPARE(positionOf(resolved, u"b"_s), QPointF(9 * 300, 98900));
}

// Runs the tests without creating an application object, so the layout code exercised here must
// not need one. The .moc include below it is required because the Q_OBJECT class is defined in a
// source file.
QTEST_APPLESS_MAIN(TestReferralPosterLayout)
#include "tst_referral_poster_layout.moc"
