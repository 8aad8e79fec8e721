/*
 * Feeds small JSON texts to the fromJson readers of the image records and to ImageJson::intValue,
 * then checks the fields that come out, with most of the weight on mistyped, null, empty and
 * missing input. Many cases are tables: a slot ending in _data fills rows with JSON text and
 * expected values, and Qt Test runs the slot of the same name once per row, so the column names
 * and types must agree between the two. Several tables write an expected "no value" as an empty
 * string, which the test turns into nullopt before comparing. The cases share no state and can run
 * alone or in any order.
 */
#include "features/image/image_artifact_page.h"
#include "features/image/image_generation_status.h"
#include "features/image/image_generation_template.h"
#include "features/image/image_json.h"
#include "features/image/image_model_info.h"
#include "features/image/material_analysis_status.h"
#include "features/image/uploaded_reference_image.h"

#include "support/json_compare.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace ImageStudio;

namespace {

// Json::parse throws on malformed text, so a typo in a literal ends the test with an exception
// instead of passing as an empty value.
Json parsed(const char *text)
{
    return Json::parse(text);
}

// An optional value as JSON for QCOMPARE_JSON: none reads as the text "<none>".
Json orNone(const std::optional<Json> &value)
{
    // A JSON null held in the optional still comes out as null, so it stays apart from an optional
    // that holds nothing.
    return value ? *value : Json("<none>");
}

// Goes through std::vector, from which the JSON library builds an array with one element per
// value. An empty list gives [] and not null.
Json listOf(const QList<Json> &values)
{
    return Json(std::vector<Json>(values.cbegin(), values.cend()));
}

// The value under "v" of a one-key object, or nothing when the text is empty.
const Json *valueOf(const Json &holder)
{
    return ImageJson::find(holder, "v");
}

// valueText is raw JSON, so a text value must bring its own quotes: 3 gives {"v": 3}, while
// "\"3\"" gives {"v": "3"}. Empty text gives {}, which lets a row say that the key is missing, as
// opposed to present with a null.
Json holderOf(const QString &valueText)
{
    return valueText.isEmpty() ? Json::object()
                               : Json::parse(u"{\"v\": %1}"_s.arg(valueText).toStdString());
}

} // namespace

// The image studio's readers and records, read from answers as the service may send them.
class TestImageRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void intValue_data();
    void intValue();
    void scenarioWireNames();
    void parameterFields();
    void modelFields_data();
    void modelFields();
    void scenarioSupport();
    void editableAndDefaultParameters();
    void uploadedReference_data();
    void uploadedReference();
    void galleryPage_data();
    void galleryPage();
    void artifactModelLabel_data();
    void artifactModelLabel();
    void artifactTemplateAndReference();
    void generationTemplate_data();
    void generationTemplate();
    void generationStatus();
    void generationResult_data();
    void generationResult();
    void materialAnalysis();
};

// The value column is raw JSON for holderOf. Where the fallback is 5, 7 or 9, the row also shows
// that the caller's fallback comes back and not a zero left by a failed conversion.
void TestImageRecords::intValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<qint64>("fallback");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("integer") << u"3"_s << qint64(1) << qint64(3);
    // Reals lose their fraction toward zero: 2.9 gives 2, and -2.9 in the next row gives -2, where
    // rounding down would give -3.
    QTest::newRow("real truncated") << u"2.9"_s << qint64(1) << qint64(2);
    QTest::newRow("negative real toward zero") << u"-2.9"_s << qint64(1) << qint64(-2);
    QTest::newRow("numeric text") << u"\"3\""_s << qint64(1) << qint64(3);
    // Text may carry a sign and spaces around the digits; " -4 " still reads as -4.
    QTest::newRow("signed text with spaces") << u"\" -4 \""_s << qint64(1) << qint64(-4);
    QTest::newRow("word") << u"\"three\""_s << qint64(1) << qint64(1);
    // Text must be an integer as a whole. The number 2.9 is cut to 2, but the text "2.9" is
    // refused and gives the fallback 1.
    QTest::newRow("decimal text is no integer") << u"\"2.9\""_s << qint64(1) << qint64(1);
    QTest::newRow("empty text") << u"\"\""_s << qint64(7) << qint64(7);
    QTest::newRow("boolean") << u"true"_s << qint64(1) << qint64(1);
    QTest::newRow("null") << u"null"_s << qint64(5) << qint64(5);
    QTest::newRow("list") << u"[2]"_s << qint64(0) << qint64(0);
    // The default QString is empty, so holderOf builds {} and valueOf finds no "v" to hand to
    // intValue.
    QTest::newRow("missing") << QString() << qint64(9) << qint64(9);
}

void TestImageRecords::intValue()
{
    QFETCH(QString, value);
    QFETCH(qint64, fallback);
    QFETCH(qint64, expected);
    const Json holder = holderOf(value);
    QCOMPARE(ImageJson::intValue(valueOf(holder), fallback), expected);
}

// Checks the names in both directions: each scenario's wire name must read back as the same
// scenario, and the collected list pins both the spelling and the order of allImageScenarios().
// Adding, renaming or reordering a scenario means changing this list too.
void TestImageRecords::scenarioWireNames()
{
    QStringList names;
    for (const ImageScenario scenario : allImageScenarios()) {
        names.append(imageScenarioWireName(scenario));
        QCOMPARE(imageScenarioFromWireName(names.constLast()), scenario);
    }
    QCOMPARE(names,
             (QStringList{u"text_to_image"_s,
                          u"product_reshoot"_s,
                          u"expand_image"_s,
                          u"vary_image"_s,
                          u"icon_maker"_s,
                          u"brand_merch"_s,
                          u"virtual_styling"_s}));
    // Matching is case sensitive, and an unmatched name gives nullopt. Falling back to a default
    // scenario is left to the caller, as the generationTemplate rows show.
    QCOMPARE(imageScenarioFromWireName(u"TEXT_TO_IMAGE"_s), std::nullopt);
}

// Reads parameters whose fields have the wrong type or an edge value, then checks that isPrompt,
// isCount, isOutput and allows answer from what was read.
void TestImageRecords::parameterFields()
{
    // Each odd value has its own outcome: the empty label becomes nullopt, the null default counts
    // as no default, the text in place of the enum list gives an empty list, the text "5" becomes
    // the integer 5, and 2.5 stays a real.
    const ImageParameter parameter = ImageParameter::fromJson(parsed(
        R"({"name": "steps", "type": "integer", "label": "", "default": null, "required": true,
            "enum": "no list", "minimum": "5", "maximum": 2.5})"));
    QCOMPARE(parameter.name, u"steps"_s);
    QCOMPARE(parameter.type, u"integer"_s);
    QCOMPARE(parameter.label, std::nullopt);
    QVERIFY(!parameter.defaultValue.has_value());
    QVERIFY(parameter.enumValues.isEmpty());
    QCOMPARE_JSON(orNone(parameter.minimum), Json(5));
    // The JSON library holds 5 and 5.0 to be equal, so the integer type needs a check of its own.
    QVERIFY(parameter.minimum->is_number_integer());
    QCOMPARE_JSON(orNone(parameter.maximum), Json(2.5));
    QVERIFY(!parameter.isPrompt() && !parameter.isCount() && !parameter.isOutput());

    // A mistyped name or type reads as empty text; the number 4 does not become "4". The enum
    // list, by contrast, keeps its entries whatever their type, null included.
    const ImageParameter mistyped =
        ImageParameter::fromJson(parsed(R"({"name": 4, "type": ["x"], "enum": [1, "a", null]})"));
    QCOMPARE(mistyped.name, QString());
    QCOMPARE(mistyped.type, QString());
    QCOMPARE_JSON(listOf(mistyped.enumValues), parsed(R"([1, "a", null])"));
    // The enum holds the number 1, yet the text "1" is allowed, so a caller can pass what a text
    // field or option holds without knowing the entry's JSON type.
    QVERIFY(mistyped.allows(u"1"_s));
    QVERIFY(!mistyped.allows(u"b"_s));

    // These entries carry nothing but a name, so the name alone decides the answer. Both "n" and
    // "count" are taken as the count, and both "aspect_ratio" and "resolution" as output settings.
    QVERIFY(ImageParameter::fromJson(parsed(R"({"name": "n"})")).isCount());
    QVERIFY(ImageParameter::fromJson(parsed(R"({"name": "count"})")).isCount());
    QVERIFY(ImageParameter::fromJson(parsed(R"({"name": "prompt"})")).isPrompt());
    QVERIFY(ImageParameter::fromJson(parsed(R"({"name": "aspect_ratio"})")).isOutput());
    QVERIFY(ImageParameter::fromJson(parsed(R"({"name": "resolution"})")).isOutput());
}

void TestImageRecords::modelFields_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("label");
    QTest::addColumn<qint64>("maxReferences");
    QTest::addColumn<bool>("takesReferences");
    QTest::newRow("all given") << uR"({"id": "m", "label": "Model", "max_reference_images": 4,
        "supports_reference_image": true})"_s
                               << u"Model"_s << qint64(4) << true;
    // An empty label is treated like a missing one and gives way to the id, here "m".
    QTest::newRow("empty label takes the id")
        << uR"({"id": "m", "label": ""})"_s << u"m"_s << qint64(1) << false;
    // The id 5 is a number and not text, so it cannot stand in for the null label, and the label
    // ends up empty.
    QTest::newRow("no label, no text id")
        << uR"({"id": 5, "label": null})"_s << QString() << qint64(1) << false;
    // The count follows the same rules as intValue with a fallback of 1: "3" gives 3, "three"
    // gives 1, and 2.9 is cut to 2.
    QTest::newRow("count as text")
        << uR"({"id": "m", "max_reference_images": "3"})"_s << u"m"_s << qint64(3) << false;
    QTest::newRow("count as a word")
        << uR"({"id": "m", "max_reference_images": "three"})"_s << u"m"_s << qint64(1) << false;
    QTest::newRow("count as a real")
        << uR"({"id": "m", "max_reference_images": 2.9})"_s << u"m"_s << qint64(2) << false;
    // The flag needs a JSON boolean; the text "true" leaves it false.
    QTest::newRow("flag as text") << uR"({"id": "m", "supports_reference_image": "true"})"_s
                                  << u"m"_s << qint64(1) << false;
}

void TestImageRecords::modelFields()
{
    QFETCH(QString, entry);
    QFETCH(QString, label);
    QFETCH(qint64, maxReferences);
    QFETCH(bool, takesReferences);
    const ImageModelInfo model = ImageModelInfo::fromJson(Json::parse(entry.toStdString()));
    QCOMPARE(model.label, label);
    QCOMPARE(model.maxReferenceImages, maxReferences);
    QCOMPARE(model.supportsReferenceImage, takesReferences);
}

// A scenario counts as supported unless scenario_capabilities maps its wire name to a JSON false.
// Silence, or a value of another type, never takes a scenario away in these cases.
void TestImageRecords::scenarioSupport()
{
    const ImageModelInfo everything = ImageModelInfo::fromJson(parsed(R"({"id": "m"})"));
    for (const ImageScenario scenario : allImageScenarios())
        QVERIFY(everything.supportsScenario(scenario));

    // One real false stands among three values that merely look negative: "no", 0 and null. Only
    // icon_maker, the one with the false, is refused.
    const ImageModelInfo some = ImageModelInfo::fromJson(parsed(
        R"({"id": "m", "scenario_capabilities": {"icon_maker": false, "vary_image": "no",
            "virtual_styling": 0, "brand_merch": null}, "supports_transparent_background": true,
            "is_default": 1})"));
    QVERIFY(!some.supportsScenario(ImageScenario::iconMaker));
    QVERIFY(some.supportsScenario(ImageScenario::varyImage));
    QVERIFY(some.supportsScenario(ImageScenario::virtualStyling));
    QVERIFY(some.supportsScenario(ImageScenario::brandMerch));
    QVERIFY(some.supportsTransparentBackground);
    // Flags are stricter the other way round: is_default is the number 1, not true, so the flag
    // stays false.
    QVERIFY(!some.isDefault);

    // A list in place of the map is not read as capabilities, so the model supports icon_maker
    // just as if the key were missing.
    const ImageModelInfo listed =
        ImageModelInfo::fromJson(parsed(R"({"id": "m", "scenario_capabilities": ["icon_maker"]})"));
    QVERIFY(listed.supportsScenario(ImageScenario::iconMaker));
}

// Follows one parameter list through three stages: reading, picking the editable ones, and
// collecting defaults. In the collected defaults, quality has none of its own and takes its first
// enum value "a", while seed and free have neither a default nor an enum and get no key. The
// defaults of prompt, n and size are left out of the map although all three have one.
void TestImageRecords::editableAndDefaultParameters()
{
    // Ten entries, of which reading drops two: the bare text "not a map" and the object with the
    // empty name. The other eight keep the order of the answer.
    const ImageModelInfo model = ImageModelInfo::fromJson(parsed(R"({"id": "m", "parameters": [
        {"name": "prompt", "type": "string", "default": "p"},
        {"name": "n", "type": "integer", "default": 2},
        {"name": "size", "enum": ["1024x1024"], "default": "1024x1024"},
        "not a map",
        {"name": "", "type": "string", "default": "dropped"},
        {"name": "quality", "enum": ["a", "b"]},
        {"name": "seed", "type": "integer"},
        {"name": "mask", "type": "object", "default": {"x": 1}},
        {"name": "style", "type": "string", "default": "vivid", "enum": []},
        {"name": "free", "type": "array"}
    ]})"));
    QStringList names;
    for (const ImageParameter &parameter : model.parameters)
        names.append(parameter.name);
    QCOMPARE(names,
             (QStringList{u"prompt"_s,
                          u"n"_s,
                          u"size"_s,
                          u"quality"_s,
                          u"seed"_s,
                          u"mask"_s,
                          u"style"_s,
                          u"free"_s}));
    // Of the eight, five are not offered for editing: prompt, n, size, and the two whose types are
    // object and array, mask and free. The empty enum of style does not keep it out, and quality
    // qualifies by its two choices without giving a type.
    QStringList editable;
    for (const ImageParameter &parameter : model.editableParameters())
        editable.append(parameter.name);
    QCOMPARE(editable, (QStringList{u"quality"_s, u"seed"_s, u"style"_s}));
    // Not editable, yet its default counts.
    QCOMPARE_JSON(model.defaultParameterValues(),
                  parsed(R"({"quality": "a", "mask": {"x": 1}, "style": "vivid"})"));
    // With no parameters at all the result is an empty object and not null, so callers can look up
    // keys in it at once.
    QCOMPARE_JSON(ImageModelInfo::fromJson(parsed(R"({"id": "m"})")).defaultParameterValues(),
                  Json::object());
}

// Each of the three fields can come under two keys. The first key that is present and not null
// decides, even if its value turns out to be unusable; the second key is read only when the first
// is missing or null.
void TestImageRecords::uploadedReference_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("storageKey");
    QTest::addColumn<QString>("mimeType");
    QTest::addColumn<qint64>("size");
    QTest::newRow("camel case") << uR"({"key": "k", "mimeType": "image/png", "size": 12})"_s
                                << u"k"_s << u"image/png"_s << qint64(12);
    // The size goes through the lenient integer reading, so the text "40" under bytes gives 40.
    QTest::newRow("snake case")
        << uR"({"storage_key": "s", "mime_type": "image/jpeg", "bytes": "40"})"_s << u"s"_s
        << u"image/jpeg"_s << qint64(40);
    // The empty "key" wins over the filled "storage_key", so the storage key is empty and not "s".
    // The same goes for mimeType. With no size given under either name, the size is 0.
    QTest::newRow("an empty text is present")
        << uR"({"key": "", "storage_key": "s", "mimeType": "", "mime_type": "image/png"})"_s
        << QString() << QString() << qint64(0);
    // Null counts as absent: storage_key gives "s" and bytes gives 7.
    QTest::newRow("null falls through")
        << uR"({"key": null, "storage_key": "s", "size": null, "bytes": 7})"_s << u"s"_s
        << QString() << qint64(7);
    // The number 5 is chosen as the key and then reads as empty text, and "big" is chosen as the
    // size and then reads as 0. Neither "s" nor 7 is tried afterwards.
    QTest::newRow("a mistyped first value is taken")
        << uR"({"key": 5, "storage_key": "s", "size": "big", "bytes": 7})"_s << QString()
        << QString() << qint64(0);
}

void TestImageRecords::uploadedReference()
{
    QFETCH(QString, answer);
    QFETCH(QString, storageKey);
    QFETCH(QString, mimeType);
    QFETCH(qint64, size);
    const UploadedReferenceImage image =
        UploadedReferenceImage::fromJson(Json::parse(answer.toStdString()));
    QCOMPARE(image.storageKey, storageKey);
    QCOMPARE(image.mimeType, mimeType);
    QCOMPARE(image.size, size);
    // No row carries a URL, so the reader has to leave it as nullopt and not as empty text.
    QCOMPARE(image.url, std::nullopt);
    const UploadedReferenceImage withUrl = image.copyWith(u"https://cdn.example/a.png"_s);
    QCOMPARE(withUrl.url, u"https://cdn.example/a.png"_s);
    QCOMPARE(withUrl.storageKey, image.storageKey);
    // Passing nullopt clears the URL; it does not mean "keep the old one". The result therefore
    // equals the image that the first copy was made from.
    QCOMPARE(withUrl.copyWith(std::nullopt), image);
}

void TestImageRecords::galleryPage_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<bool>("hasMore");
    QTest::addColumn<QString>("cursor");
    // One of four entries survives: "a" has an empty URL, "b" has a URL but is a video, and the
    // third is not an object. Only "c" is an image with a URL.
    QTest::newRow("only images with a URL") << uR"({"data": [
        {"storage_key": "a", "url": "", "mime_type": "image/png"},
        {"storage_key": "b", "url": "https://x/b.mp4", "mime_type": "video/mp4"},
        "not a map",
        {"storage_key": "c", "url": "https://x/c.webp", "mime_type": "image/webp"}
    ], "hasMore": false})"_s << QStringList{u"c"_s}
                                            << false << QString();
    // hasMore is kept as sent even when no cursor comes with it, so code that asks for the next
    // page must expect true together with no cursor.
    QTest::newRow("more without a cursor")
        << uR"({"data": [], "hasMore": true})"_s << QStringList() << true << QString();
    QTest::newRow("more with a cursor") << uR"({"data": [], "hasMore": true, "nextCursor": "24"})"_s
                                        << QStringList() << true << u"24"_s;
    // Two rules in one row: the text "true" is no boolean and reads as false, and an empty cursor
    // reads as no cursor.
    QTest::newRow("an empty cursor is none")
        << uR"({"data": [], "hasMore": "true", "nextCursor": ""})"_s << QStringList() << false
        << QString();
    // When data is not a list the whole page reads as empty. hasMore and nextCursor are dropped as
    // well, although both are well formed here.
    QTest::newRow("data not a list")
        << uR"({"data": {"x": 1}, "hasMore": true, "nextCursor": "24"})"_s << QStringList() << false
        << QString();
}

void TestImageRecords::galleryPage()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, keys);
    QFETCH(bool, hasMore);
    QFETCH(QString, cursor);
    const ImageArtifactPage page = ImageArtifactPage::fromJson(Json::parse(answer.toStdString()));
    QStringList read;
    for (const ImageArtifact &artifact : page.items)
        read.append(artifact.storageKey);
    QCOMPARE(read, keys);
    QCOMPARE(page.hasMore, hasMore);
    // An optional holding empty text is not equal to nullopt, so a reader that kept the empty
    // cursor would fail here.
    QCOMPARE(page.nextCursor, cursor.isEmpty() ? std::nullopt : std::optional<QString>(cursor));
}

// The label follows the rule of the first key present: the model stands in when the label is
// missing or null. An empty or mistyped label is still taken, and gives no label at all although
// "m" is there.
void TestImageRecords::artifactModelLabel_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("label");
    QTest::newRow("label") << uR"({"model_label": "Label", "model": "m"})"_s << u"Label"_s;
    QTest::newRow("null label takes the model")
        << uR"({"model_label": null, "model": "m"})"_s << u"m"_s;
    QTest::newRow("missing label takes the model") << uR"({"model": "m"})"_s << u"m"_s;
    QTest::newRow("empty label hides the model")
        << uR"({"model_label": "", "model": "m"})"_s << QString();
    QTest::newRow("mistyped label hides the model")
        << uR"({"model_label": 3, "model": "m"})"_s << QString();
}

void TestImageRecords::artifactModelLabel()
{
    QFETCH(QString, entry);
    QFETCH(QString, label);
    const ImageArtifact artifact = ImageArtifact::fromJson(Json::parse(entry.toStdString()));
    QCOMPARE(artifact.modelLabel, label.isEmpty() ? std::nullopt : std::optional<QString>(label));
}

// canApplyTemplate needs two things at once: the status "ready" and a template that was read from
// an object. The first artifact has both, the second has a template but is pending, and the third
// is ready but its template is mere text.
void TestImageRecords::artifactTemplateAndReference()
{
    const ImageArtifact ready = ImageArtifact::fromJson(parsed(R"({
        "id": "ignored", "storage_key": "gallery/a.png", "name": "a.png",
        "mime_type": "image/png", "url": "https://x/a.png", "source_type": "generated",
        "can_delete": true, "thumbnail_url": "", "download_url": "https://x/a.png?dl=1",
        "scenario": "icon_maker", "template_status": "ready",
        "generation_template": {"model": "m", "scenario": "icon_maker", "count": 2}})"));
    QVERIFY(ready.canDelete);
    QCOMPARE(ready.sourceType, u"generated"_s);
    // The empty thumbnail text in the entry must read as no thumbnail.
    QCOMPARE(ready.thumbnailUrl, std::nullopt);
    QCOMPARE(ready.downloadUrl, u"https://x/a.png?dl=1"_s);
    QCOMPARE(ready.scenario, u"icon_maker"_s);
    QVERIFY(ready.canApplyTemplate());
    // QVERIFY leaves the test when canApplyTemplate is false, so the template is known to be
    // present before it is dereferenced here.
    QCOMPARE(ready.generationTemplate->scenario, ImageScenario::iconMaker);
    QCOMPARE(ready.generationTemplate->count, qint64(2));
    // The reference is made from the artifact's own storage key, type, name and URL. The entry
    // gives no size, so 0 is expected. The braces fill the members by position, so a change in
    // their order in UploadedReferenceImage shows up here.
    QCOMPARE(ready.reference(),
             (UploadedReferenceImage{
                 u"gallery/a.png"_s, u"image/png"_s, u"a.png"_s, 0, u"https://x/a.png"_s}));

    // The word "yes" is not a boolean and must not grant deletion.
    const ImageArtifact pending = ImageArtifact::fromJson(
        parsed(R"({"template_status": "pending", "generation_template": {"model": "m"},
                   "can_delete": "yes"})"));
    QVERIFY(!pending.canApplyTemplate());
    QVERIFY(!pending.canDelete);
    const ImageArtifact notAMap = ImageArtifact::fromJson(
        parsed(R"({"template_status": "ready", "generation_template": "m"})"));
    QCOMPARE(notAMap.generationTemplate, std::nullopt);
    QVERIFY(!notAMap.canApplyTemplate());
}

// The count is first read leniently as an integer and then held within 1 to 4: 9 gives 4, the text
// "0" and -5 give 1, and 2.5 is cut to 2. A missing count gives 1. An unknown, mistyped or missing
// scenario becomes textToImage, so a stored template always yields a usable scenario.
void TestImageRecords::generationTemplate_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<ImageScenario>("scenario");
    QTest::newRow("count above the limit")
        << uR"({"count": 9, "scenario": "vary_image"})"_s << qint64(4) << ImageScenario::varyImage;
    QTest::newRow("count zero as text")
        << uR"({"count": "0", "scenario": "unknown"})"_s << qint64(1) << ImageScenario::textToImage;
    QTest::newRow("count as text") << uR"({"count": "3", "scenario": "brand_merch"})"_s << qint64(3)
                                   << ImageScenario::brandMerch;
    QTest::newRow("count as a real")
        << uR"({"count": 2.5, "scenario": 4})"_s << qint64(2) << ImageScenario::textToImage;
    QTest::newRow("count missing") << uR"({})"_s << qint64(1) << ImageScenario::textToImage;
    QTest::newRow("count negative") << uR"({"count": -5, "scenario": "virtual_styling"})"_s
                                    << qint64(1) << ImageScenario::virtualStyling;
}

void TestImageRecords::generationTemplate()
{
    QFETCH(QString, stored);
    QFETCH(qint64, count);
    QFETCH(ImageScenario, scenario);
    const ImageGenerationTemplate read =
        ImageGenerationTemplate::fromJson(Json::parse(stored.toStdString()));
    QCOMPARE(read.count, count);
    QCOMPARE(read.scenario, scenario);

    // From here on the input is fixed and is checked again for each row; the rows vary just the
    // count and the scenario above.
    const ImageGenerationTemplate full = ImageGenerationTemplate::fromJson(parsed(R"({
        "model": "m", "model_label": "ignored", "prompt": "a cat",
        "preset_keys": ["studio", 3, "soft"], "scenario_config": {"version": 1},
        "params": {"quality": "hd"},
        "references": [{"storage_key": "r1", "role": "product_primary"}, "x",
                       {"storage_key": "", "role": "model_identity"}, {"storage_key": "r2"}]})"));
    QCOMPARE(full.model, u"m"_s);
    QCOMPARE(full.prompt, u"a cat"_s);
    // The number 3 is dropped from the list, and the texts around it keep their order.
    QCOMPARE(full.presetKeys, (QStringList{u"studio"_s, u"soft"_s}));
    QCOMPARE_JSON(orNone(full.scenarioConfig), parsed(R"({"version": 1})"));
    QCOMPARE_JSON(full.params, parsed(R"({"quality": "hd"})"));
    // Two of four references remain. The bare text "x" goes, and so does the one with an empty
    // storage key, despite its role. "r2" has no role and stays, with nullopt in its place.
    QCOMPARE(full.references,
             (QList<ImageGenerationTemplateReference>{{u"r1"_s, u"product_primary"_s},
                                                      {u"r2"_s, std::nullopt}}));

    // Containers of the wrong type are ignored, each in its own way: preset keys become an empty
    // list, the scenario configuration becomes nullopt, and params becomes an empty object, since
    // it is a plain JSON value with no "none" state.
    const ImageGenerationTemplate mistyped = ImageGenerationTemplate::fromJson(
        parsed(R"({"preset_keys": "studio", "scenario_config": [1], "params": [1]})"));
    QVERIFY(mistyped.presetKeys.isEmpty());
    QVERIFY(!mistyped.scenarioConfig.has_value());
    QCOMPARE_JSON(mistyped.params, Json::object());
}

void TestImageRecords::generationStatus()
{
    // The status "reconciling" is reported as "failed", so the page needs no separate case for it,
    // while "running" below passes through unchanged. The empty error becomes nullopt, but the
    // error code is kept.
    const ImageGenerationStatus reconciling = ImageGenerationStatus::fromJson(parsed(
        R"({"id": "g", "status": "reconciling", "error": "", "error_code": "lost",
            "data": [{"url": "https://x/1.png"}, 7, {"url": ""}, {"b64_json": "QUJD"}]})"));
    QCOMPARE(reconciling.status, u"failed"_s);
    QCOMPARE(reconciling.error, std::nullopt);
    QCOMPARE(reconciling.errorCode, u"lost"_s);
    // Of the four data entries, the number 7 and the object with an empty URL and no inline data
    // are dropped. Index 1 is therefore the fourth entry, whose base64 text was turned into a data
    // URL.
    QCOMPARE(reconciling.results.size(), 2);
    QCOMPARE(reconciling.results[1].url, u"data:image/png;base64,QUJD"_s);

    // A status that is not text reads as empty, and data that is an object and not a list gives no
    // results.
    const ImageGenerationStatus mistyped =
        ImageGenerationStatus::fromJson(parsed(R"({"status": 2, "data": {"url": "x"}})"));
    QCOMPARE(mistyped.status, QString());
    QVERIFY(mistyped.results.isEmpty());
    QCOMPARE(ImageGenerationStatus::fromJson(parsed(R"({"status": "running"})")).status,
             u"running"_s);
}

// The thumbnail and the storage key come in camel or snake case, with the camel key read first.
// Null makes the reader go on to the snake key; empty text does not, and leaves the field as
// nullopt.
void TestImageRecords::generationResult_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("thumbnail");
    QTest::addColumn<QString>("storageKey");
    QTest::newRow("camel case") << uR"({"url": "u", "thumbnailUrl": "t", "storageKey": "k"})"_s
                                << u"u"_s << u"t"_s << u"k"_s;
    QTest::newRow("snake case") << uR"({"url": "u", "thumbnail_url": "t", "storage_key": "k"})"_s
                                << u"u"_s << u"t"_s << u"k"_s;
    QTest::newRow("an empty camel key hides the snake one")
        << uR"({"url": "u", "thumbnailUrl": "", "thumbnail_url": "t", "storageKey": "",
               "storage_key": "k"})"_s
        << u"u"_s << QString() << QString();
    QTest::newRow("null camel key falls through")
        << uR"({"url": "u", "thumbnailUrl": null, "thumbnail_url": "t"})"_s << u"u"_s << u"t"_s
        << QString();
    // The inline base64 text is used when the URL is empty. It is wrapped as a PNG data URL, so
    // later code can treat it like any other URL.
    QTest::newRow("inline data") << uR"({"url": "", "b64_json": "iVBOR"})"_s
                                 << u"data:image/png;base64,iVBOR"_s << QString() << QString();
    // With neither source the URL stays empty. ImageGenerationStatus leaves such a result out of
    // its list, as the generationStatus case shows.
    QTest::newRow("neither") << uR"({"url": "", "b64_json": ""})"_s << QString() << QString()
                             << QString();
}

void TestImageRecords::generationResult()
{
    QFETCH(QString, entry);
    QFETCH(QString, url);
    QFETCH(QString, thumbnail);
    QFETCH(QString, storageKey);
    const ImageGenerationResult result =
        ImageGenerationResult::fromJson(Json::parse(entry.toStdString()));
    // The second branch names std::optional<QString> because nullopt and a QString have no common
    // type for the conditional.
    const auto optional = [](const QString &text) {
        return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    };
    QCOMPARE(result.url, url);
    QCOMPARE(result.thumbnailUrl, optional(thumbnail));
    QCOMPARE(result.storageKey, optional(storageKey));
}

// virtualStyling is handed on as raw JSON when it is an object, and is nullopt when it is a list.
// A null status reads as empty text.
void TestImageRecords::materialAnalysis()
{
    const MaterialAnalysisStatus done = MaterialAnalysisStatus::fromJson(parsed(
        R"({"status": "succeeded", "prompt": "x", "virtualStyling": {"category": "apparel"}})"));
    QCOMPARE(done.status, u"succeeded"_s);
    QCOMPARE_JSON(orNone(done.virtualStyling), parsed(R"({"category": "apparel"})"));
    const MaterialAnalysisStatus mistyped =
        MaterialAnalysisStatus::fromJson(parsed(R"({"status": null, "virtualStyling": [1]})"));
    QCOMPARE(mistyped.status, QString());
    QVERIFY(!mistyped.virtualStyling.has_value());
}

// No case needs a window or fonts, so the main function makes a QCoreApplication and the tests run
// without a display. The .moc include has to follow because the Q_OBJECT class is declared in a
// .cpp.
QTEST_GUILESS_MAIN(TestImageRecords)
#include "tst_image_records.moc"
