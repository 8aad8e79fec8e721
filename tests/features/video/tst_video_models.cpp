/*
 * Feeds small JSON texts to the video catalogue's records and compares what they derive from them.
 * Most checks come as a pair, a data function with one row for each rule and a test that parses
 * the row, asks the record and compares the result as compact JSON text. The rules build on each
 * other: the promo version of a duration decides which parameter values are offered, which in turn
 * set the start values, and the choice of the primary image input decides how image slots are
 * filled. The last tests cover the lenient readers in VideoJson, which turn unusable input into a
 * fallback or nothing.
 */
#include "features/video/video_json.h"
#include "features/video/video_model_catalog.h"
#include "features/video/video_model_info.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace VideoStudio;

namespace {

// Json::parse throws on malformed text, so a typing error in a row fails the test instead of
// passing as an empty value.
Json parsed(const QByteArray &text)
{
    return Json::parse(text.toStdString());
}

// A model whose first frame is its only media input, with the given parameters.
QByteArray modelWith(const QByteArray &parameters, const QByteArray &extra = {})
{
    // The extra text is placed right behind the parameters, inside the model object. It must
    // therefore bring its own leading comma, as in the rows that add an image capability.
    return R"({"id": "m", "studio_schema": {"mediaParams": [{"name": "first_frame",
        "media": "image", "required": true}]}, "parameters": )" +
           parameters + extra + "}";
}

// Comparing text is stricter than comparing values: 10 and 10.0 differ here, as do 5 and "5", and
// the order of keys counts too.
QByteArray dumped(const Json &json)
{
    return QByteArray::fromStdString(json.dump());
}

// Wraps the list into one JSON array, so an enumeration can be compared with a single text such as
// [5,10,15].
QByteArray dumped(const QList<Json> &list)
{
    return dumped(Json(std::vector<Json>(list.cbegin(), list.cend())));
}

} // namespace

// The video catalogue's records, the rules that pick the promo models and their inputs, and
// the area's lenient readers.
class TestVideoModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void promoFilter_data();
    void promoFilter();
    void promoDuration_data();
    void promoDuration();
    void primaryInput_data();
    void primaryInput();
    void endInput_data();
    void endInput();
    void visibleParameters();
    void startValues_data();
    void startValues();
    void imageSlots_data();
    void imageSlots();
    void nativeAudio_data();
    void nativeAudio();
    void labels();
    void catalogue();
    void frameModel_data();
    void frameModel();
    void numbers_data();
    void numbers();
    void hexColors_data();
    void hexColors();
    void otherReaders();
};

// A model is offered for promos when its first duration parameter lists 5, 10 and 15 and an image
// input exists, unless it refuses images, is an advanced conditional model or requires a video.
// Each row varies one of these conditions.
void TestVideoModels::promoFilter_data()
{
    QTest::addColumn<QByteArray>("model");
    QTest::addColumn<bool>("offered");
    const QByteArray duration = R"([{"name": "duration", "enum": ["5", 10, 15.0]}])";
    QTest::newRow("a text and numbers") << modelWith(duration) << true;
    // All three lengths are needed. Two of them are not enough, while further values beside them
    // do no harm.
    QTest::newRow("5 and 10 only")
        << modelWith(R"([{"name": "duration", "enum": [5, 10]}])") << false;
    QTest::newRow("more values") << modelWith(
                                        R"([{"name": "duration", "enum": [4, 5, 6, 10, 15]}])")
                                 << true;
    // Fractions are cut off before the comparison: 5.9 counts as 5 and "10.2" as 10, so together
    // with 15 the set is complete.
    QTest::newRow("fractions dropped")
        << modelWith(R"([{"name": "duration", "enum": [5.9, "10.2", 15]}])") << true;
    // A default alone says nothing about the other lengths, so a duration without an enumeration
    // does not qualify.
    QTest::newRow("no enumeration")
        << modelWith(R"([{"name": "duration", "default": 5}])") << false;
    QTest::newRow("no duration") << modelWith(R"([{"name": "seconds", "enum": [5, 10, 15]}])")
                                 << false;
    // The second duration would qualify, but the search stops at the first one with that name,
    // which offers only 4.
    QTest::newRow("the first duration counts")
        << modelWith(R"([{"name": "duration", "enum": [4]}, {"name": "duration",
            "enum": [5, 10, 15]}])")
        << false;
    QTest::newRow("advanced conditional model")
        << QByteArray(R"({"id": "m", "studio_schema": {"advancedConditionalModel": true,
            "mediaParams": [{"name": "image", "media": "image"}]},
            "parameters": [{"name": "duration", "enum": [5, 10, 15]}]})")
        << false;
    // Only an explicit false refuses images. An empty capability or a null acceptsImages leaves
    // the decision to the media inputs.
    QTest::newRow("empty image capability")
        << modelWith(duration, R"(, "studio_video_image_capability": {})") << true;
    QTest::newRow("null acceptsImages")
        << modelWith(duration, R"(, "studio_video_image_capability": {"acceptsImages": null})")
        << true;
    QTest::newRow("images refused")
        << modelWith(duration, R"(, "studio_video_image_capability": {"acceptsImages": false})")
        << false;
    // A promo has only images to hand over, so a required video input could not be filled. The
    // next row shows that the same input does no harm when it is optional.
    QTest::newRow("a required video input")
        << QByteArray(R"({"id": "m", "studio_schema": {"mediaParams": [{"name": "image",
            "media": "image", "required": true}, {"name": "clip", "media": "video",
            "required": true}]}, "parameters": [{"name": "duration", "enum": [5, 10, 15]}]})")
        << false;
    QTest::newRow("an optional video input")
        << QByteArray(R"({"id": "m", "studio_schema": {"mediaParams": [{"name": "image",
            "media": "image"}, {"name": "clip", "media": "video"}]},
            "parameters": [{"name": "duration", "enum": [5, 10, 15]}]})")
        << true;
    QTest::newRow("no image input")
        << QByteArray(R"({"id": "m", "parameters": [{"name": "duration", "enum": [5, 10, 15]}]})")
        << false;
}

void TestVideoModels::promoFilter()
{
    QFETCH(QByteArray, model);
    QFETCH(bool, offered);
    QCOMPARE(VideoModelInfo::fromJson(parsed(model)).supportsProductPromo(), offered);
}

// The promo version of a duration keeps only 5, 10 and 15 as integers, in the order of the schema,
// and makes sure that the default is one of them.
void TestVideoModels::promoDuration_data()
{
    QTest::addColumn<QByteArray>("parameter");
    QTest::addColumn<QByteArray>("enumeration");
    QTest::addColumn<QByteArray>("defaultValue");
    QTest::newRow("texts and reals become integers")
        << QByteArray(R"({"name": "duration", "enum": ["5", 10, 15.0]})") << QByteArray("[5,10,15]")
        << QByteArray("5");
    // The values 4 and 6 fall away and 15 stays in front, because the list is filtered and not
    // sorted. The default 10 is still offered and remains.
    QTest::newRow("others left out, order kept")
        << QByteArray(R"({"name": "duration", "enum": [15, 4, 5, 6, 10], "default": 10})")
        << QByteArray("[15,5,10]") << QByteArray("10");
    // A default of 8 is not among the values kept, so the first of them, 5, takes its place. The
    // first row gets its default the same way, having named none.
    QTest::newRow("a default not offered")
        << QByteArray(R"({"name": "duration", "enum": [5, 10, 15], "default": 8})")
        << QByteArray("[5,10,15]") << QByteArray("5");
    QTest::newRow("a default as text")
        << QByteArray(R"({"name": "duration", "enum": [5, 10, 15], "default": "10"})")
        << QByteArray("[5,10,15]") << QByteArray("10");
    // With no promo length among the values, filtering would leave an empty list. The parameter is
    // returned as it was, so "8" also stays a text.
    QTest::newRow("none offered: unchanged")
        << QByteArray(R"({"name": "duration", "enum": ["4s", 8], "default": "8"})")
        << QByteArray(R"(["4s",8])") << QByteArray(R"("8")");
    // Only a parameter named duration is rewritten. Here "5" stays a text, 10.0 stays a real and
    // the default stays 8.
    QTest::newRow("another name: unchanged")
        << QByteArray(R"({"name": "length", "enum": ["5", 10.0], "default": 8})")
        << QByteArray(R"(["5",10.0])") << QByteArray("8");
}

void TestVideoModels::promoDuration()
{
    QFETCH(QByteArray, parameter);
    QFETCH(QByteArray, enumeration);
    QFETCH(QByteArray, defaultValue);
    const VideoParameter promo = VideoParameter::fromJson(parsed(parameter)).productPromoVersion();
    QCOMPARE(dumped(promo.enumValues), enumeration);
    // Each row expects a default, and the check comes first because the next line dereferences it.
    QVERIFY(promo.defaultValue);
    QCOMPARE(dumped(*promo.defaultValue), defaultValue);
}

// Covers how one image input is picked as the main one: required inputs come before optional ones,
// then a fixed list of names decides, and names outside the list follow in schema order.
void TestVideoModels::primaryInput_data()
{
    QTest::addColumn<QByteArray>("inputs");
    QTest::addColumn<QString>("primary");
    QTest::newRow("required first")
        << QByteArray(R"([{"name": "image", "media": "image"}, {"name": "first_frame",
            "media": "image"}, {"name": "reference_images", "media": "image", "required": true}])")
        << u"reference_images"_s;
    // The same three inputs as in the row above, now all optional. The name list alone decides,
    // and first_frame wins although image stands before it in the schema.
    QTest::newRow("all optional: by the list")
        << QByteArray(R"([{"name": "image", "media": "image"}, {"name": "first_frame",
            "media": "image"}, {"name": "reference_images", "media": "image"}])")
        << u"first_frame"_s;
    QTest::newRow("the last listed name before unlisted ones")
        << QByteArray(R"([{"name": "zeta", "media": "image"}, {"name": "__studio_reference_images",
            "media": "image"}])")
        << u"__studio_reference_images"_s;
    QTest::newRow("unlisted names keep schema order")
        << QByteArray(
               R"([{"name": "zeta", "media": "image"}, {"name": "alpha", "media": "image"}])")
        << u"zeta"_s;
    // A well-known name does not help an input of another medium: first_frame takes a video here,
    // so the unlisted still is chosen.
    QTest::newRow("only images count")
        << QByteArray(R"([{"name": "first_frame", "media": "video"}, {"name": "still",
            "media": "image"}])")
        << u"still"_s;
    QTest::newRow("none") << QByteArray(R"([{"name": "first_frame", "media": "audio"}])")
                          << QString();
    // Being required would put the nameless input first, and the second one has a listed name.
    // Both are incomplete and must be gone before the choice is made.
    QTest::newRow("nameless and media-less inputs dropped")
        << QByteArray(R"([{"name": "", "media": "image", "required": true}, {"name": "image"},
            {"name": "start_frame", "media": "image"}])")
        << u"start_frame"_s;
}

void TestVideoModels::primaryInput()
{
    QFETCH(QByteArray, inputs);
    QFETCH(QString, primary);
    const VideoModelInfo model =
        VideoModelInfo::fromJson(parsed(R"({"studio_schema": {"mediaParams": )" + inputs + "}}"));
    const std::optional<StudioMediaParameter> found = model.primaryImageParameter();
    // No input found is written as an empty text, since inputs with an empty name are dropped and
    // cannot be mistaken for it.
    QCOMPARE(found ? found->name : QString(), primary);
}

// The end input is recognised by its name and must be an image. Unlike the primary input there is
// no fallback to other names, so end_frame is not taken even when it is the only one.
void TestVideoModels::endInput_data()
{
    QTest::addColumn<QByteArray>("inputs");
    QTest::addColumn<QString>("end");
    QTest::newRow("last_frame") << QByteArray(R"([{"name": "image", "media": "image"},
        {"name": "last_frame", "media": "image"}])")
                                << u"last_frame"_s;
    QTest::newRow("the first of the names")
        << QByteArray(R"([{"name": "last_frame_image", "media": "image"}, {"name": "last_frame_url",
            "media": "image"}])")
        << u"last_frame_image"_s;
    QTest::newRow("not an image") << QByteArray(R"([{"name": "last_frame", "media": "video"}])")
                                  << QString();
    QTest::newRow("another name") << QByteArray(R"([{"name": "end_frame", "media": "image"}])")
                                  << QString();
}

void TestVideoModels::endInput()
{
    QFETCH(QByteArray, inputs);
    QFETCH(QString, end);
    const VideoModelInfo model =
        VideoModelInfo::fromJson(parsed(R"({"studio_schema": {"mediaParams": )" + inputs + "}}"));
    const std::optional<StudioMediaParameter> found = model.endImageParameter();
    QCOMPARE(found ? found->name : QString(), end);
    // The flag must agree with the lookup in every row: a model supports an end frame exactly when
    // an end input is found.
    QCOMPARE(model.supportsEndFrame(), !end.isEmpty());
}

void TestVideoModels::visibleParameters()
{
    const VideoModelInfo model = VideoModelInfo::fromJson(parsed(R"({"id": "m",
        "studio_schema": {"mediaParams": [{"name": "first_frame", "media": "image"}]},
        "parameters": [{"name": "prompt"}, {"name": "first_frame", "type": "string"},
            {"name": "tags", "type": "array"}, {"name": ""}, {"type": "string"},
            {"name": "duration", "type": "integer", "enum": [4, 5, 10, 15], "default": 4},
            {"name": "seed", "type": "integer", "label": ""}]})"));
    // Of seven entries, the one with an empty name and the one without a name are dropped on
    // reading. Prompt, first_frame and tags are still among the five left.
    QCOMPARE(model.parameters.size(), 5);
    const QList<VideoParameter> visible = model.visibleParameters();
    // Prompt, the media input first_frame and the array tags are then left out of the visible
    // list, so only duration and seed remain.
    QCOMPARE(visible.size(), 2);
    QCOMPARE(visible[0].name, u"duration"_s);
    // Visible parameters are already in their promo version. The 4 disappears from the list, and
    // since it was the default too, 5 replaces it.
    QCOMPARE(dumped(visible[0].enumValues), QByteArray("[5,10,15]"));
    QCOMPARE(dumped(*visible[0].defaultValue), QByteArray("5"));
    QCOMPARE(visible[1].name, u"seed"_s);
    // An empty label counts as no label, just like a missing one.
    QVERIFY(!visible[1].label);
    QVERIFY(!visible[1].defaultValue);
}

// A start value is looked up in steps: a vertical format for aspect parameters, then the default,
// then the first listed value. A parameter that offers none of these gets no entry.
void TestVideoModels::startValues_data()
{
    QTest::addColumn<QByteArray>("parameters");
    QTest::addColumn<QByteArray>("values");
    // For an aspect parameter the vertical value goes before the schema's own default, since 16:9
    // would otherwise win here.
    QTest::newRow("9:16 among others")
        << QByteArray(R"([{"name": "aspect_ratio", "enum": ["16:9", "1:1", "9:16"],
            "default": "16:9"}])")
        << QByteArray(R"({"aspect_ratio":"9:16"})");
    // The word is matched without regard to case, but the value is returned in the spelling of the
    // schema, which is what the model accepts.
    QTest::newRow("the word in capitals, as held")
        << QByteArray(R"([{"name": "aspect", "enum": ["HORIZONTAL", "VERTICAL"]}])")
        << QByteArray(R"({"aspect":"VERTICAL"})");
    // All three values are vertical ones. The order of the candidates decides and not that of the
    // schema, so 1080x1920 is taken although it comes last.
    QTest::newRow("candidates in order")
        << QByteArray(R"([{"name": "ratio", "enum": ["vertical", "720X1280", "1080x1920"]}])")
        << QByteArray(R"({"ratio":"1080x1920"})");
    QTest::newRow("no vertical value: the default")
        << QByteArray(R"([{"name": "aspectRatio", "enum": ["4:3"], "default": "1:1"}])")
        << QByteArray(R"({"aspectRatio":"1:1"})");
    QTest::newRow("no default: the first value")
        << QByteArray(R"([{"name": "aspect_ratio", "enum": ["4:3"]}])")
        << QByteArray(R"({"aspect_ratio":"4:3"})");
    QTest::newRow("only aspect names look for vertical")
        << QByteArray(R"([{"name": "format", "enum": ["16:9", "9:16"], "default": "16:9"}])")
        << QByteArray(R"({"format":"16:9"})");
    // Seed has neither a default nor values and is left out. Steps has a default of 0, which is a
    // real value and must not be treated as missing.
    QTest::newRow("nothing to start with")
        << QByteArray(R"([{"name": "seed", "type": "integer"}, {"name": "steps", "default": 0}])")
        << QByteArray(R"({"steps":0})");
    // The fps value stays the number 24. The duration goes through its promo version first, so
    // ["10","5"] becomes [10,5], and without a default its first value, the integer 10, is used.
    QTest::newRow("a numeric enumeration stays numbers")
        << QByteArray(R"([{"name": "fps", "enum": [24, 30]}, {"name": "duration",
            "enum": ["10", "5"]}])")
        << QByteArray(R"({"fps":24,"duration":10})");
}

void TestVideoModels::startValues()
{
    QFETCH(QByteArray, parameters);
    QFETCH(QByteArray, values);
    const VideoModelInfo model = VideoModelInfo::fromJson(parsed(modelWith(parameters)));
    QCOMPARE(dumped(model.defaultParameterValues()), values);
}

// The rows show which inputs receive the primary key A and which the end key. An input of kind
// array gets its keys as a list, any other a plain text.
void TestVideoModels::imageSlots_data()
{
    QTest::addColumn<QByteArray>("inputs");
    QTest::addColumn<QString>("endKey");
    QTest::addColumn<QByteArray>("slots");
    const QByteArray arrayWithEnd = R"([{"name": "image", "kind": "array", "media": "image"},
        {"name": "last_frame", "media": "image"}])";
    // The end key equals the primary key, so the list holds A once and not twice.
    QTest::newRow("list, same end key")
        << QByteArray(R"([{"name": "image", "kind": "array", "media": "image"}])") << u"A"_s
        << QByteArray(R"({"image":["A"]})");
    // The duplicate is dropped only inside the list. The separate end input still receives A.
    QTest::newRow("list and end input, same end key")
        << arrayWithEnd << u"A"_s << QByteArray(R"({"image":["A"],"last_frame":"A"})");
    // A different end key goes to both places: behind A in the list, and into the end input.
    QTest::newRow("list, another end key")
        << arrayWithEnd << u"B"_s << QByteArray(R"({"image":["A","B"],"last_frame":"B"})");
    QTest::newRow("list, no end key")
        << arrayWithEnd << QString() << QByteArray(R"({"image":["A"]})");
    const QByteArray single = R"([{"name": "first_frame", "media": "image", "required": true},
        {"name": "last_frame", "media": "image"}])";
    QTest::newRow("optional end input, no end key")
        << single << QString() << QByteArray(R"({"first_frame":"A"})");
    QTest::newRow("optional end input, end key")
        << single << u"B"_s << QByteArray(R"({"first_frame":"A","last_frame":"B"})");
    const QByteArray requiredEnd = R"([{"name": "first_frame", "media": "image", "required": true},
        {"name": "last_frame", "media": "image", "required": true}])";
    // A required input may not stay empty, so without an end key the primary key fills it. The
    // optional one above is simply left out.
    QTest::newRow("required end input, no end key")
        << requiredEnd << QString() << QByteArray(R"({"first_frame":"A","last_frame":"A"})");
    QTest::newRow("required end input, end key")
        << requiredEnd << u"B"_s << QByteArray(R"({"first_frame":"A","last_frame":"B"})");
    // Style is required and takes A, as a list because of its kind. Mask is an optional image that
    // is neither primary nor end, so it gets nothing. The end input is an array too and receives B
    // as a list.
    QTest::newRow("other required images take the primary key, lists as lists")
        << QByteArray(R"([{"name": "first_frame", "media": "image", "required": true},
            {"name": "style", "kind": "array", "media": "image", "required": true},
            {"name": "mask", "media": "image"}, {"name": "last_frame_url", "kind": "array",
            "media": "image"}])")
        << u"B"_s << QByteArray(R"({"first_frame":"A","style":["A"],"last_frame_url":["B"]})");
    // With no end input, and a primary one that takes a single key, the end key has nowhere to go
    // and is left out.
    QTest::newRow("no end input") << QByteArray(R"([{"name": "image", "media": "image"}])")
                                  << u"B"_s << QByteArray(R"({"image":"A"})");
    // One input serves as primary and end input at once. The primary key must win, as B would
    // otherwise overwrite A.
    QTest::newRow("the end input is the primary one")
        << QByteArray(R"([{"name": "last_frame", "media": "image", "required": true}])") << u"B"_s
        << QByteArray(R"({"last_frame":"A"})");
}

void TestVideoModels::imageSlots()
{
    QFETCH(QByteArray, inputs);
    QFETCH(QString, endKey);
    QFETCH(QByteArray, slots);
    const VideoModelInfo model =
        VideoModelInfo::fromJson(parsed(R"({"studio_schema": {"mediaParams": )" + inputs + "}}"));
    // In the rows a null text stands for no end key, which has to reach the method as nullopt and
    // not as an empty key.
    const std::optional<QString> end = endKey.isNull() ? std::nullopt : std::optional(endKey);
    QCOMPARE(dumped(model.imageSlots(u"A"_s, end)), slots);
}

// Sound is recognised in two ways: a parameter generate_audio, which must be of type boolean, or a
// model from the one router that declares native audio or has a known id.
void TestVideoModels::nativeAudio_data()
{
    QTest::addColumn<QByteArray>("model");
    QTest::addColumn<bool>("audio");
    QTest::newRow("a boolean generate_audio")
        << QByteArray(
               R"({"id": "m", "parameters": [{"name": "generate_audio", "type": "boolean"}]})")
        << true;
    QTest::newRow("generate_audio of another type")
        << QByteArray(
               R"({"id": "m", "parameters": [{"name": "generate_audio", "type": "string"}]})")
        << false;
    QTest::newRow("the router with native audio")
        << QByteArray(R"({"id": "m", "provider": "OpenRouter",
            "studio_audio_capabilities": {"nativeAudioVideo": true}})")
        << true;
    // The id has a suffix behind seedance-2.0 and still counts, without any capability being
    // declared.
    QTest::newRow("the router's audio models by id")
        << QByteArray(R"({"id": "seedance-2.0-fast", "provider": "OpenRouter"})") << true;
    // Neither the id nor the declared capability counts for another provider, so both are given
    // here and the answer is still false.
    QTest::newRow("those ids elsewhere")
        << QByteArray(R"({"id": "seedance-2.0", "provider": "Other",
            "studio_audio_capabilities": {"nativeAudioVideo": true}})")
        << false;
    // The capabilities are a text instead of an object. That reads as no capability and must not
    // throw.
    QTest::newRow("the router without audio") << QByteArray(R"({"id": "m", "provider": "OpenRouter",
            "studio_audio_capabilities": "yes"})")
                                              << false;
}

void TestVideoModels::nativeAudio()
{
    QFETCH(QByteArray, model);
    QFETCH(bool, audio);
    QCOMPARE(VideoModelInfo::fromJson(parsed(model)).supportsNativeAudio, audio);
}

// An empty or null label falls back to the id.
void TestVideoModels::labels()
{
    QCOMPARE(VideoModelInfo::fromJson(parsed(R"({"id": "m", "label": ""})")).label, u"m"_s);
    QCOMPARE(VideoModelInfo::fromJson(parsed(R"({"id": "m", "label": "Motion"})")).label,
             u"Motion"_s);
    // Numbers are not turned into texts here. Neither id nor label can be used, so nothing is left
    // to show.
    QCOMPARE(VideoModelInfo::fromJson(parsed(R"({"id": 7, "label": 8})")).label, QString());
    // The flags are read strictly in different directions: the text "true" does not make a model
    // the default, while a null product_reshoot does not take the ability away.
    const ImageModelInfo image = ImageModelInfo::fromJson(parsed(R"({"id": "i", "label": null,
        "is_default": "true", "scenario_capabilities": {"product_reshoot": null}})"));
    QCOMPARE(image.label, u"i"_s);
    QVERIFY(!image.isDefault);
    QVERIFY(image.supportsProductReshoot);
}

void TestVideoModels::catalogue()
{
    // The video list holds one usable model, one that does not qualify for promos, a bare text,
    // and one that would qualify but has an empty id. The image list mixes in an empty id and a
    // number.
    const VideoModelCatalog catalog =
        VideoModelCatalog::fromJson(parsed(R"({"models": {
        "video": [)" + modelWith(R"([{"name": "duration", "enum": [5, 10, 15]}])") +
                                           R"(, {"id": "no-promo"}, "x",
            {"id": "", "studio_schema": {"mediaParams": [{"name": "image", "media": "image"}]},
             "parameters": [{"name": "duration", "enum": [5, 10, 15]}]}],
        "image": [{"id": "a"}, {"id": ""}, 3, {"id": "b", "label": "B"}]}})"));
    // Only m is left of the four video entries. Of the four image entries a and b remain in their
    // order, so index 1 is the one labelled B.
    QCOMPARE(catalog.videoModels.size(), 1);
    QCOMPARE(catalog.videoModels[0].id, u"m"_s);
    QCOMPARE(catalog.imageModels.size(), 2);
    QCOMPARE(catalog.imageModels[1].label, u"B"_s);
    // A list where an object is expected, or a null document, gives an empty catalogue instead of
    // an exception.
    QVERIFY(VideoModelCatalog::fromJson(parsed(R"({"models": [1]})")).imageModels.isEmpty());
    QVERIFY(VideoModelCatalog::fromJson(Json()).videoModels.isEmpty());
}

// The default model is preferred, but only if it can reshoot products. Otherwise the first one
// that can is taken, and with none there is no model. A model that says nothing about reshooting
// counts as able to.
void TestVideoModels::frameModel_data()
{
    QTest::addColumn<QByteArray>("images");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("the default reshooter")
        << QByteArray(R"([{"id": "a"}, {"id": "b", "is_default": true}])") << u"b"_s;
    QTest::newRow("a default that cannot reshoot")
        << QByteArray(R"([{"id": "a", "is_default": true, "scenario_capabilities":
            {"product_reshoot": false}}, {"id": "b"}, {"id": "c"}])")
        << u"b"_s;
    QTest::newRow("none reshoots")
        << QByteArray(R"([{"id": "a", "scenario_capabilities": {"product_reshoot": false}}])")
        << QString();
    QTest::newRow("none") << QByteArray("[]") << QString();
}

void TestVideoModels::frameModel()
{
    QFETCH(QByteArray, images);
    QFETCH(QString, chosen);
    const VideoModelCatalog catalog =
        VideoModelCatalog::fromJson(parsed(R"({"models": {"image": )" + images + "}}"));
    const std::optional<ImageModelInfo> model = catalog.preferredFrameModel();
    QCOMPARE(model ? model->id : QString(), chosen);
}

// Each row passes one JSON value through the four number readers. The word "none" stands for no
// value. The plain integer reader cannot express that and gives 0 instead.
void TestVideoModels::numbers_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("numberValue");
    QTest::addColumn<QByteArray>("number");
    QTest::addColumn<qint64>("intValue");
    QTest::addColumn<QByteArray>("nullableInt");
    QTest::newRow("integer") << QByteArray("7") << QByteArray("7") << QByteArray("7") << qint64(7)
                             << QByteArray("7");
    // Integers are cut toward zero, so -7.9 becomes -7 and not -8.
    QTest::newRow("real toward zero") << QByteArray("-7.9") << QByteArray("-7.9")
                                      << QByteArray("-7.9") << qint64(-7) << QByteArray("-7");
    QTest::newRow("text 7.9") << QByteArray(R"("7.9")") << QByteArray("7.9") << QByteArray("7.9")
                              << qint64(7) << QByteArray("7");
    QTest::newRow("text 12.5") << QByteArray(R"(" 12.5 ")") << QByteArray("12.5")
                               << QByteArray("12.5") << qint64(12) << QByteArray("12");
    // Text with an exponent is read as a real, hence 1000.0 in the number columns, and only the
    // integer readers turn it into 1000.
    QTest::newRow("text exponent") << QByteArray(R"("1e3")") << QByteArray("1000.0")
                                   << QByteArray("1000.0") << qint64(1000) << QByteArray("1000");
    QTest::newRow("letters") << QByteArray(R"("7 sec")") << QByteArray("none") << QByteArray("none")
                             << qint64(0) << QByteArray("none");
    // Conversion functions often accept NaN, Infinity or hexadecimal text. These rows make sure
    // that such texts count as no number.
    QTest::newRow("NaN") << QByteArray(R"("NaN")") << QByteArray("none") << QByteArray("none")
                         << qint64(0) << QByteArray("none");
    QTest::newRow("Infinity") << QByteArray(R"("-Infinity")") << QByteArray("none")
                              << QByteArray("none") << qint64(0) << QByteArray("none");
    QTest::newRow("hexadecimal") << QByteArray(R"("0x10")") << QByteArray("none")
                                 << QByteArray("none") << qint64(0) << QByteArray("none");
    // Neither a boolean nor a list is converted: true does not become 1, and [3] does not become
    // 3.
    QTest::newRow("true") << QByteArray("true") << QByteArray("none") << QByteArray("none")
                          << qint64(0) << QByteArray("none");
    QTest::newRow("a one-element list") << QByteArray("[3]") << QByteArray("none")
                                        << QByteArray("none") << qint64(0) << QByteArray("none");
    QTest::newRow("null") << QByteArray("null") << QByteArray("none") << QByteArray("none")
                          << qint64(0) << QByteArray("none");
    QTest::newRow("empty text") << QByteArray(R"("")") << QByteArray("none") << QByteArray("none")
                                << qint64(0) << QByteArray("none");
    // 1e300 is a valid real but far beyond the range of qint64, which ends near 9.2e18. Converting
    // it would be undefined, so the integer readers give 0 and nothing.
    QTest::newRow("too large an integer")
        << QByteArray("1e300") << QByteArray("1e+300") << QByteArray("1e+300") << qint64(0)
        << QByteArray("none");
}

void TestVideoModels::numbers()
{
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, numberValue);
    QFETCH(QByteArray, number);
    QFETCH(qint64, intValue);
    QFETCH(QByteArray, nullableInt);
    const Json json = parsed(value);
    // Turns an absent result into "none", so one text column can hold both the expected number and
    // the lack of one.
    const auto shown = [](const std::optional<Json> &result) {
        return result ? dumped(*result) : QByteArray("none");
    };
    QCOMPARE(shown(VideoJson::numberValue(&json)), numberValue);
    QCOMPARE(shown(VideoJson::number(&json)), number);
    QCOMPARE(VideoJson::intValue(&json), intValue);
    const std::optional<qint64> whole = VideoJson::nullableInt(&json);
    QCOMPARE(whole ? QByteArray::number(*whole) : QByteArray("none"), nullableInt);
    // A null pointer is allowed and means that there is no value at all. The integer reader then
    // returns the fallback passed to it, here 5.
    QVERIFY(!VideoJson::number(nullptr));
    QCOMPARE(VideoJson::intValue(nullptr, 5), qint64(5));
}

// Only a text of # and six hexadecimal digits is accepted, after trimming, and it comes back in
// capitals. Short, named and eight-digit colours give the fallback, as do values that are not
// texts.
void TestVideoModels::hexColors_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("color");
    QTest::newRow("padded lower case") << QByteArray(R"("  #ff00aa ")") << u"#FF00AA"_s;
    QTest::newRow("upper case") << QByteArray(R"("#12AB9F")") << u"#12AB9F"_s;
    QTest::newRow("three digits") << QByteArray(R"("#fa0")") << u"#FALLBK"_s;
    QTest::newRow("a name") << QByteArray(R"("red")") << u"#FALLBK"_s;
    QTest::newRow("eight digits") << QByteArray(R"("#FF00AA80")") << u"#FALLBK"_s;
    QTest::newRow("without #") << QByteArray(R"("FF00AA")") << u"#FALLBK"_s;
    QTest::newRow("a number") << QByteArray("123456") << u"#FALLBK"_s;
    QTest::newRow("null") << QByteArray("null") << u"#FALLBK"_s;
}

void TestVideoModels::hexColors()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, color);
    const Json json = parsed(value);
    // The fallback used here is not a valid colour itself. Seeing it unchanged shows that it is
    // passed through without being checked or rewritten.
    QCOMPARE(VideoJson::hexColor(&json, u"#FALLBK"_s), color);
    QCOMPARE(VideoJson::hexColor(nullptr, u"#000000"_s), u"#000000"_s);
}

void TestVideoModels::otherReaders()
{
    // One list with an object, a number, a text, a null, a list and a nested object serves several
    // readers, which treat the same odd entries differently.
    const Json list = parsed(R"([{"a": 1, "b": null}, 2, "x", null, [1], {"c": [null]}])");
    // Of the six entries only the two objects are kept, so the result is shorter than the input.
    QCOMPARE(VideoJson::mapList(&list).size(), 2);
    // Every entry is kept here. A text is taken without its quotes, and anything else appears as
    // its compact JSON, so null becomes the word null.
    QCOMPARE(
        VideoJson::stringList(&list),
        (QStringList{
            u"{\"a\":1,\"b\":null}"_s, u"2"_s, u"x"_s, u"null"_s, u"[1]"_s, u"{\"c\":[null]}"_s}));
    // Members that are null are removed, so b disappears and only a is left.
    QCOMPARE(dumped(VideoJson::objectMap(&list[0])), QByteArray(R"({"a":1})"));
    // The length stays six because entries that are not objects become empty ones. Nulls are
    // removed only from the object's own members: the one inside the list of c stays.
    QCOMPARE(dumped(VideoJson::objectMapList(&list)),
             QByteArray(R"([{"a":1},{},{},{},{},{"c":[null]}])"));
    // A list is not an object, so the reader gives an empty object.
    QCOMPARE(dumped(VideoJson::mapValue(&list)), QByteArray("{}"));
    const Json date = parsed(R"("2026-12-27T08:30:00Z")");
    // Converted to UTC before the comparison, so the check does not depend on the zone the reader
    // returns or on that of the machine.
    QCOMPARE(VideoJson::dateValue(&date)->toUTC(),
             QDateTime(QDate(2026, 12, 27), QTime(8, 30), Qt::UTC));
    const Json notDate = parsed(R"("yesterday")");
    QVERIFY(!VideoJson::dateValue(&notDate));
    const Json empty = parsed(R"("")");
    // An empty text counts as no text, which spares callers a second check.
    QVERIFY(!VideoJson::optionalText(&empty));
}

// These tests need only JSON and Qt's core types, so they run without a GUI application object or
// a display.
QTEST_GUILESS_MAIN(TestVideoModels)
#include "tst_video_models.moc"
