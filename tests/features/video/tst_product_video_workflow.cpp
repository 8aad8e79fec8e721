/*
 * Checks the text builders behind product videos: the base prompt, the director plan held as JSON,
 * the directed prompt that embeds this plan, and the prompts for the first and last keyframes.
 * Results are compared with whole strings or JSON literals, so a changed word or space in a
 * builder fails here. The plan links the later stages: it is made from a director input, then
 * handed to the directed prompt and the keyframe prompt. Qt Test calls a slot ending in _data
 * first, to fill the rows that its namesake then fetches one by one.
 */
#include "features/video/product_keyframe.h"
#include "features/video/product_video_workflow.h"

#include "support/json_compare.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace VideoStudio;

namespace {

// Sentences 6 to 8 of every base prompt.
const QString kClosing =
    u"Use an immediate visual hook, one clear product benefit, a credible use-context or tactile "
    "action beat, and a clean final packshot with copy space. Keep product, props, camera, "
    "lighting, and any human action moving smoothly and continuously. Do not freeze, abruptly "
    "loop, or hold a static final frame. Do not invent claims, certifications, prices, badges, "
    "logos, packaging text, or readable titles inside the generated picture."_s;

// Only the prompt varies, because the expected texts contain neither title nor description.
ProductVideoOption option(const QString &prompt)
{
    return ProductVideoOption{
        .title = u"T"_s, .description = u"D"_s, .prompt = prompt, .colors = {}};
}

// Returned by value, so a test can change its own copy. The blanks around the product name matter:
// planWithTexts() expects them gone from the plan.
ProductVideoDirectorInput lampInput()
{
    return ProductVideoDirectorInput{.productName = u" Aurora desk lamp "_s,
                                     .sellingPoints = u"Warm light"_s,
                                     .brandStyle = u"Calm minimal"_s,
                                     .direction = u"Night desk"_s,
                                     .motion = u"Slow push in"_s,
                                     .durationSeconds = 10,
                                     .modelFamily = u"kestrin-motion"_s};
}

} // namespace

// The director's texts and plan, against goldens written from the rules by hand.
class TestProductVideoWorkflow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void blankBasePrompt();
    void fullBasePrompt();
    void optionPrompts_data();
    void optionPrompts();
    void sceneKinds_data();
    void sceneKinds();
    void planKeysAndDefaults();
    void planWithTexts();
    void directedPromptEmbedsThePlan();
    void keyframePrompts_data();
    void keyframePrompts();
    void keyframeFromResult();
};

// Blank counts as missing: the product is called "uploaded product", and the sections for selling
// points and summary vanish together with their labels. The length is not set here, so the 5
// seconds are the input's default.
void TestProductVideoWorkflow::blankBasePrompt()
{
    ProductVideoPromptInput input;
    input.productName = u"   "_s;
    input.sellingPoints = u"\t"_s;
    input.brief.promptSummary = u"  "_s;
    QCOMPARE(buildProductVideoPrompt(input),
             u"Create a polished 5-second vertical commercial product promotion video using the "
             "uploaded product image as the authoritative visual reference. Keep the uploaded "
             "product recognizable: preserve its true shape, proportions, color, material, "
             "packaging, label placement, and visible brand identity. "_s +
                 kClosing);
}

// The sections follow in a set order. Selling point, style, direction and motion get a label and a
// full stop from the builder, while the summary and the three option texts are joined bare, with
// one space between them.
void TestProductVideoWorkflow::fullBasePrompt()
{
    ProductVideoPromptInput input;
    input.durationSeconds = 15;
    // productName is left unset, so the name falls back to the one in the brief.
    input.brief.promptProductName = u"Brief lamp"_s;
    input.brief.promptSummary = u" slim aluminium lamp "_s;
    input.sellingPoints = u" Warm light "_s;
    input.brandStyle = u"Calm"_s;
    input.creativeDirection = u"Night desk"_s;
    input.motionDirection = u"Slow push"_s;
    input.brief.colorPalettes = {option(u" graphite "_s), option(u"white"_s)};
    input.colorPaletteIndex = 1;
    input.brief.targetAudiences = {option(u"students"_s)};
    // Index -1 stands for the custom text, which is trimmed to "night owls" and replaces the
    // listed "students".
    input.targetAudienceIndex = -1;
    input.customTargetAudience = u" night owls "_s;
    input.brief.adConcepts = {option(u"calm companion"_s)};
    // The list holds one concept, so index 4 is out of range and the first entry is used.
    input.adConceptIndex = 4;
    QCOMPARE(buildProductVideoPrompt(input),
             u"Create a polished 15-second vertical commercial product promotion video using the "
             "uploaded product image as the authoritative visual reference. Keep Brief lamp "
             "recognizable: preserve its true shape, proportions, color, material, packaging, "
             "label placement, and visible brand identity. slim aluminium lamp Primary selling "
             "point: Warm light. Brand style: Calm. Creative direction: Night desk. Motion "
             "direction: Slow push. white night owls calm companion "_s +
                 kClosing);
}

// The rows show how an option index resolves. -1 asks for the custom text, an index inside the
// list picks that entry, and the other cases fall back to the first entry. The custom text is
// ignored unless the index is -1.
void TestProductVideoWorkflow::optionPrompts_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("custom");
    QTest::addColumn<QString>("prompt");
    QTest::newRow("custom, blank text") << 3 << -1 << u"  "_s << u"first"_s;
    QTest::newRow("custom text") << 3 << -1 << u" my own "_s << u"my own"_s;
    QTest::newRow("past the list") << 3 << 7 << u"ignored"_s << u"first"_s;
    QTest::newRow("in the list") << 3 << 2 << u"ignored"_s << u"third"_s;
    // Reading the first entry of an empty list is not allowed in Qt, so the fallback has to test
    // for emptiness first.
    QTest::newRow("empty list") << 0 << 0 << QString() << QString();
    QTest::newRow("empty list, custom") << 0 << -1 << u"mine"_s << u"mine"_s;
}

void TestProductVideoWorkflow::optionPrompts()
{
    QFETCH(int, count);
    QFETCH(int, index);
    QFETCH(QString, custom);
    QFETCH(QString, prompt);
    // The stored prompts have outer blanks and the expected ones do not, so the rows cover
    // trimming too: index 2 reads "third " and must return "third".
    const QList<ProductVideoOption> all{
        option(u" first "_s), option(u"second"_s), option(u"third "_s)};
    // first(count) takes a prefix of the three options, so count has to stay between 0 and 3 in
    // the rows.
    QCOMPARE(optionPrompt(all.first(count), index, custom), prompt);
}

void TestProductVideoWorkflow::sceneKinds_data()
{
    QTest::addColumn<QString>("productName");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("human");
    // Keywords match inside words: "Steam" contains "tea", which is enough for a drinkware scene.
    // Matching whole words would change this row.
    QTest::newRow("steam holds tea") << u"Steam mop"_s << u"drinkware_use"_s << true;
    // Two keywords compete here and the field one wins, so reordering the keyword groups would
    // change the result.
    QTest::newRow("field before lamp") << u"Fieldstone lamp"_s << u"origin_harvest"_s << true;
    QTest::newRow("a Chinese keyword") << u"玫瑰精华液"_s << u"skincare_use"_s << true;
    QTest::newRow("letter case") << u"Desk LAMP"_s << u"lighting_demo"_s << true;
    QTest::newRow("product only") << u"Sneaker, product_only"_s << u"studio"_s << false;
    QTest::newRow("packshot") << u"Sneaker packshot"_s << u"studio"_s << false;
    // The farm keyword decides the kind, yet the packshot word still switches people off, so the
    // two answers cannot be derived from each other.
    QTest::newRow("farm and packshot") << u"Farm honey packshot"_s << u"origin_harvest"_s << false;
    QTest::newRow("nothing known") << u"Sneaker"_s << u"commercial_use"_s << true;
}

void TestProductVideoWorkflow::sceneKinds()
{
    QFETCH(QString, productName);
    QFETCH(QString, kind);
    QFETCH(bool, human);
    const ProductVideoDirectorInput input{.productName = productName};
    const Json plan = buildProductVideoDirectorPlan(input);
    QCOMPARE(QString::fromStdString(plan["sceneIntent"]["kind"].get<std::string>()), kind);
    QCOMPARE(plan["humanParticipation"]["required"].get<bool>(), human);
    // In these rows studio is the one kind that needs no semantic evidence, so the expected flag
    // is derived from the kind and has no column.
    QCOMPARE(plan["sceneIntent"]["semanticRequired"].get<bool>(), kind != u"studio");
}

// An input without name and motion must still give a complete plan. The brief keeps the blank
// motion as an empty string, while the camera move and the motion beat get a default text, so a
// reader of the plan can tell a missing value from its substitute.
void TestProductVideoWorkflow::planKeysAndDefaults()
{
    const ProductVideoDirectorInput input{
        .motion = u"   "_s, .durationSeconds = 5, .modelFamily = u"m"_s};
    const Json plan = buildProductVideoDirectorPlan(input);
    QStringList keys;
    // The object is walked in its stored order, so the comparison pins the order of the keys as
    // well as their names. The directed prompt writes the plan out in that order.
    for (const auto &[key, value] : plan.items())
        keys.append(QString::fromStdString(key));
    QCOMPARE(keys,
             (QStringList{u"schemaVersion"_s,
                          u"planVersion"_s,
                          u"modelFamily"_s,
                          u"durationSeconds"_s,
                          u"brief"_s,
                          u"sceneIntent"_s,
                          u"professionalBrief"_s,
                          u"lightingDesign"_s,
                          u"commercialRhythm"_s,
                          u"humanParticipation"_s,
                          u"camera"_s,
                          u"productLocks"_s,
                          u"overlaySafety"_s,
                          u"negativeConstraints"_s,
                          u"acceptanceChecks"_s}));
    QCOMPARE_JSON(plan["brief"], Json::parse(R"({"product": "uploaded product",
        "sellingPoints": "", "brandStyle": "", "direction": "", "motion": ""})"));
    QCOMPARE_JSON(plan["commercialRhythm"]["motionBeatContract"],
                  Json("One continuous camera move plus a visible product-state change."));
    QCOMPARE_JSON(plan["camera"], Json::parse(R"({"move": "slow physically plausible push-orbit",
        "continuity": "Connect opening and final keyframes without abrupt reframing, jitter or loops."})"));
    QCOMPARE_JSON(plan["sceneIntent"], Json::parse(R"({"kind": "commercial_use",
        "summary": "Show a credible use-context action and resolve into a clean commercial packshot.",
        "semanticRequired": true,
        "requiredEvidence": ["recognizable product", "visible context action", "resolved final packshot"],
        "forbiddenElements": ["generic static beauty shot", "product deformation", "invented text"]})"));
    QCOMPARE_JSON(
        plan["overlaySafety"],
        Json::parse(
            R"({"rule": "Reserve clean top-area or final-card negative space for post-production copy.",
        "nativeText": false, "nativeAudio": false})"));
    QCOMPARE_JSON(plan["humanParticipation"]["guidance"],
                  Json("Show a realistic hand, partial person, utensil or use-context action that "
                       "visibly affects the product."));
}

// The brief holds the trimmed inputs, and two of them are used again: the selling points become
// the audience promise, and the motion replaces the default camera move.
void TestProductVideoWorkflow::planWithTexts()
{
    const Json plan = buildProductVideoDirectorPlan(lampInput());
    QCOMPARE_JSON(plan["brief"], Json::parse(R"({"product": "Aurora desk lamp",
        "sellingPoints": "Warm light", "brandStyle": "Calm minimal", "direction": "Night desk",
        "motion": "Slow push in"})"));
    QCOMPARE_JSON(plan["durationSeconds"], Json(10));
    QCOMPARE_JSON(plan["professionalBrief"]["audiencePromise"], Json("Warm light"));
    QCOMPARE_JSON(plan["camera"]["move"], Json("Slow push in"));
    QCOMPARE_JSON(plan["sceneIntent"]["kind"], Json("lighting_demo"));
    // A second build from an equal input must match, so the plan cannot contain a time, a random
    // value or a running number.
    QCOMPARE_JSON(buildProductVideoDirectorPlan(lampInput()), plan);
}

void TestProductVideoWorkflow::directedPromptEmbedsThePlan()
{
    ProductVideoDirectorInput input = lampInput();
    // Quotes, line break and backslash need JSON escapes, while the Chinese characters have to
    // appear unescaped in the prompt.
    input.productName = u"极光 \"Lamp\"\nPro \\ 2"_s;
    const Json plan = buildProductVideoDirectorPlan(input);
    const QString prompt = buildDirectedProductVideoPrompt(u"Base prompt."_s, plan);
    QCOMPARE(prompt, buildDirectedProductVideoPrompt(u"Base prompt."_s, plan));
    const QString head = u"Base prompt.\nVideo director harness for all video models:\n"
                         "creative_director_plan:\n{\n  \"schemaVersion\": 1,\n"
                         "  \"planVersion\": \"product-video-director-v1\",\n"
                         "  \"modelFamily\": \"kestrin-motion\",\n  \"durationSeconds\": 10,\n"
                         "  \"brief\": {\n    \"product\": \"极光 \\\"Lamp\\\"\\nPro \\\\ 2\",\n"_s;
    QVERIFY2(prompt.startsWith(head), qPrintable(prompt.left(400)));
    // The tail starts inside the plan: its last key, acceptanceChecks, holds an array, so the JSON
    // ends with an indented bracket and then the outer brace.
    const QString tail =
        u"\n  ]\n}\nFollow the scene semantic contract and professional brief above. Use one "
        "continuous physically plausible camera move.\nTimeline: 0-20% establish the hook; "
        "20-70% perform the product/use action; 70-100% settle into the final state while "
        "keeping subtle motion alive.\nDo not generate soundtrack, music, speech, captions, "
        "prices, badges or new logos. Advertising copy and audio are added in post-production."_s;
    QVERIFY(prompt.endsWith(tail));
    // The outer braces stand alone at the start of a line, since nested ones are indented and the
    // line break in the product name is escaped. Adding 1 skips the line break before the opening
    // brace, and adding 2 puts close just past the closing one, so mid() takes exactly the object.
    const qsizetype open = prompt.indexOf(u"\n{\n"_s) + 1;
    const qsizetype close = prompt.indexOf(u"\n}\n"_s) + 2;
    const Json embedded = Json::parse(prompt.mid(open, close - open).toStdString());
    QCOMPARE_JSON(embedded, plan);
    QVERIFY(prompt.contains(u"  \"productLocks\": [\n    \"shape\",\n"_s));
}

// The expected prompts are joined from shared blocks in the order role, retry, scene, motion,
// closing. Each block but the last brings its own line break, so an omitted one leaves no empty
// line.
void TestProductVideoWorkflow::keyframePrompts_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("retry");
    QTest::addColumn<bool>("blankMotion");
    QTest::addColumn<QString>("prompt");
    const QString identity =
        u"Use the supplied image only as the authoritative product identity reference. Preserve "
        "shape, proportions, color, material, packaging, label placement and visible brand "
        "identity.\n"_s;
    const QString scene =
        u"Scene contract: Show a clear light-state change and its effect on the environment.\n"
        "Required evidence: readable fixture / visible illumination change / environmental light "
        "response.\nForbidden evidence: unmotivated glow / changed fixture geometry.\n"
        "Creative direction: Night desk.\nBrand style: Calm minimal.\nSelling intent: Warm "
        "light.\n"_s;
    const QString closing =
        u"Leave clean negative space for later subtitles and CTA overlays.\nDo not generate "
        "readable text, captions, prices, phone numbers, websites, watermarks, badges, seals or "
        "new logos."_s;
    const QString opening =
        u"Create one polished commercial first frame for a product-to-video workflow.\n"_s +
        identity +
        u"Render the opening state: establish the selected campaign world with room for a "
        "clearly different later endpoint.\n"_s;
    const QString ending =
        u"Create one polished commercial final frame for a product-to-video workflow.\n"_s +
        identity +
        u"Render the resolved endpoint: change at least four visible variables such as camera "
        "angle, crop, product scale, placement, focal point, props, lighting direction or scene "
        "state.\n"_s;
    const QString motion = u"Motion boundary intent: Slow push in.\n"_s;
    QTest::newRow("first, retry ignored")
        << u"first"_s << 2 << false << opening + scene + motion + closing;
    // An unknown role is treated as the first frame instead of being refused.
    QTest::newRow("another role is the first frame")
        << u"middle"_s << 0 << true << opening + scene + closing;
    QTest::newRow("last, retry 0") << u"last"_s << 0 << false << ending + scene + motion + closing;
    // The retry number is written into the text, and its block goes between the endpoint and the
    // scene contract.
    QTest::newRow("last, retry 2")
        << u"last"_s << 2 << true
        << ending +
               u"Similarity retry 2: the prior endpoint was too close to the opening frame. "
               "Build a stronger endpoint composition from the original product identity "
               "instead of copying the previous framing.\n"_s +
               scene + closing;
}

void TestProductVideoWorkflow::keyframePrompts()
{
    QFETCH(QString, role);
    QFETCH(int, retry);
    QFETCH(bool, blankMotion);
    QFETCH(QString, prompt);
    ProductVideoDirectorInput input = lampInput();
    // The motion is blanked before the plan is built, so plan and input agree. The plan then
    // carries the default camera move, but the expected prompt has no motion line, so that default
    // must not leak into it.
    if (blankMotion)
        input.motion = u"  "_s;
    const Json plan = buildProductVideoDirectorPlan(input);
    QCOMPARE(buildProductKeyframePrompt(plan, input, role, retry), prompt);
}

// A result without a storage key gives a frame with an empty key. QString compares null and empty
// as equal, so this check does not tell the two apart.
void TestProductVideoWorkflow::keyframeFromResult()
{
    const ProductKeyframe frame = ProductKeyframe::fromResult(
        VideoGenerationResult{.url = u"u"_s, .downloadUrl = {}, .storageKey = std::nullopt},
        u"last"_s);
    QCOMPARE(frame, (ProductKeyframe{.storageKey = QString(), .url = u"u"_s, .role = u"last"_s}));
}

// Strings and JSON need no GUI application. The .moc include that follows is required because a
// Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestProductVideoWorkflow)
#include "tst_product_video_workflow.moc"
