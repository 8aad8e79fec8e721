#include "referral_poster_test_json.h"

#include "features/referral/poster/default_referral_poster_design.h"
#include "features/referral/poster/readable_referral_poster_url.h"
#include "features/referral/poster/referral_poster_copy.h"
#include "features/referral/poster/referral_poster_design.h"

#include "support/json_compare.h"
#include "support/test_paths.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

// Reading a published poster design: every field leniently, bounded, with the default design
// as the fallback; and the display and text rules of an element.
class TestReferralPosterDesign : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void canvasSize_data();
    void canvasSize();
    void defaultElementsOnASmallCanvas_data();
    void defaultElementsOnASmallCanvas();
    void emptyDesignIsTheDefault();
    void overLongElementListKeepsThirtyTwoAndRestoresTheQrCode();
    void restoredQrCodeIsTheDefaultOneUnchanged();
    void ids_data();
    void ids();
    void fallbackElement_data();
    void fallbackElement();
    void fallbackValuesAreNotClamped();
    void content_data();
    void content();
    void textsAreCutToTheirLimit();
    void assetAcceptance_data();
    void assetAcceptance();
    void colours_data();
    void colours();
    void booleans_data();
    void booleans();
    void numbersAndChoices_data();
    void numbersAndChoices();
    void groups_data();
    void groups();
    void groupKeepsItsFirstThousandChildren();
    void defaultDesignTable_data();
    void defaultDesignTable();
    void defaultElementsSnapshot();
    void elementReadsBackFromItsOwnJson_data();
    void elementReadsBackFromItsOwnJson();
    void isDisplayed_data();
    void isDisplayed();
    void resolvedContent_data();
    void resolvedContent();
    void readableUrl_data();
    void readableUrl();
};

namespace {

ReferralPosterDesign designOf(const QByteArray &json)
{
    return ReferralPosterDesign::fromJson(testJson(json));
}

QStringList idsOf(const QList<ReferralPosterElement> &elements)
{
    QStringList ids;
    for (const ReferralPosterElement &element : elements)
        ids.append(element.id);
    return ids;
}

const ReferralPosterElement &defaultElement(const QString &id)
{
    static const ReferralPosterDesign design = defaultReferralPosterDesign();
    for (const ReferralPosterElement &element : design.elements) {
        if (element.id == id)
            return element;
    }
    static const ReferralPosterElement none;
    return none;
}

// One element read on the default canvas from the given JSON object with the custom fallback.
ReferralPosterElement elementOf(const QByteArray &json)
{
    return ReferralPosterElement::fromJson(
        testJson(json), ReferralPosterElement::fallback(12), 12, 1080, 1440);
}

} // namespace

void TestReferralPosterDesign::canvasSize_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");

    QTest::newRow("missing") << QByteArray("{}") << 1080 << 1440;
    QTest::newRow("too small") << QByteArray(R"({"width": 100, "height": 1})") << 320 << 320;
    QTest::newRow("too large") << QByteArray(R"({"width": 5000, "height": 9e9})") << 4096 << 4096;
    QTest::newRow("as a text") << QByteArray(R"({"width": "800", "height": "600"})") << 1080
                               << 1440;
    QTest::newRow("a half rounds up")
        << QByteArray(R"({"width": 1000.5, "height": 799.5})") << 1001 << 800;
    QTest::newRow("below a half") << QByteArray(R"({"width": 1000.49, "height": 640.2})") << 1000
                                  << 640;
    QTest::newRow("negative") << QByteArray(R"({"width": -800, "height": -0.5})") << 320 << 320;
    QTest::newRow("null and a flag")
        << QByteArray(R"({"width": null, "height": true})") << 1080 << 1440;
    QTest::newRow("given") << QByteArray(R"({"width": 800, "height": 600})") << 800 << 600;
}

void TestReferralPosterDesign::canvasSize()
{
    QFETCH(QByteArray, json);
    QFETCH(int, width);
    QFETCH(int, height);
    const ReferralPosterDesign design = designOf(json);
    QCOMPARE(design.width, width);
    QCOMPARE(design.height, height);
}

void TestReferralPosterDesign::defaultElementsOnASmallCanvas_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QRectF>("box");

    QTest::newRow("logo") << u"logo"_s << QRectF(66, 58, 112, 112);
    QTest::newRow("headline") << u"headline"_s << QRectF(424, 264, 584, 132);
    QTest::newRow("qr-code") << u"qr-code"_s << QRectF(220, 592, 640, 600);
    QTest::newRow("call-to-action") << u"call-to-action"_s << QRectF(80, 592, 800, 58);
    QTest::newRow("scan-hint") << u"scan-hint"_s << QRectF(80, 592, 800, 38);
    QTest::newRow("url") << u"url"_s << QRectF(80, 592, 800, 30);
}

void TestReferralPosterDesign::defaultElementsOnASmallCanvas()
{
    QFETCH(QString, id);
    QFETCH(QRectF, box);
    const ReferralPosterDesign design = designOf(R"({"width": 800, "height": 600})");
    QCOMPARE(design.elements.size(), 10);
    QCOMPARE(idsOf(design.elements), idsOf(defaultReferralPosterDesign().elements));
    for (const ReferralPosterElement &element : design.elements) {
        if (element.id != id)
            continue;
        QCOMPARE(QRectF(element.x, element.y, element.width, element.height), box);
        ReferralPosterElement unmoved = element;
        unmoved.x = defaultElement(id).x;
        unmoved.y = defaultElement(id).y;
        unmoved.width = defaultElement(id).width;
        unmoved.height = defaultElement(id).height;
        QVERIFY(unmoved == defaultElement(id));
        return;
    }
    QFAIL("element missing");
}

void TestReferralPosterDesign::emptyDesignIsTheDefault()
{
    const ReferralPosterDesign fromEmpty = designOf("{}");
    QVERIFY(fromEmpty == defaultReferralPosterDesign());
    QVERIFY(designOf(R"({"elements": [1, "x", null]})") == defaultReferralPosterDesign());
    QCOMPARE(fromEmpty.layoutGroups.size(), 0);
    QVERIFY(!(designOf(R"({"width": 1079})") == defaultReferralPosterDesign()));
}

void TestReferralPosterDesign::overLongElementListKeepsThirtyTwoAndRestoresTheQrCode()
{
    Json json = Json::object();
    json["elements"] = Json::array();
    for (int i = 0; i < 40; ++i)
        json["elements"].push_back(Json{{"id", "item-" + std::to_string(i)}, {"type", "text"}});
    const ReferralPosterDesign design = ReferralPosterDesign::fromJson(json);
    QCOMPARE(design.elements.size(), 33);
    QCOMPARE(design.elements[31].id, u"item-31"_s);
    QVERIFY(design.elements[32] == defaultElement(u"qr-code"_s));

    // A QR element among the first 32 is kept and nothing is appended.
    json["elements"][5]["type"] = "qr";
    QCOMPARE(ReferralPosterDesign::fromJson(json).elements.size(), 32);
}

void TestReferralPosterDesign::restoredQrCodeIsTheDefaultOneUnchanged()
{
    // Neither clamped to a small canvas nor checked against the ids in use.
    const ReferralPosterDesign design =
        designOf(R"({"width": 320, "height": 320,)"
                 R"( "elements": [{"id": "qr-code", "type": "text", "x": 400, "width": 640}]})");
    QCOMPARE(idsOf(design.elements), (QStringList{u"qr-code"_s, u"qr-code"_s}));
    QCOMPARE(design.elements[0].type, u"text"_s);
    QCOMPARE(design.elements[0].x, 312.0);
    QCOMPARE(design.elements[0].width, 320.0);
    QVERIFY(design.elements[1] == defaultElement(u"qr-code"_s));
    QCOMPARE(design.elements[1].x, 220.0);
    QCOMPARE(design.elements[1].width, 640.0);
}

void TestReferralPosterDesign::ids_data()
{
    QTest::addColumn<QByteArray>("elements");
    QTest::addColumn<QStringList>("ids");

    QTest::newRow("three alike") << QByteArray(R"([{"id": "a"}, {"id": "a"}, {"id": "a"}])")
                                 << QStringList{u"a"_s, u"a-2"_s, u"a-3"_s};
    QTest::newRow("a counter already taken")
        << QByteArray(R"([{"id": "a"}, {"id": "a-2"}, {"id": "a"}, {"id": "a-2"}])")
        << QStringList{u"a"_s, u"a-2"_s, u"a-3"_s, u"a-2-2"_s};
    QTest::newRow("space and exclamation mark")
        << QByteArray(R"([{"id": "big offer!"}])") << QStringList{u"big-offer-"_s};
    QTest::newRow("each character, not runs")
        << QByteArray(R"([{"id": "a  ..b"}])") << QStringList{u"a----b"_s};
    QTest::newRow("non-ASCII letters")
        << QByteArray(R"([{"id": "caf\u00e9_1"}])") << QStringList{u"caf-_1"_s};
    QTest::newRow("a pair of UTF-16 units")
        << QByteArray(R"([{"id": "x\ud83d\ude00"}])") << QStringList{u"x--"_s};
    QTest::newRow("an empty id is named by its index")
        << QByteArray(R"([{"id": ""}, {"id": "!"}])") << QStringList{u"element-0"_s, u"-"_s};
    QTest::newRow("a mistyped or missing id takes the default's by index")
        << QByteArray(R"([{"id": 7}, {}])") << QStringList{u"logo"_s, u"brand-name"_s};
    QTest::newRow("a default id twice")
        << QByteArray(R"([{"id": "logo"}, {"id": "logo"}])") << QStringList{u"logo"_s, u"logo-2"_s};
}

void TestReferralPosterDesign::ids()
{
    QFETCH(QByteArray, elements);
    QFETCH(QStringList, ids);
    const ReferralPosterDesign design = designOf("{\"elements\": " + elements + "}");
    // The restored QR element comes last.
    ids.append(u"qr-code"_s);
    QCOMPARE(idsOf(design.elements), ids);
}

void TestReferralPosterDesign::fallbackElement_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("fallbackId");
    QTest::addColumn<QString>("id");

    QTest::newRow("no id at index 3") << QByteArray("{}") << 3 << u"offer"_s << u"offer"_s;
    QTest::newRow("no id at index 9") << QByteArray("{}") << 9 << u"url"_s << u"url"_s;
    QTest::newRow("no id at index 12") << QByteArray("{}") << 12 << QString() << u"element-12"_s;
    QTest::newRow("default id elsewhere")
        << QByteArray(R"({"id": "headline"})") << 0 << u"headline"_s << u"headline"_s;
    QTest::newRow("default id past the defaults")
        << QByteArray(R"({"id": "qr-code"})") << 20 << u"qr-code"_s << u"qr-code"_s;
    QTest::newRow("unknown id at index 4")
        << QByteArray(R"({"id": "promo"})") << 4 << u"headline"_s << u"promo"_s;
    QTest::newRow("unknown id at index 10")
        << QByteArray(R"({"id": "promo"})") << 10 << QString() << u"promo"_s;
}

void TestReferralPosterDesign::fallbackElement()
{
    QFETCH(QByteArray, entry);
    QFETCH(int, index);
    QFETCH(QString, fallbackId);
    QFETCH(QString, id);

    Json json = Json::object();
    json["elements"] = Json::array();
    for (int i = 0; i < index; ++i)
        json["elements"].push_back(Json{{"id", "filler-" + std::to_string(i)}});
    json["elements"].push_back(testJson(entry));
    const ReferralPosterDesign design = ReferralPosterDesign::fromJson(json);

    ReferralPosterElement read = design.elements[index];
    ReferralPosterElement expected =
        fallbackId.isEmpty() ? ReferralPosterElement::fallback(index) : defaultElement(fallbackId);
    QCOMPARE(read.id, id);
    expected.id = id;
    QVERIFY(read == expected);
    if (fallbackId.isEmpty()) {
        QCOMPARE(read.content.en, u"Custom text"_s);
        QCOMPARE(read.content.zh, u"\u81ea\u5b9a\u4e49\u6587\u672c"_s);
    }
}

void TestReferralPosterDesign::fallbackValuesAreNotClamped()
{
    // A missing value is the fallback's as it is, even where the canvas is smaller.
    const ReferralPosterDesign design =
        designOf(R"({"width": 320, "height": 320, "elements": [{"id": "description", "y": 400}]})");
    QCOMPARE(design.elements[0].x, 426.0);
    QCOMPARE(design.elements[0].width, 580.0);
    QCOMPARE(design.elements[0].y, 312.0);
}

void TestReferralPosterDesign::content_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("zh");
    QTest::addColumn<QString>("en");

    const QString zh = u"\u81ea\u5b9a\u4e49\u6587\u672c"_s;
    QTest::newRow("a plain text") << QByteArray(R"("Hello")") << u"Hello"_s << u"Hello"_s;
    QTest::newRow("only English") << QByteArray(R"({"en": "Hi"})") << zh << u"Hi"_s;
    QTest::newRow("only Chinese") << QByteArray(R"({"zh": "\u4f60\u597d"})") << u"\u4f60\u597d"_s
                                  << u"Custom text"_s;
    QTest::newRow("both") << QByteArray(R"({"zh": "A", "en": "B", "fr": "C"})") << u"A"_s << u"B"_s;
    QTest::newRow("empty texts") << QByteArray(R"({"zh": "", "en": ""})") << QString() << QString();
    QTest::newRow("mistyped texts")
        << QByteArray(R"({"zh": 1, "en": ["x"]})") << zh << u"Custom text"_s;
    QTest::newRow("a number") << QByteArray("42") << zh << u"Custom text"_s;
    QTest::newRow("a list") << QByteArray(R"(["a"])") << zh << u"Custom text"_s;
}

void TestReferralPosterDesign::content()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, zh);
    QFETCH(QString, en);
    const ReferralPosterElement element = elementOf("{\"content\": " + content + "}");
    QCOMPARE(element.content.zh, zh);
    QCOMPARE(element.content.en, en);
}

void TestReferralPosterDesign::textsAreCutToTheirLimit()
{
    Json json = Json::object();
    json["content"] = std::string(1'500'001, 'x');
    QCOMPARE(elementOf(QByteArray::fromStdString(json.dump())).content.en.size(), 1'500'000);
    // Counted in UTF-16 units: the cut may fall inside a pair.
    json["content"] = std::string(1'499'999, 'x') + "\xf0\x9f\x98\x80";
    const QString cut = elementOf(QByteArray::fromStdString(json.dump())).content.zh;
    QCOMPARE(cut.size(), 1'500'000);
    QVERIFY(cut.back().isHighSurrogate());
}

void TestReferralPosterDesign::assetAcceptance_data()
{
    QTest::addColumn<QString>("asset");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("empty") << QString() << true;
    QTest::newRow("site-relative") << u"/files/poster.png"_s << true;
    QTest::newRow("network-path reference") << u"//cdn.test/x.png"_s << true;
    QTest::newRow("base64 WebP") << u"data:image/webp;base64,UklGRg=="_s << true;
    QTest::newRow("upper-case data URI") << u"DATA:IMAGE/PNG;BASE64,iVBORw0KGgo="_s << true;
    QTest::newRow("jpg") << u"data:image/jpg;base64,/9j/"_s << true;
    QTest::newRow("jpeg") << u"data:image/jpeg;base64,/9j/"_s << true;
    QTest::newRow("gif") << u"data:image/gif;base64,R0lG"_s << true;
    QTest::newRow("svg with a charset")
        << u"data:image/svg+xml;charset=utf-8,%3Csvg%2F%3E"_s << true;
    QTest::newRow("https") << u"https://cdn.test/x.png"_s << false;
    QTest::newRow("relative without a slash") << u"x.png"_s << false;
    QTest::newRow("text/plain data URI") << u"data:text/plain;base64,SGk="_s << false;
    QTest::newRow("image type without a semicolon") << u"data:image/png,abc"_s << false;
    QTest::newRow("svg without the plus") << u"data:image/svg;base64,PHN2Zz4="_s << false;
    QTest::newRow("a long s is not an s") << u"data:image/\u017fvg+xml;base64,PHN2Zz4="_s << false;
    QTest::newRow("javascript") << u"javascript:alert(1)"_s << false;
    QTest::newRow("at the limit") << u"/"_s + QString(1'499'999, u'a') << true;
    QTest::newRow("over the limit") << u"/"_s + QString(1'500'000, u'a') << false;
}

void TestReferralPosterDesign::assetAcceptance()
{
    QFETCH(QString, asset);
    QFETCH(bool, accepted);
    Json json = Json::object();
    json["assetUrl"] = asset;
    json["qr"] = Json{{"iconUrl", asset}};
    const ReferralPosterElement fallback = defaultElement(u"logo"_s);
    const ReferralPosterElement element =
        ReferralPosterElement::fromJson(json, fallback, 0, 1080, 1440);
    QCOMPARE(element.assetUrl, accepted ? asset : fallback.assetUrl);
    QCOMPARE(element.qr.iconUrl, accepted ? asset : QString());

    Json design = Json::object();
    design["background"] = Json{{"imageUrl", asset}};
    QCOMPARE(ReferralPosterDesign::fromJson(design).background.imageUrl,
             accepted ? asset : QString());
    // Anything but a text keeps the fallback.
    QCOMPARE(elementOf(R"({"assetUrl": 5})").assetUrl, QString());
}

void TestReferralPosterDesign::colours_data()
{
    QTest::addColumn<QByteArray>("colour");
    QTest::addColumn<QString>("stored");

    QTest::newRow("lower case") << QByteArray(R"("#a1b2c3")") << u"#a1b2c3"_s;
    QTest::newRow("upper case") << QByteArray(R"("#ABCDEF")") << u"#abcdef"_s;
    QTest::newRow("three digits") << QByteArray(R"("#abc")") << u"#fde047"_s;
    QTest::newRow("a name") << QByteArray(R"("red")") << u"#fde047"_s;
    QTest::newRow("not hexadecimal") << QByteArray(R"("#12345g")") << u"#fde047"_s;
    QTest::newRow("eight digits") << QByteArray(R"("#11223344")") << u"#fde047"_s;
    QTest::newRow("a leading blank") << QByteArray(R"(" #123456")") << u"#fde047"_s;
    QTest::newRow("a trailing line break") << QByteArray(R"("#123456\n")") << u"#fde047"_s;
    QTest::newRow("a number") << QByteArray("123456") << u"#fde047"_s;
    QTest::newRow("full-width digits")
        << QByteArray(R"("#\uff11\uff12\uff13\uff14\uff15\uff16")") << u"#fde047"_s;
}

void TestReferralPosterDesign::colours()
{
    QFETCH(QByteArray, colour);
    QFETCH(QString, stored);
    const ReferralPosterElement element =
        elementOf("{\"accentColor\": " + colour + ", \"qr\": {\"eyeColor\": " + colour + "}}");
    QCOMPARE(element.accentColor, stored);
    QCOMPARE(element.qr.eyeColor, stored == u"#fde047" ? u"#111827"_s : stored);
}

void TestReferralPosterDesign::booleans_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("glow");

    QTest::newRow("false") << QByteArray("false") << false << false;
    QTest::newRow("true") << QByteArray("true") << true << true;
    QTest::newRow("the text false") << QByteArray(R"("false")") << true << true;
    QTest::newRow("zero") << QByteArray("0") << true << true;
    QTest::newRow("null") << QByteArray("null") << true << true;
}

void TestReferralPosterDesign::booleans()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, visible);
    QFETCH(bool, glow);
    const ReferralPosterDesign design = designOf(
        "{\"background\": {\"glow\": " + value + "}, \"elements\": [{\"visible\": " + value +
        ", \"offer\": {\"accentVisible\": " + value + "}, \"qr\": {\"shadow\": " + value +
        ", \"iconEnabled\": " + value + "}}]}");
    QCOMPARE(design.background.glow, glow);
    const ReferralPosterElement &element = design.elements[0];
    QCOMPARE(element.visible, visible);
    QCOMPARE(element.offer.accentVisible, visible);
    QCOMPARE(element.qr.shadow, visible);
    QCOMPARE(element.qr.iconEnabled, visible);
}

void TestReferralPosterDesign::numbersAndChoices_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("clamped high")
        << QByteArray(R"({"opacity": 2, "fontSize": 999, "rotation": 400, "x": 5000})")
        << QByteArray(R"({"opacity": 1, "fontSize": 240, "rotation": 180, "x": 1072})");
    QTest::newRow("clamped low")
        << QByteArray(R"({"opacity": -1, "fontSize": 1, "rotation": -400, "width": 0})")
        << QByteArray(R"({"opacity": 0, "fontSize": 8, "rotation": -180, "width": 8})");
    QTest::newRow("numbers as texts")
        << QByteArray(R"({"opacity": "0.5", "fontWeight": "900", "lineHeight": true})")
        << QByteArray(R"({"opacity": 1, "fontWeight": 700, "lineHeight": 1.2})");
    QTest::newRow("reals kept") << QByteArray(R"({"lineHeight": 1.37, "letterSpacing": -2.5})")
                                << QByteArray(R"({"lineHeight": 1.37, "letterSpacing": -2.5})");
    QTest::newRow("choices are case-sensitive")
        << QByteArray(R"({"type": "QR", "textAlign": "Center", "fontFamily": "mono"})")
        << QByteArray(R"({"type": "text", "textAlign": "left", "fontFamily": "mono"})");
    QTest::newRow("unknown choices")
        << QByteArray(R"({"role": "hero", "visibilityCondition": "sometimes"})")
        << QByteArray(R"({"role": "custom", "visibilityCondition": "always"})");
    QTest::newRow("nested settings")
        << QByteArray(R"({"offer": {"gap": 500, "layout": "horizontal", "accentLength": 0},)"
                      R"( "qr": {"margin": 1, "errorCorrectionLevel": "q", "iconSize": 0.5}})")
        << QByteArray(R"({"offer": {"gap": 240, "layout": "horizontal", "accentLength": 0.1},)"
                      R"( "qr": {"margin": 2, "errorCorrectionLevel": "H", "iconSize": 0.28}})");
    QTest::newRow("nested settings not objects")
        << QByteArray(R"({"offer": "big", "qr": [1]})")
        << QByteArray(R"({"offer": {"gap": 32}, "qr": {"margin": 3}})");
}

void TestReferralPosterDesign::numbersAndChoices()
{
    QFETCH(QByteArray, json);
    QFETCH(QByteArray, expected);
    const Json written = elementOf(json).toJson();
    const Json expectedJson = testJson(expected);
    for (const auto &[key, value] : expectedJson.items()) {
        if (!value.is_object()) {
            QCOMPARE_JSON(written[key], value);
            continue;
        }
        for (const auto &[nestedKey, nestedValue] : value.items())
            QCOMPARE_JSON(written[key][nestedKey], nestedValue);
    }
}

void TestReferralPosterDesign::groups_data()
{
    QTest::addColumn<QByteArray>("design");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QStringList>("firstChildren");

    QTest::newRow("elementIds with a text and a number")
        << QByteArray(R"({"layoutGroups": [{"id": "g", "elementIds": ["offer", 5]}]})")
        << QStringList{u"g"_s} << QStringList{u"element:offer"_s};
    QTest::newRow("children win when one is an object")
        << QByteArray(
               R"({"layoutGroups": [{"id": "g", "children": [7, {"type": "group", "id": "h"}],)"
               R"( "elementIds": ["offer"]}]})")
        << QStringList{u"g"_s} << QStringList{u"group:h"_s};
    QTest::newRow("children without objects give way")
        << QByteArray(
               R"({"layoutGroups": [{"id": "g", "children": ["x"], "elementIds": ["a b"]}]})")
        << QStringList{u"g"_s} << QStringList{u"element:a-b"_s};
    QTest::newRow("children with empty ids stay the choice")
        << QByteArray(R"({"layoutGroups": [{"id": "g", "children": [{"id": ""}, {"id": 3}],)"
                      R"( "elementIds": ["offer"]}]})")
        << QStringList{u"g"_s} << QStringList{};
    QTest::newRow("child types")
        << QByteArray(R"({"layoutGroups": [{"id": "g", "children": [{"type": "Group", "id": "a"},)"
                      R"( {"id": "b"}, {"type": "group", "id": "c!"}]}]})")
        << QStringList{u"g"_s} << QStringList{u"element:a"_s, u"element:b"_s, u"group:c-"_s};
    QTest::newRow("a group without an id is dropped")
        << QByteArray(R"({"layoutGroups": [{"elementIds": ["offer"]}, {"id": 4}, {"id": "b"}]})")
        << QStringList{u"b"_s} << QStringList{};
    QTest::newRow("snake case when camel case is missing")
        << QByteArray(R"({"layout_groups": [{"id": "s"}]})") << QStringList{u"s"_s}
        << QStringList{};
    QTest::newRow("snake case when camel case is null")
        << QByteArray(R"({"layoutGroups": null, "layout_groups": [{"id": "s"}]})")
        << QStringList{u"s"_s} << QStringList{};
    QTest::newRow("no snake case when camel case is mistyped")
        << QByteArray(R"({"layoutGroups": "none", "layout_groups": [{"id": "s"}]})")
        << QStringList{} << QStringList{};
    QTest::newRow("camel case first")
        << QByteArray(R"({"layoutGroups": [{"id": "c"}], "layout_groups": [{"id": "s"}]})")
        << QStringList{u"c"_s} << QStringList{};
    QTest::newRow("the first twelve, then those without an id dropped")
        << QByteArray(R"({"layoutGroups": [{"id": "1"}, {}, {"id": "3"}, {"id": "4"}, {"id": "5"},)"
                      R"( {"id": "6"}, {"id": "7"}, {"id": "8"}, {"id": "9"}, {"id": "10"},)"
                      R"( {"id": "11"}, {"id": "12"}, {"id": "13"}]})")
        << QStringList{u"1"_s,
                       u"3"_s,
                       u"4"_s,
                       u"5"_s,
                       u"6"_s,
                       u"7"_s,
                       u"8"_s,
                       u"9"_s,
                       u"10"_s,
                       u"11"_s,
                       u"12"_s}
        << QStringList{};
}

void TestReferralPosterDesign::groups()
{
    QFETCH(QByteArray, design);
    QFETCH(QStringList, groups);
    QFETCH(QStringList, firstChildren);
    const ReferralPosterDesign read = designOf(design);
    QStringList ids;
    for (const ReferralPosterLayoutGroup &group : read.layoutGroups)
        ids.append(group.id);
    QCOMPARE(ids, groups);
    QStringList children;
    if (!read.layoutGroups.isEmpty()) {
        for (const ReferralPosterLayoutChild &child : read.layoutGroups[0].children)
            children.append(child.type + u':' + child.id);
    }
    QCOMPARE(children, firstChildren);
}

void TestReferralPosterDesign::groupKeepsItsFirstThousandChildren()
{
    Json group = Json{{"id", "g"}, {"elementIds", Json::array()}, {"gap", 600}, {"width", 1}};
    for (int i = 0; i < 1500; ++i)
        group["elementIds"].push_back("e" + std::to_string(i));
    const ReferralPosterLayoutGroup read = ReferralPosterLayoutGroup::fromJson(group);
    QCOMPARE(read.children.size(), 1000);
    QCOMPARE(read.children.back().id, u"e999"_s);
    QCOMPARE(read.gap, 512.0);
    QCOMPARE(read.width, 24.0);
    QCOMPARE(read.alignItems, u"center"_s);
}

void TestReferralPosterDesign::defaultDesignTable_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QRectF>("box");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("font");
    QTest::addColumn<QString>("colours");

    QTest::newRow("logo") << 0 << u"logo"_s << u"image/logo"_s << QRectF(66, 58, 112, 112)
                          << u"Custom text"_s << u"sans 40 700 1.2 left"_s
                          << u"#ffffff #ffffff #c084fc"_s;
    QTest::newRow("brand-name") << 1 << u"brand-name"_s << u"text/brandName"_s
                                << QRectF(206, 78, 250, 64) << u"KESTRIN"_s
                                << u"sans 54 800 1 left"_s << u"#ffffff #ffffff #c084fc"_s;
    QTest::newRow("eyebrow") << 2 << u"eyebrow"_s << u"text/eyebrow"_s << QRectF(208, 137, 420, 36)
                             << u"{{eyebrow}}"_s << u"sans 24 600 1.1 left"_s
                             << u"#d8d7f2 #d8d7f2 #d8d7f2"_s;
    QTest::newRow("offer") << 3 << u"offer"_s << u"offer/offer"_s << QRectF(72, 236, 300, 252)
                           << u"{{offerLabel}}\n{{offerValue}}"_s << u"sans 76 900 1.2 left"_s
                           << u"#fde047 #fde047 #fde047"_s;
    QTest::newRow("headline") << 4 << u"headline"_s << u"text/headline"_s
                              << QRectF(424, 264, 584, 132) << u"{{headline}}"_s
                              << u"sans 54 800 1.22 left"_s << u"#ffffff #ffffff #c084fc"_s;
    QTest::newRow("description") << 5 << u"description"_s << u"text/description"_s
                                 << QRectF(426, 405, 580, 92) << u"{{description}}"_s
                                 << u"sans 30 600 1.45 left"_s << u"#e8e7f7 #e8e7f7 #e8e7f7"_s;
    QTest::newRow("qr-code") << 6 << u"qr-code"_s << u"qr/qr"_s << QRectF(220, 610, 640, 640)
                             << u"Custom text"_s << u"sans 40 700 1.2 left"_s
                             << u"#111827 #111827 #111827"_s;
    QTest::newRow("call-to-action")
        << 7 << u"call-to-action"_s << u"text/callToAction"_s << QRectF(80, 1281, 920, 58)
        << u"{{callToAction}}"_s << u"sans 42 800 1.15 center"_s << u"#ffffff #ffffff #c084fc"_s;
    QTest::newRow("scan-hint") << 8 << u"scan-hint"_s << u"text/scanHint"_s
                               << QRectF(80, 1341, 920, 38) << u"{{scanHint}}"_s
                               << u"sans 25 500 1.2 center"_s << u"#d8d7f2 #d8d7f2 #d8d7f2"_s;
    QTest::newRow("url") << 9 << u"url"_s << u"text/url"_s << QRectF(80, 1391, 920, 30)
                         << u"{{url}}"_s << u"mono 21 500 1 center"_s
                         << u"#aaa8cf #aaa8cf #aaa8cf"_s;
}

void TestReferralPosterDesign::defaultDesignTable()
{
    QFETCH(int, index);
    QFETCH(QString, id);
    QFETCH(QString, type);
    QFETCH(QRectF, box);
    QFETCH(QString, content);
    QFETCH(QString, font);
    QFETCH(QString, colours);

    const ReferralPosterDesign design = defaultReferralPosterDesign();
    QCOMPARE(design.width, 1080);
    QCOMPARE(design.height, 1440);
    QCOMPARE(design.elements.size(), 10);
    QVERIFY(design.layoutGroups.isEmpty());
    QVERIFY(design.background == ReferralPosterBackground());
    QCOMPARE(design.background.gradientAngle, 135.0);

    const ReferralPosterElement &element = design.elements[index];
    QCOMPARE(element.id, id);
    QCOMPARE(element.type + u'/' + element.role, type);
    QCOMPARE(QRectF(element.x, element.y, element.width, element.height), box);
    QCOMPARE(element.content.en, content);
    if (content != u"Custom text")
        QCOMPARE(element.content.zh, content);
    QCOMPARE(u"%1 %2 %3 %4 %5"_s.arg(element.fontFamily)
                 .arg(element.fontSize)
                 .arg(element.fontWeight)
                 .arg(element.lineHeight)
                 .arg(element.textAlign),
             font);
    QCOMPARE(element.color + u' ' + element.textGradientFrom + u' ' + element.textGradientTo,
             colours);
    QVERIFY(element.offer == ReferralPosterOfferSettings());
    QVERIFY(element.qr == ReferralPosterQrSettings());
    QCOMPARE(element.visibilityCondition, id == u"offer" ? u"hasOffer"_s : u"always"_s);
    QCOMPARE(element.assetUrl, id == u"logo" ? u"/brand/icon.svg"_s : QString());
}

void TestReferralPosterDesign::defaultElementsSnapshot()
{
    Json elements = Json::array();
    for (const ReferralPosterElement &element : defaultReferralPosterDesign().elements)
        elements.push_back(element.toJson());
    const QString path =
        TestPaths::source(KESTRIN_REFERRAL_SNAPSHOTS) + u"/default_elements.json"_s;
    if (qEnvironmentVariableIsSet("KESTRIN_UPDATE_SNAPSHOTS")) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(QByteArray::fromStdString(elements.dump(2) + "\n"));
    }
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    const std::optional<Json> snapshot = parseJson(file.readAll());
    QVERIFY(snapshot.has_value());
    QCOMPARE_JSON(elements, *snapshot);
    // Written key by key, so the order of the keys is part of the snapshot too.
    QCOMPARE(elements.dump(), snapshot->dump());
}

void TestReferralPosterDesign::elementReadsBackFromItsOwnJson_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("changes");

    for (int i = 0; i < 10; ++i)
        QTest::addRow("default %d", i) << i << QByteArray("{}");
    QTest::newRow("every kind of value changed")
        << 12
        << QByteArray(
               R"({"id": "promo_1", "type": "offer", "role": "offer", "x": 10.25, "y": 1,)"
               R"( "width": 777.5, "height": 9, "rotation": -33.3, "visible": false,)"
               R"( "visibilityCondition": "noOffer", "opacity": 0.4,)"
               R"( "content": {"zh": "\u4f18\u60e0", "en": "Deal {{offerValue}}"},)"
               R"( "assetUrl": "data:image/png;base64,iVBO", "textFillMode": "gradient",)"
               R"( "offer": {"layout": "horizontal", "accentPosition": "top"},)"
               R"( "qr": {"moduleStyle": "dots", "iconSource": "custom", "iconUrl": "/i.png"}})");
}

void TestReferralPosterDesign::elementReadsBackFromItsOwnJson()
{
    QFETCH(int, index);
    QFETCH(QByteArray, changes);
    const ReferralPosterElement fallback = index < 10
                                               ? defaultReferralPosterDesign().elements[index]
                                               : ReferralPosterElement::fallback(index);
    const ReferralPosterElement element =
        ReferralPosterElement::fromJson(testJson(changes), fallback, index, 1080, 1440);
    const ReferralPosterElement readBack = ReferralPosterElement::fromJson(
        element.toJson(), ReferralPosterElement::fallback(99), 99, 1080, 1440);
    QVERIFY(readBack == element);
    QCOMPARE_JSON(readBack.toJson(), element.toJson());
    QCOMPARE(int(element.toJson().size()), 35);
}

void TestReferralPosterDesign::isDisplayed_data()
{
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<QString>("offerValue");
    QTest::addColumn<bool>("displayed");

    QTest::newRow("plain") << QByteArray("{}") << QString() << true;
    QTest::newRow("hidden") << QByteArray(R"({"visible": false})") << u"10%"_s << false;
    QTest::newRow("opacity 0") << QByteArray(R"({"opacity": 0})") << u"10%"_s << false;
    QTest::newRow("faint") << QByteArray(R"({"opacity": 0.01})") << u"10%"_s << true;
    QTest::newRow("hasOffer with an offer")
        << QByteArray(R"({"visibilityCondition": "hasOffer"})") << u"10%"_s << true;
    QTest::newRow("hasOffer with blanks")
        << QByteArray(R"({"visibilityCondition": "hasOffer"})") << u"  \t\u00a0 "_s << false;
    QTest::newRow("hasOffer with a byte-order mark")
        << QByteArray(R"({"visibilityCondition": "hasOffer"})") << u"\ufeff"_s << false;
    QTest::newRow("hasOffer without")
        << QByteArray(R"({"visibilityCondition": "hasOffer"})") << QString() << false;
    QTest::newRow("noOffer with blanks")
        << QByteArray(R"({"visibilityCondition": "noOffer"})") << u"   "_s << true;
    QTest::newRow("noOffer with an offer")
        << QByteArray(R"({"visibilityCondition": "noOffer"})") << u" 5 "_s << false;
    QTest::newRow("noOffer but hidden")
        << QByteArray(R"({"visibilityCondition": "noOffer", "visible": false})") << QString()
        << false;
}

void TestReferralPosterDesign::isDisplayed()
{
    QFETCH(QByteArray, element);
    QFETCH(QString, offerValue);
    QFETCH(bool, displayed);
    ReferralPosterCopy copy;
    copy.offerValue = offerValue;
    QCOMPARE(elementOf(element).isDisplayed(copy), displayed);
}

void TestReferralPosterDesign::resolvedContent_data()
{
    QTest::addColumn<QString>("zh");
    QTest::addColumn<QString>("en");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("resolved");

    QTest::newRow("English") << u"\u6807\u9898 {{headline}}"_s << u"Title {{headline}}"_s << u"en"_s
                             << u"Title Earn more"_s;
    QTest::newRow("Chinese") << u"\u6807\u9898 {{headline}}"_s << u"Title {{headline}}"_s << u"zh"_s
                             << u"\u6807\u9898 Earn more"_s;
    QTest::newRow("another language reads English")
        << u"zh"_s << u"{{eyebrow}}"_s << u"fr"_s << u"Invite"_s;
    QTest::newRow("no content") << QString() << QString() << u"en"_s << QString();
    QTest::newRow("every placeholder")
        << QString()
        << u"{{brandName}}|{{eyebrow}}|{{headline}}|{{offerLabel}}|{{offerValue}}|"
           "{{description}}|{{callToAction}}|{{scanHint}}|{{url}}"_s
        << u"en"_s
        << u"KESTRIN|Invite|Earn more|Bonus|{{url}} 20%|Share it|Join|Scan me|kestrin.test/r/ab?c=1"_s;
    QTest::newRow("an unknown name stays") << QString() << u"{{name}} {{ headline }}{{Headline}}"_s
                                           << u"en"_s << u"{{name}} {{ headline }}{{Headline}}"_s;
    QTest::newRow("extra braces") << QString() << u"{{{headline}}}"_s << u"en"_s
                                  << u"{Earn more}"_s;
    QTest::newRow("one pass") << QString() << u"{{offerValue}}{{url}}"_s << u"en"_s
                              << u"{{url}} 20%kestrin.test/r/ab?c=1"_s;
    QTest::newRow("unclosed") << QString() << u"{{headline} {{"_s << u"en"_s << u"{{headline} {{"_s;
}

void TestReferralPosterDesign::resolvedContent()
{
    QFETCH(QString, zh);
    QFETCH(QString, en);
    QFETCH(QString, language);
    QFETCH(QString, resolved);
    ReferralPosterElement element = ReferralPosterElement::fallback(0);
    element.content = {zh, en};
    ReferralPosterCopy copy;
    copy.eyebrow = u"Invite"_s;
    copy.headline = u"Earn more"_s;
    copy.offerLabel = u"Bonus"_s;
    copy.offerValue = u"{{url}} 20%"_s;
    copy.description = u"Share it"_s;
    copy.callToAction = u"Join"_s;
    copy.scanHint = u"Scan me"_s;
    QCOMPARE(element.resolvedContent(copy, language, u"https://kestrin.test:8443/r/ab?c=1#top"_s),
             resolved);
}

void TestReferralPosterDesign::readableUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("readable");

    QTest::newRow("port, query and fragment")
        << u"https://user:secret@Kestrin.Test:8443/r/AbC?code=x1&y=2#frag"_s
        << u"kestrin.test/r/AbC?code=x1&y=2"_s;
    QTest::newRow("host only") << u"https://kestrin.test"_s << u"kestrin.test"_s;
    QTest::newRow("trailing slash") << u"http://kestrin.test/"_s << u"kestrin.test/"_s;
    QTest::newRow("empty query") << u"https://kestrin.test/r?"_s << u"kestrin.test/r?"_s;
    QTest::newRow("not a URL") << u"not a url"_s << u"not a url"_s;
    QTest::newRow("no host") << u"mailto:someone@kestrin.test"_s
                             << u"mailto:someone@kestrin.test"_s;
    QTest::newRow("path only") << u"/r/abc"_s << u"/r/abc"_s;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("unparsable") << u"http://[::1/x"_s << u"http://[::1/x"_s;
}

void TestReferralPosterDesign::readableUrl()
{
    QFETCH(QString, url);
    QFETCH(QString, readable);
    QCOMPARE(readableReferralPosterUrl(url), readable);
}

QTEST_APPLESS_MAIN(TestReferralPosterDesign)
#include "tst_referral_poster_design.moc"
