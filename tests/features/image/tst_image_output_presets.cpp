/*
 * Checks how a model's JSON parameter list decides which output presets it offers and which one is
 * chosen first. Test rows hold a parameters array as text, modelWith() parses it into an
 * ImageModelInfo, and keysOf() reduces the presets that come back to their keys for comparison.
 * The checks build on one another: the full table, then the filter by parameters, then the model's
 * own default, then the narrowing by scenario and asset type. The tests share nothing but the
 * constant key list.
 */
#include "features/image/image_model_info.h"
#include "features/image/image_output_preset.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace ImageStudio;

namespace {

// The text replaces %1 inside the model object, so it must itself be a valid JSON array, such as
// [] for a model without parameters.
ImageModelInfo modelWith(const QString &parameters)
{
    return ImageModelInfo::fromJson(
        Json::parse(uR"({"id": "m", "parameters": %1})"_s.arg(parameters).toStdString()));
}

// The order of the presets is kept, so comparing two key lists checks the order as well as the
// members.
QStringList keysOf(const QList<ImageOutputPreset> &presets)
{
    QStringList keys;
    for (const ImageOutputPreset &preset : presets)
        keys.append(preset.key);
    return keys;
}

// Holds the keys in table order. table() compares it with the whole preset table, and the rows for
// a model with an open size expect it unchanged, so a preset added to the table needs its key here
// at the same place.
const QStringList kAllKeys = {
    u"square"_s,
    u"landscape"_s,
    u"portrait"_s,
    u"wide"_s,
    u"vertical"_s,
    u"standard"_s,
    u"classic_portrait"_s,
    u"social_portrait"_s,
    u"social_landscape"_s,
    u"cinema"_s,
    u"panorama"_s,
    u"tall"_s,
    u"mobile_landscape"_s,
    u"mobile_portrait"_s,
    u"auto"_s,
};

} // namespace

// Which output formats a model offers, and which one is chosen first.
class TestImageOutputPresets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void table();
    void supported_data();
    void supported();
    void modelDefault_data();
    void modelDefault();
    void scenarioPresets_data();
    void scenarioPresets();
};

void TestImageOutputPresets::table()
{
    const QList<ImageOutputPreset> &presets = imageOutputPresets();
    // Comes first because a failed QCOMPARE leaves the function: once the 15 keys match, the
    // indexes 9 and 13 below are in range.
    QCOMPARE(keysOf(presets), kAllKeys);
    // The size is the ratio rounded to whole pixels: 2048 * 9 / 21 = 877.7, so 878. The next one
    // is exact: 900 * 19.5 / 9 = 1950.
    QCOMPARE(presets[9], (ImageOutputPreset{u"cinema"_s, u"2048x878"_s, u"1K"_s, u"21:9"_s}));
    QCOMPARE(presets[13],
             (ImageOutputPreset{u"mobile_portrait"_s, u"900x1950"_s, u"1K"_s, u"9:19.5"_s}));
    for (const ImageOutputPreset &preset : presets)
        QCOMPARE(preset.resolution, u"1K"_s);
}

void TestImageOutputPresets::supported_data()
{
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("no output parameter")
        << uR"([{"name": "quality", "enum": ["hd"]}])"_s << QStringList();
    // The ratio 16:9 alone would offer "wide", but a size enum takes precedence and the ratio is
    // not consulted.
    QTest::newRow("size enum decides alone")
        << uR"([{"name": "size", "enum": ["1024x1024", "auto"]},
               {"name": "aspect_ratio", "enum": ["16:9"]}])"_s
        << QStringList{u"square"_s, u"auto"_s};
    // The bare number 1024 matches no preset and must not spoil the rest of the enum; only the
    // text 1536x1024 is matched.
    QTest::newRow("size enum of numbers and texts")
        << uR"([{"name": "size", "enum": [1024, "1536x1024"]}])"_s << QStringList{u"landscape"_s};
    QTest::newRow("ratio enum without size or resolution")
        << uR"([{"name": "aspect_ratio", "enum": ["16:9", "9:16"]}])"_s
        << QStringList{u"wide"_s, u"vertical"_s};
    // The presets all have the resolution 1K, so an enum of 2K and 4K leaves none of them. In the
    // next row 1K is present and the ratio enum makes the choice.
    QTest::newRow("resolution without 1K")
        << uR"([{"name": "resolution", "enum": ["2K", "4K"]}])"_s << QStringList();
    QTest::newRow("resolution with 1K and a ratio")
        << uR"([{"name": "resolution", "enum": ["1K", "2K"]},
               {"name": "aspect_ratio", "enum": ["1:1", "auto"]}])"_s
        << QStringList{u"square"_s, u"auto"_s};
    // A size without an enum sets no limit, so the whole table is offered.
    QTest::newRow("open size") << uR"([{"name": "size", "type": "string"}])"_s << kAllKeys;
    // With two parameters of the same name the later one is ignored, so its "auto" does not appear
    // in the result.
    QTest::newRow("the first size counts")
        << uR"([{"name": "size", "enum": ["1024x1792"]}, {"name": "size", "enum": ["auto"]}])"_s
        << QStringList{u"vertical"_s};
}

void TestImageOutputPresets::supported()
{
    QFETCH(QString, parameters);
    QFETCH(QStringList, keys);
    const ImageModelInfo model = modelWith(parameters);
    // The free function and the model's own method must give the same list for the same
    // parameters.
    QCOMPARE(keysOf(supportedImageOutputPresets(model.parameters)), keys);
    QCOMPARE(keysOf(model.outputPresets()), keys);
}

void TestImageOutputPresets::modelDefault_data()
{
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<QString>("key");
    // No presets means an empty optional, which modelDefault() turns into an empty key.
    QTest::newRow("no presets") << uR"([])"_s << QString();
    QTest::newRow("size default")
        << uR"([{"name": "size", "enum": ["1024x1024", "1792x1024"], "default": "1792x1024"}])"_s
        << u"wide"_s;
    // The default is matched by ratio here, and it wins although 1:1 stands first in the enum.
    QTest::newRow("ratio default")
        << uR"([{"name": "aspect_ratio", "enum": ["1:1", "3:4", "9:16"], "default": "9:16"}])"_s
        << u"vertical"_s;
    // "portrait" is neither a size nor a ratio: a default may also be the key of a preset. Without
    // an enum the whole table is there to search.
    QTest::newRow("default naming a key")
        << uR"([{"name": "aspect_ratio", "default": "portrait"}])"_s << u"portrait"_s;
    // 1024x1024 would be "square", but the enum lacks it, so the choice falls back to the first
    // preset offered, 1024x1536.
    QTest::newRow("default not offered")
        << uR"([{"name": "size", "enum": ["1024x1536", "auto"], "default": "1024x1024"}])"_s
        << u"portrait"_s;
    QTest::newRow("no default") << uR"([{"name": "aspect_ratio", "enum": ["2:1", "1:2"]}])"_s
                                << u"panorama"_s;
}

void TestImageOutputPresets::modelDefault()
{
    QFETCH(QString, parameters);
    QFETCH(QString, key);
    const std::optional<ImageOutputPreset> preset = modelWith(parameters).defaultOutputPreset();
    QCOMPARE(preset ? preset->key : QString(), key);
}

void TestImageOutputPresets::scenarioPresets_data()
{
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<ImageScenario>("scenario");
    QTest::addColumn<QString>("assetType");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("defaultKey");
    // A model that accepts any size and prefers 1792x1024, which is "wide". It shows when a
    // scenario keeps the model's default and when it overrides it.
    const QString open = uR"([{"name": "size", "type": "string", "default": "1792x1024"}])"_s;
    // An app icon allows only the square, so the model's "wide" default cannot be used and the
    // square is chosen.
    QTest::newRow("icon: app icon") << open << ImageScenario::iconMaker << u"app_icon"_s
                                    << QStringList{u"square"_s} << u"square"_s;
    // Three presets remain for this asset type, and the model's "wide" default is among them, so
    // it stays.
    QTest::newRow("icon: feature illustration")
        << open << ImageScenario::iconMaker << u"feature_illustration"_s
        << QStringList{u"square"_s, u"wide"_s, u"standard"_s} << u"wide"_s;
    // When the model lacks the one preset the asset type allows, the list is empty and there is no
    // default; the model's 16:9 is not used in its place.
    QTest::newRow("icon: without a square")
        << uR"([{"name": "aspect_ratio", "enum": ["16:9"]}])"_s << ImageScenario::iconMaker
        << u"app_icon"_s << QStringList() << QString();
    QTest::newRow("styling: classic portrait over the model's default")
        << open << ImageScenario::virtualStyling << QString() << kAllKeys << u"classic_portrait"_s;
    // The preference of the scenario applies only if the model offers that preset; otherwise the
    // model's own default, 9:16, decides.
    QTest::newRow("styling without a classic portrait")
        << uR"([{"name": "aspect_ratio", "enum": ["1:1", "9:16"], "default": "9:16"}])"_s
        << ImageScenario::virtualStyling << QString() << QStringList{u"square"_s, u"vertical"_s}
        << u"vertical"_s;
    QTest::newRow("text to image: the model's default found through aspect_ratio")
        << uR"([{"name": "aspect_ratio", "enum": ["1:1", "4:3", "21:9"], "default": "21:9"}])"_s
        << ImageScenario::textToImage << QString()
        << QStringList{u"square"_s, u"standard"_s, u"cinema"_s} << u"cinema"_s;
    QTest::newRow("no output parameter")
        << uR"([{"name": "seed", "type": "integer"}])"_s << ImageScenario::textToImage << QString()
        << QStringList() << QString();
}

void TestImageOutputPresets::scenarioPresets()
{
    QFETCH(QString, parameters);
    QFETCH(ImageScenario, scenario);
    QFETCH(QString, assetType);
    QFETCH(QStringList, keys);
    QFETCH(QString, defaultKey);
    const ImageModelInfo model = modelWith(parameters);
    QCOMPARE(keysOf(outputPresetsFor(&model, scenario, assetType)), keys);
    const std::optional<ImageOutputPreset> preset =
        defaultOutputPresetFor(&model, scenario, assetType);
    QCOMPARE(preset ? preset->key : QString(), defaultKey);

    // Without a model there is nothing to offer, whatever the scenario and asset type. This runs
    // again for each row.
    QVERIFY(outputPresetsFor(nullptr, scenario, assetType).isEmpty());
    QCOMPARE(defaultOutputPresetFor(nullptr, scenario, assetType), std::nullopt);
}

// No widgets are used, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestImageOutputPresets)
#include "tst_image_output_presets.moc"
