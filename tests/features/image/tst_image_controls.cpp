/*
 * Drives the image page's controls with clicks and key presses, then checks both the settings held
 * by the page state and what the widgets show. ControlsHarness puts the scenario controls on the
 * harness's host page; a test picks a scenario on the state, calls layOut so the matching controls
 * exist and have a size, and finds them by object name. Those names are part of what is tested, as
 * several carry a translated label or the current value. Parameter, export and preview tests use
 * the plain ImageViewHarness with fake service replies instead, and the last test writes pictures
 * to disk.
 */
#include "image_view_harness.h"

#include "features/image/image_share_sheet.h"
#include "features/image/page/image_advanced_parameters.h"
#include "features/image/page/image_aspect_ratio_tile.h"
#include "features/image/page/image_color_choice.h"
#include "features/image/page/image_color_selection_row.h"
#include "features/image/page/image_hex_color.h"
#include "features/image/page/image_icon_export_sheet.h"
#include "features/image/page/image_icon_preview.h"
#include "features/image/page/image_option_catalog.h"
#include "features/image/page/image_option_grid.h"
#include "features/image/page/image_scenario_controls.h"
#include "features/image/page/image_surface.h"
#include "features/image/page/image_text_input_dialog.h"
#include "features/image/page/image_visual_option_card.h"

#include "core/detached_task.h"
#include "platform/controls/choice_chip.h"

#include "platform/desktop/modal_select_field.h"
#include "platform/desktop/modal_select_menu.h"
#include "support/json_compare.h"

#include "support/button_drive.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace ImageStudio;

namespace {

// Records what it is handed, as a share sheet would show it.
class RecordingShareSheet : public ImageShareSheet
{
public:
    // Never suspends, and QCoro tasks start at once, so the file is already recorded when the call
    // returns.
    QCoro::Task<> share(QWidget *, File file) override
    {
        shared.append(file);
        co_return;
    }
    QList<File> shared;
};

// Controls over a state, in a scroll area as on the page.
struct ControlsHarness : ImageViewHarness
{
    // The base constructor has finished by now, so both the state and the host exist. The height
    // of 2400 is a starting value that layOut replaces.
    explicit ControlsHarness(const AppStrings &texts = AppStrings::english(),
                             VantleBrightness brightness = VantleBrightness::Light)
        : ImageViewHarness(texts, brightness)
    {
        controls = new ImageScenarioControls(*state, host);
        controls->setGeometry(0, 0, 760, 2400);
        controls->show();
    }

    template <typename T> T *find(const QString &name) const
    {
        return controls->findChild<T *>(name);
    }

    // Call this after changing the state and before looking controls up. The first wait runs
    // events the change has posted; the second runs those from the new geometry. heightForWidth
    // gives -1 for a widget without such a height, and then the size hint plus 2000 pixels is used
    // so that the content has room.
    void layOut(int width = 760)
    {
        QTest::qWait(0);
        controls->setGeometry(0,
                              0,
                              width,
                              controls->heightForWidth(width) > 0
                                  ? controls->heightForWidth(width)
                                  : controls->sizeHint().height() + 2000);
        QTest::qWait(0);
    }

    ImageScenarioControls *controls = nullptr;
};

// Opens field's menu, checks its key and picks the option at row, as a user would.
void chooseOption(ModalSelectField *field, int row)
{
    // A failed check in this function returns from here alone: the test is marked as failed, but
    // its body carries on after the call.
    QTest::mouseClick(field, Qt::LeftButton);
    QCoreApplication::processEvents();
    ModalSelectMenu *menu = field->menu();
    QVERIFY(menu);
    QCOMPARE(menu->objectName(), u"image-creation-selection-modal"_s);
    QListView *list = menu->optionList();
    // A row has no valid rectangle until the list has laid itself out, so this retries before the
    // click position is taken from it.
    QTRY_VERIFY(list->visualRect(list->model()->index(row, 0)).isValid());
    // visualRect is in viewport coordinates, so the click goes to the viewport and not to the list
    // itself.
    QTest::mouseClick(list->viewport(),
                      Qt::LeftButton,
                      {},
                      list->visualRect(list->model()->index(row, 0)).center());
    QTRY_VERIFY(!field->isMenuOpen());
}

} // namespace

// Qt Test runs the private slots as test functions, and a slot ending in _data fills the table for
// the slot of the same name, which then runs once per row. The tests build their own harness or
// widgets and share no members, so they do not depend on the order in which they run.
class TestImageControls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void selectionRules_data();
    void selectionRules();
    void sixProductsAtMost();
    void assetTypeResetsItsSettings();
    void customPaletteStartsWithAColour();
    void modelSourceClearsTheReference();
    void catalogueTilesAreKeyedAndResolved();
    void gridColumns_data();
    void gridColumns();
    void ratioTiles_data();
    void ratioTiles();
    void transparentShownAsSolidAndKept();
    void chipKeysFollowTheLanguage();

    void hexColors_data();
    void hexColors();
    void colorDialogKeepsInvalidTextOpen();
    void fullColorRow();
    void customColorEqualToAPreset();
    void customProductColor();
    void checkFollowsBrightness();

    void parameters();
    void parameterWithoutEditablesIsHidden();

    void exportDefaultsAndShare();
    void exportSendsANumericSize();
    void exportNameIsMadeSafe_data();
    void exportNameIsMadeSafe();
    void previewWithoutAStorageKeyOffersNoExport();
    void brandBackgroundFallsBackToPrimary();

    void screenshots_data();
    void screenshots();
};

void TestImageControls::selectionRules_data()
{
    // The scenario travels as an int and is cast back in the test. The field column is a short
    // word that tells the test which setting to read; it is not the setting's own name.
    QTest::addColumn<int>("scenario");
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("taps");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("expected");
    const auto row = [](const char *name,
                        ImageScenario scenario,
                        const QString &control,
                        int taps,
                        const QString &field,
                        const QStringList &expected) {
        QTest::newRow(name) << int(scenario) << control << taps << field << expected;
    };
    row("single choice takes the key",
        ImageScenario::productReshoot,
        u"image-creation-reshoot-beach"_s,
        1,
        u"reshoot"_s,
        {u"beach"_s});
    row("single choice kept on a second tap",
        ImageScenario::productReshoot,
        u"image-creation-reshoot-all_white"_s,
        1,
        u"reshoot"_s,
        {u"all_white"_s});
    // One tap empties the list, so variations may all be switched off. The styling and product
    // rows further down differ: there the last entry cannot be removed.
    row("variation toggles off to none",
        ImageScenario::varyImage,
        u"image-creation-variation-lighting"_s,
        1,
        u"variation"_s,
        {});
    // Lighting is already chosen in a new state, so the tap on pose appends to it and gives
    // lighting, pose in that order.
    row("variation toggles on",
        ImageScenario::varyImage,
        u"image-creation-variation-pose"_s,
        1,
        u"variation"_s,
        {u"lighting"_s, u"pose"_s});
    row("the last styling scene stays",
        ImageScenario::virtualStyling,
        u"image-creation-styling-scene-warm_studio"_s,
        1,
        u"scene"_s,
        {u"warm_studio"_s});
    // Two taps on the same tile: the first adds city_street next to warm_studio, the second takes
    // it out again, which is allowed because one scene remains.
    row("a second styling scene adds",
        ImageScenario::virtualStyling,
        u"image-creation-styling-scene-city_street"_s,
        2,
        u"scene"_s,
        {u"warm_studio"_s});
    row("the last light stays",
        ImageScenario::virtualStyling,
        u"image-creation-styling-light-auto"_s,
        1,
        u"light"_s,
        {u"auto"_s});
    row("the last product stays",
        ImageScenario::brandMerch,
        u"image-creation-brand-product-t_shirt"_s,
        1,
        u"products"_s,
        {u"t_shirt"_s});
    // As with the scenes, the poster is added by the first tap and removed by the second, leaving
    // the t_shirt that was there from the start.
    row("a product adds and leaves",
        ImageScenario::brandMerch,
        u"image-creation-brand-product-poster"_s,
        2,
        u"products"_s,
        {u"t_shirt"_s});
    // This control's name holds the visible English label, \"Image count\", so the row relies on
    // the harness's default English strings.
    row("image count",
        ImageScenario::virtualStyling,
        u"image-creation-Image count-2"_s,
        1,
        u"count"_s,
        {u"2"_s});
}

void TestImageControls::selectionRules()
{
    QFETCH(int, scenario);
    QFETCH(QString, control);
    QFETCH(int, taps);
    QFETCH(QString, field);
    QFETCH(QStringList, expected);
    // Every row is repeated for each way of operating a button. A new harness each time keeps the
    // taps of one way from counting towards the next.
    for (const QString &way : ButtonDrive::ways()) {
        ControlsHarness harness;
        harness.state->selectScenario(ImageScenario(scenario));
        harness.layOut();
        for (int tap = 0; tap < taps; ++tap) {
            // Looked up again for each tap and not kept, so the test does not hold a pointer to a
            // control that the previous tap's change may have replaced.
            auto *button = harness.find<QAbstractButton>(control);
            QVERIFY2(button, qPrintable(control));
            QVERIFY(ButtonDrive::drive(button, way));
            QTest::qWait(0);
        }
        const ImageScenarioSettings &s = harness.state->settings();
        // Single values are wrapped in a one-element list, so one comparison serves both
        // single-choice and multiple-choice settings.
        QStringList actual;
        if (field == u"reshoot")
            actual = {s.reshootScene};
        else if (field == u"variation")
            actual = s.variationTypes;
        else if (field == u"scene")
            actual = s.stylingScenes;
        else if (field == u"light")
            actual = s.stylingLightings;
        else if (field == u"products")
            actual = s.merchProducts;
        else if (field == u"count")
            actual = {QString::number(s.stylingLookCount)};
        QCOMPARE(actual, expected);
        // The controls show the state after the tap, whatever the rules did with it.
        auto *button = harness.find<QAbstractButton>(control);
        // The option key is whatever follows the last dash:
        // image-creation-styling-scene-warm_studio gives warm_studio, and image-creation-Image
        // count-2 gives 2. This works because the keys in the table use underscores, so a new row
        // whose key has a dash would break it.
        const QString key = control.section(u'-', -1);
        QCOMPARE(button->isChecked(), actual.contains(key));
    }
}

void TestImageControls::sixProductsAtMost()
{
    ControlsHarness harness;
    harness.state->selectScenario(ImageScenario::brandMerch);
    // Fills the selection to its limit of six directly in the state, leaving poster as a seventh
    // that is not chosen.
    harness.state->updateSettings([](ImageScenarioSettings &s) {
        s.merchProducts = {u"t_shirt"_s,
                           u"baseball_cap"_s,
                           u"signature_pen"_s,
                           u"mouse_pad"_s,
                           u"insulated_bottle"_s,
                           u"coffee_tumbler"_s};
    });
    harness.layOut();
    auto *seventh = harness.find<ImageVisualOptionCard>(u"image-creation-brand-product-poster"_s);
    // The refused tap has three visible results: the list stays at six, the card does not remain
    // checked although it was clicked, and a toast appears.
    QTest::mouseClick(seventh, Qt::LeftButton);
    QCOMPARE(harness.state->settings().merchProducts.size(), 6);
    QVERIFY(!seventh->isChecked());
    QTRY_VERIFY(AppToast::current());
    // A chosen one still leaves.
    QTest::mouseClick(
        harness.find<ImageVisualOptionCard>(u"image-creation-brand-product-mouse_pad"_s),
        Qt::LeftButton);
    // At the limit, removal still works: six less mouse_pad is five, and the section title counts
    // along as 5/6.
    QCOMPARE(harness.state->settings().merchProducts.size(), 5);
    QVERIFY(harness.controls->findChild<QLabel *>() != nullptr);
    bool titled = false;
    for (QLabel *label : harness.controls->findChildren<QLabel *>())
        titled = titled || label->text() == u"Product (5/6)"_s;
    QTRY_VERIFY(titled);
}

void TestImageControls::assetTypeResetsItsSettings()
{
    ControlsHarness harness;
    harness.state->selectScenario(ImageScenario::iconMaker);
    harness.layOut();
    // Changing the asset type replaces the style and detail with that type's own defaults, here
    // rounded_outline and simple.
    QTest::mouseClick(harness.find<QAbstractButton>(u"image-creation-Asset type-ui_icon"_s),
                      Qt::LeftButton);
    QCOMPARE(harness.state->settings().iconStyle, u"rounded_outline"_s);
    QCOMPARE(harness.state->settings().iconDetail, u"simple"_s);
    harness.layOut();
    QTest::mouseClick(harness.find<QAbstractButton>(u"image-creation-icon-style-solid_glyph"_s),
                      Qt::LeftButton);
    QCOMPARE(harness.state->settings().iconStyle, u"solid_glyph"_s);
    // Sets app_icon with the glass style through the state, so the tap that follows lands on the
    // type already chosen. That tap still resets: glass becomes gradient_glyph, and detail and
    // safe area return to balanced and standard.
    harness.state->selectIconAssetType(u"app_icon"_s);
    harness.state->selectIconStyle(u"glass"_s);
    harness.layOut();
    QTest::mouseClick(harness.find<QAbstractButton>(u"image-creation-Asset type-app_icon"_s),
                      Qt::LeftButton);
    QCOMPARE(harness.state->settings().iconStyle, u"gradient_glyph"_s);
    QCOMPARE(harness.state->settings().iconDetail, u"balanced"_s);
    QCOMPARE(harness.state->settings().iconSafeArea, u"standard"_s);
}

void TestImageControls::customPaletteStartsWithAColour()
{
    ControlsHarness harness;
    harness.state->selectScenario(ImageScenario::iconMaker);
    // In a new state, choosing the custom palette puts in one starting colour, so the list is not
    // empty when the colour row appears.
    harness.state->selectIconPalette(u"custom"_s);
    QCOMPARE(harness.state->settings().iconColors, QStringList{u"#6D5EF7"_s});
    harness.state->updateSettings([](ImageScenarioSettings &s) { s.iconColors = {u"#22C55E"_s}; });
    // Leaving for auto and coming back must not overwrite the user's colour: #22C55E is still
    // there, and the starting colour is not put in again.
    harness.state->selectIconPalette(u"auto"_s);
    harness.state->selectIconPalette(u"custom"_s);
    QCOMPARE(harness.state->settings().iconColors, QStringList{u"#22C55E"_s});
    harness.layOut();
    QVERIFY(harness.find<ImageColorSelectionRow>(u"image-creation-colors-Color palette"_s));
}

void TestImageControls::modelSourceClearsTheReference()
{
    ControlsHarness harness;
    harness.state->selectScenario(ImageScenario::virtualStyling);
    // Sets up a finished reference upload directly in the state, with its assessment, so no upload
    // or check has to run.
    harness.state->updateSettings([](ImageScenarioSettings &s) {
        s.stylingModelSource = u"reference"_s;
        s.stylingModelReference =
            UploadedReferenceImage{u"m/1"_s, u"image/png"_s, u"m.png"_s, 0, u"https://x/m"_s};
        s.stylingModelAssessment = u"supported_adult"_s;
    });
    harness.layOut();
    auto *assessment = harness.find<QLabel>(u"image-creation-styling-model-assessment"_s);
    QVERIFY(assessment);
    QCOMPARE(assessment->text(), u"Adult model reference verified"_s);
    // Tapping the source that is already chosen must keep the uploaded reference; the clearing
    // belongs to a real change of source.
    QTest::mouseClick(harness.find<QAbstractButton>(u"image-creation-Model source-reference"_s),
                      Qt::LeftButton);
    QVERIFY(harness.state->settings().stylingModelReference);
    // Moving to the catalogue drops the reference and sets the assessment back to idle, so no
    // verdict remains for an image that is gone. The catalogue's model tiles appear after the next
    // layout.
    QTest::mouseClick(harness.find<QAbstractButton>(u"image-creation-Model source-catalog"_s),
                      Qt::LeftButton);
    QVERIFY(!harness.state->settings().stylingModelReference);
    QCOMPARE(harness.state->settings().stylingModelAssessment, u"idle"_s);
    harness.layOut();
    QVERIFY(harness.find<QAbstractButton>(u"image-creation-styling-model-look_08"_s));
}

void TestImageControls::catalogueTilesAreKeyedAndResolved()
{
    QCOMPARE(ImageScenarioControls::visualOptionKey(u"reshoot"_s, u"beach"_s),
             u"image-creation-reshoot-beach"_s);
    // The preview paths do not share one spelling. The product, lighting and model files checked
    // here use dashes, as in t-shirt.webp and window-light.webp, while the reshoot scene
    // desk_setup.webp has an underscore, so a path cannot be worked out from a key by a single
    // rule.
    QCOMPARE(ImageOptionCatalog::merchProducts().first().previewPath,
             u"/brand-merch-presets/products/t-shirt.webp"_s);
    QCOMPARE(ImageOptionCatalog::stylingLightings().first().previewPath,
             u"/virtual-styling-presets/lighting/automatic.webp"_s);
    QCOMPARE(ImageOptionCatalog::stylingLightings().at(2).previewPath,
             u"/virtual-styling-presets/lighting/window-light.webp"_s);
    QCOMPARE(ImageOptionCatalog::stylingModels().last().previewPath,
             u"/virtual-styling-presets/models/look-08.webp"_s);
    QCOMPARE(ImageOptionCatalog::reshootScenes().at(1).previewPath,
             u"/reshoot-scenes/desk_setup.webp"_s);
    ControlsHarness harness;
    harness.state->selectScenario(ImageScenario::productReshoot);
    harness.layOut();
    auto *card = harness.find<ImageVisualOptionCard>(u"image-creation-reshoot-gift_box"_s);
    QCOMPARE(card->label(), u"Gift box reveal"_s);
    // The catalogue holds paths, and the card must hold a full address. As the path starts with a
    // slash, resolving it replaces any path in the API base address and keeps its scheme and host.
    const QUrl expected =
        harness.session.config.apiBaseUrl.resolved(QUrl(u"/reshoot-scenes/gift_box.webp"_s));
    QCOMPARE(card->imageUrl(), expected.toString());
    // A checkable button to assistive technology: its label, and its chosen state.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(card);
    QCOMPARE(accessible->text(QAccessible::Name), u"Gift box reveal"_s);
    QVERIFY(accessible->state().checkable);
    QVERIFY(!accessible->state().checked);
    QVERIFY(accessible->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::toggleAction()));
    harness.state->setStylingLookCount(1);
}

void TestImageControls::gridColumns_data()
{
    // 699 and 700 sit on either side of the step from three columns to four. The row at 320 shows
    // that a narrow grid keeps three and does not drop further.
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");
    QTest::newRow("just under 700") << 699 << 3;
    QTest::newRow("at 700") << 700 << 4;
    QTest::newRow("narrow") << 320 << 3;
}

void TestImageControls::gridColumns()
{
    QFETCH(int, width);
    QFETCH(int, columns);
    // Eight boxes are enough to fill the first row at either column count, so the number of boxes
    // with top 0 is the number of columns.
    const QList<QRect> boxes = ImageOptionGrid::layoutFor(width, 8);
    int firstRow = 0;
    for (const QRect &box : boxes)
        firstRow += box.top() == 0 ? 1 : 0;
    QCOMPARE(firstRow, columns);
    // Boxes have whole-pixel sides, so their ratio can miss the nominal one slightly; hence the
    // tolerance of 0.03.
    QVERIFY(qAbs(boxes.first().width() / qreal(boxes.first().height()) -
                 ImageOptionGrid::kTileRatio) < 0.03);
    // Through a real section too.
    ControlsHarness harness;
    harness.state->selectScenario(ImageScenario::productReshoot);
    harness.layOut(width);
    auto *grid = harness.find<ImageOptionGrid>(u"image-creation-reshoot"_s);
    // The grid has to take the full width of the controls. If margins were put around it, the 700
    // row would give the grid less than 700 and could fall back to three columns.
    QTRY_COMPARE(grid->width(), width);
    int shown = 0;
    for (QWidget *tile : grid->tiles())
        shown += tile->y() == 0 ? 1 : 0;
    QCOMPARE(shown, columns);
}

void TestImageControls::ratioTiles_data()
{
    QTest::addColumn<QString>("ratio");
    QTest::addColumn<qreal>("aspect");
    // Both sides of a ratio may have decimals: 9 / 19.5 is about 0.46, a tall box, and the next
    // row is its inverse, about 2.17.
    QTest::newRow("mobile portrait") << u"9:19.5"_s << 9 / 19.5;
    QTest::newRow("wide decimal") << u"19.5:9"_s << 19.5 / 9;
    // Text that is not a ratio is drawn as a square.
    QTest::newRow("auto") << u"auto"_s << 1.0;
    // A missing second part counts as 1, so \"3\" gives 3 / 1 = 3.
    QTest::newRow("missing part") << u"3"_s << 3.0;
    QTest::newRow("square") << u"1:1"_s << 1.0;
}

void TestImageControls::ratioTiles()
{
    QFETCH(QString, ratio);
    QFETCH(qreal, aspect);
    ImageAspectRatioTile tile(u"Label"_s, ratio);
    const QRectF box = tile.ratioRect();
    // Compares the shape and not the size, since the box is scaled to fit; the check after it
    // makes sure that even the widest and tallest ratios stay inside the tile.
    QVERIFY2(qAbs(box.width() / box.height() - aspect) < 0.01, qPrintable(ratio));
    QVERIFY(QRectF(tile.rect()).contains(box));
    QCOMPARE(tile.size(), ImageAspectRatioTile::kSize);
}

void TestImageControls::transparentShownAsSolidAndKept()
{
    ControlsHarness harness;
    harness.state->selectScenario(ImageScenario::iconMaker);
    // With this model the background field offers two options and transparent is not among them,
    // although the setting already says transparent.
    harness.state->selectModel(u"lite"_s);
    harness.state->updateSettings(
        [](ImageScenarioSettings &s) { s.iconBackground = u"transparent"_s; });
    harness.layOut();
    // The name ends in the stored value, not the shown one. That is why the field is found as
    // Background-transparent while it displays solid, and why the same name works again after the
    // model changes.
    auto *field = harness.find<ModalSelectField>(u"Background-transparent"_s);
    QVERIFY(field);
    QCOMPARE(field->value().toString(), u"solid"_s);
    QCOMPARE(field->options().size(), 2);
    // Showing solid must not write solid. The stored choice survives, so switching to a model that
    // offers transparency brings it back without the user choosing again.
    QCOMPARE(harness.state->settings().iconBackground, u"transparent"_s);
    harness.state->selectModel(u"studio"_s);
    harness.layOut();
    auto *offered = harness.find<ModalSelectField>(u"Background-transparent"_s);
    QCOMPARE(offered->options().size(), 3);
    QCOMPARE(offered->value().toString(), u"transparent"_s);
    // Row 1 is gradient. Picking an option is what finally replaces the stored value.
    chooseOption(offered, 1);
    QCOMPARE(harness.state->settings().iconBackground, u"gradient"_s);
}

void TestImageControls::chipKeysFollowTheLanguage()
{
    ControlsHarness harness(AppStrings::chinese());
    harness.state->selectScenario(ImageScenario::iconMaker);
    harness.layOut();
    // The middle part of the name is the translated label, while the option key ui_icon stays the
    // same in both languages. Lookups by name therefore have to match the language the harness was
    // built with.
    QVERIFY(harness.find<QAbstractButton>(u"image-creation-图标类型-ui_icon"_s));
    QVERIFY(!harness.find<QAbstractButton>(u"image-creation-Asset type-ui_icon"_s));
}

void TestImageControls::hexColors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("accepted");
    // Outer blanks are dropped and letters are raised to upper case, so equal colours end up as
    // equal text.
    QTest::newRow("blanks and lower case") << u"  #6d5ef7 "_s << u"#6D5EF7"_s;
    QTest::newRow("five digits") << u"#6D5EF"_s << QString();
    QTest::newRow("no hash") << u"6D5EF7"_s << QString();
    // Eight characters counting the hash, which makes seven digits where exactly six are accepted.
    QTest::newRow("eight characters") << u"#6D5EF7A"_s << QString();
    QTest::newRow("not hexadecimal") << u"#GGGGGG"_s << QString();
}

void TestImageControls::hexColors()
{
    QFETCH(QString, text);
    QFETCH(QString, accepted);
    // A rejected text gives no value, which becomes an empty string here and matches the empty
    // entry in the table.
    QCOMPARE(acceptedHexColor(text).value_or(QString()), accepted);
    // Reading a colour accepts lower case, but like the check above it requires the hash. Text
    // without it, or no text, gives the fallback colour.
    QCOMPARE(parseHexColor(u"#abcdef"_s, Qt::red), QColor(0xAB, 0xCD, 0xEF));
    QCOMPARE(parseHexColor(u"abcdef"_s, Qt::red), QColor(Qt::red));
    QCOMPARE(parseHexColor(std::nullopt, Qt::red), QColor(Qt::red));
}

void TestImageControls::colorDialogKeepsInvalidTextOpen()
{
    ControlsHarness harness;
    // Two levels of optional: the outer one stays empty until the dialog has finished, the inner
    // one is the dialog's own result, which may itself hold no colour.
    std::optional<std::optional<QString>> answer;
    // The host and the answer are passed as arguments, not captured. Arguments are copied into the
    // coroutine's frame, whereas captures live in the temporary lambda, which is gone while the
    // coroutine is still waiting. The task starts at once, so the dialog can be looked up right
    // after this statement.
    [](QWidget *host, std::optional<std::optional<QString>> *answer) -> QCoro::Task<> {
        QCoro::Task<std::optional<QString>> asking = requestHexColor(host, std::nullopt);
        *answer = co_await std::move(asking);
    }(harness.host, &answer);
    auto *dialog = harness.window.findChild<ImageTextInputDialog *>();
    QVERIFY(dialog);
    auto *field = dialog->findChild<QLineEdit *>();
    // Without a current colour the dialog starts from #6D5EF7. The limit of 7 characters is the
    // hash plus six digits.
    QCOMPARE(field->text(), u"#6D5EF7"_s);
    QCOMPARE(field->maxLength(), 7);
    // One digit short: confirm returns no value, and after 20 ms the caller still has no answer,
    // so the dialog has not finished.
    field->setText(u"#6D5EF"_s);
    QVERIFY(!dialog->confirm());
    QTest::qWait(20);
    QVERIFY(!answer);
    // Lower case is accepted and stored upper-cased; the field holds 7 characters at most.
    field->setText(u"#22c55e"_s);
    QCOMPARE(dialog->confirm(), u"#22C55E"_s);
    QTRY_VERIFY(answer);
    QCOMPARE(*answer, u"#22C55E"_s);
}

void TestImageControls::fullColorRow()
{
    ControlsHarness harness;
    harness.state->selectScenario(ImageScenario::brandMerch);
    // Five colours are the maximum, and #123456 is the one outside the presets. The row shows five
    // presets plus this custom colour, which makes six swatches.
    harness.state->updateSettings([](ImageScenarioSettings &s) {
        s.merchBrandColors = {u"#5B3FD4"_s, u"#FF604D"_s, u"#F7E9CF"_s, u"#34373D"_s, u"#123456"_s};
    });
    harness.layOut();
    auto *row = harness.find<ImageColorSelectionRow>(u"image-creation-colors-Brand colors"_s);
    QVERIFY(row);
    QCOMPARE(row->addChip()->text(), u"5/5"_s);
    QVERIFY(!row->addChip()->isEnabled());
    QCOMPARE(row->swatches().size(), 6);
    // #159A9C is the one preset not chosen. With five already taken, the click must change neither
    // the list nor the swatch.
    auto *unchosen = row->findChild<ImageColorChoice *>(u"image-color-#159A9C"_s);
    QTest::mouseClick(unchosen, Qt::LeftButton);
    QCOMPARE(harness.state->settings().merchBrandColors.size(), 5);
    QVERIFY(!unchosen->isChecked());
    // Removing a chosen colour works at the limit, brings the count to 4/5 and enables the add
    // chip again.
    QTest::mouseClick(row->findChild<ImageColorChoice *>(u"image-color-#FF604D"_s), Qt::LeftButton);
    QCOMPARE(harness.state->settings().merchBrandColors.size(), 4);
    QTRY_COMPARE(row->addChip()->text(), u"4/5"_s);
    QVERIFY(row->addChip()->isEnabled());
}

void TestImageControls::customColorEqualToAPreset()
{
    ControlsHarness harness;
    harness.state->selectScenario(ImageScenario::brandMerch);
    harness.layOut();
    auto *row = harness.find<ImageColorSelectionRow>(u"image-creation-colors-Brand colors"_s);
    QTest::mouseClick(row->addChip(), Qt::LeftButton);
    ImageTextInputDialog *dialog = nullptr;
    // The macro evaluates its expression repeatedly, so the search is redone until the dialog
    // exists and the pointer is set by the attempt that succeeds.
    QTRY_VERIFY((dialog = harness.window.findChild<ImageTextInputDialog *>()));
    dialog->findChild<QLineEdit *>()->setText(u"#5b3fd4"_s);
    dialog->confirm();
    // Typed in lower case, the colour is stored in upper case and so matches the preset. That
    // preset becomes checked and the row stays at five swatches, where an unmatched colour would
    // have added a sixth.
    QTRY_COMPARE(harness.state->settings().merchBrandColors, QStringList{u"#5B3FD4"_s});
    QTRY_VERIFY(row->findChild<ImageColorChoice *>(u"image-color-#5B3FD4"_s)->isChecked());
    QCOMPARE(row->swatches().size(), 5);
}

void TestImageControls::customProductColor()
{
    ControlsHarness harness;
    harness.state->selectScenario(ImageScenario::brandMerch);
    harness.layOut();
    const QString prefix = u"image-creation-product-color-t_shirt-"_s;
    // Product colours are kept in a map from product key to colour, so this choice applies to
    // t_shirt alone.
    QTest::mouseClick(harness.find<QAbstractButton>(prefix + u"#2563EB"_s), Qt::LeftButton);
    QCOMPARE(harness.state->settings().merchProductColors.value(u"t_shirt"_s), u"#2563EB"_s);
    QVERIFY(!harness.find<QAbstractButton>(prefix + u"auto"_s)->isChecked());
    QTest::mouseClick(harness.find<QAbstractButton>(prefix + u"custom"_s), Qt::LeftButton);
    ImageTextInputDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = harness.window.findChild<ImageTextInputDialog *>()));
    // The dialog opens with the product's current colour, #2563EB, not with the general starting
    // colour.
    QCOMPARE(dialog->findChild<QLineEdit *>()->text(), u"#2563EB"_s);
    dialog->findChild<QLineEdit *>()->setText(u"#ABCDEF"_s);
    dialog->confirm();
    QTRY_COMPARE(harness.state->settings().merchProductColors.value(u"t_shirt"_s), u"#ABCDEF"_s);
    // #ABCDEF matches no preset, so neither the preset buttons nor auto may look chosen.
    for (const QString &color : {u"#FFFFFF"_s, u"#2563EB"_s, u"#DC2626"_s})
        QVERIFY(!harness.find<QAbstractButton>(prefix + color)->isChecked());
    QVERIFY(!harness.find<QAbstractButton>(prefix + u"auto"_s)->isChecked());
    QTest::mouseClick(harness.find<QAbstractButton>(prefix + u"auto"_s), Qt::LeftButton);
    // Automatic is stored as the absence of an entry: choosing it removes t_shirt from the map and
    // does not write the word auto.
    QVERIFY(!harness.state->settings().merchProductColors.contains(u"t_shirt"_s));
}

void TestImageControls::checkFollowsBrightness()
{
    ImageColorChoice dark(u"#111827"_s);
    ImageColorChoice light(u"#F7E9CF"_s);
    // The check mark contrasts with its swatch: white on the dark #111827, black on the light
    // #F7E9CF.
    QCOMPARE(dark.checkColor(), QColor(Qt::white));
    QCOMPARE(light.checkColor(), QColor(Qt::black));
}

void TestImageControls::parameters()
{
    ImageViewHarness harness;
    // The reply must be in place before loadWorkspace runs, and the editor is built after it, from
    // the loaded model. The parameters cover the cases that lead to different editors: numbers
    // with and without a range, enums, plain booleans and free text.
    harness.session.service.route("GET", "/api/media/models", FakeResponse::json(Json::parse(R"(
        {"models": {"image": [{"id": "p", "label": "P", "is_default": true, "parameters": [
            {"name": "prompt", "type": "string"},
            {"name": "steps", "type": "integer", "minimum": 1, "maximum": 50, "default": 30},
            {"name": "guidance", "type": "number"},
            {"name": "resolution_px", "type": "integer", "enum": [1024, 2048], "default": 1024},
            {"name": "hdr", "type": "boolean", "enum": [true, false], "default": false},
            {"name": "safe", "type": "boolean", "default": "true"},
            {"name": "style_note", "type": "string"}]}]}})")));
    awaitTask(harness.state->loadWorkspace());
    auto *editor = new ImageAdvancedParameters(*harness.state, harness.host);
    editor->setGeometry(0, 0, 600, 700);
    editor->show();
    QTest::mouseClick(editor->toggle(), Qt::LeftButton);
    QVERIFY(editor->content()->isVisible());
    const auto field = [editor](const QString &name) {
        return editor->findChild<QLineEdit *>(name);
    };
    // The name holds the model id, the parameter and its present value. It changes as the user
    // types, so the pointer is fetched once and kept.
    QLineEdit *steps = field(u"image-param-p-steps-30"_s);
    QVERIFY(steps);
    QCOMPARE(editor->findChild<QLabel *>(u"image-param-note-steps"_s)->text(), u"1 – 50"_s);
    steps->setFocus();
    steps->selectAll();
    // Typing replaces the selected 30. After the second key the text is 80, which is above the
    // maximum, so the parameter, the text and the name all become 50.
    QTest::keyClicks(steps, u"80"_s);
    QCOMPARE_JSON(harness.state->params()["steps"], Json(50));
    QCOMPARE(steps->text(), u"50"_s);
    QCOMPARE(steps->objectName(), u"image-param-p-steps-50"_s);
    // No sign can be typed above a minimum of 0; a negative number read is the minimum.
    steps->setText(QString());
    QTest::keyClicks(steps, u"-5"_s);
    QCOMPARE(steps->text(), u"5"_s);
    QCOMPARE_JSON(harness.state->params()["steps"], Json(5));
    // The arguments are the text, whether a whole number is wanted, and the lower and upper
    // bounds. -5 is raised to 1, while text that is not a number, or no text, gives no value
    // instead of a bound.
    QCOMPARE_JSON(*ImageAdvancedParameters::readNumber(u"-5"_s, true, Json(1), Json(50)), Json(1));
    QVERIFY(!ImageAdvancedParameters::readNumber(u"abc"_s, true, Json(1), Json(50)));
    QVERIFY(!ImageAdvancedParameters::readNumber(QString(), false, std::nullopt, std::nullopt));
    // Emptying the field does not clear the parameter: it stays at 1, which is also the value
    // expected in the request at the end.
    harness.state->setParam(u"steps"_s, Json(1));
    steps->setText(QString());
    QTest::keyClick(steps, Qt::Key_Backspace);
    QCOMPARE_JSON(harness.state->params()["steps"], Json(1));

    // Found by position because its name ends in a value part. It comes second, after steps, as
    // prompt gets no editor. Without a minimum or maximum it has no range note.
    QLineEdit *guidance = editor->findChildren<QLineEdit *>().at(1);
    QVERIFY(guidance->objectName().startsWith(u"image-param-p-guidance-"_s));
    QVERIFY(!editor->findChild<QLabel *>(u"image-param-note-guidance"_s));
    guidance->setFocus();
    QTest::keyClicks(guidance, u"2"_s);
    // A parameter of type number stays a floating-point value even when a whole number is typed,
    // so 2 is stored as 2.0 and shown that way.
    QVERIFY(harness.state->params()["guidance"].is_number_float());
    QCOMPARE(harness.state->params()["guidance"].get<double>(), 2.0);
    QCOMPARE(guidance->text(), u"2.0"_s);

    // A list of allowed values turns a number into a select field. The options show text, so the
    // stored value has to be mapped back to the number.
    auto *resolution = editor->findChild<ModalSelectField *>(u"image-param-p-resolution_px-1024"_s);
    QVERIFY(resolution);
    QCOMPARE(resolution->options().at(1).label, u"2048"_s);
    // Choosing the text stores the server's number.
    chooseOption(resolution, 1);
    QCOMPARE_JSON(harness.state->params()["resolution_px"], Json(2048));
    QVERIFY(harness.state->params()["resolution_px"].is_number_integer());
    auto *hdr = editor->findChild<ModalSelectField *>(u"image-param-p-hdr-false"_s);
    QVERIFY2(hdr, "a boolean with enum values is a select");
    // A boolean without a value list becomes a check box. Its default here is the string \"true\",
    // not a JSON boolean, and the box starts unchecked; toggling it stores a real true.
    auto *safe = editor->findChild<QCheckBox *>(u"image-param-p-safe"_s);
    QVERIFY(safe);
    QVERIFY(!safe->isChecked());
    QVERIFY(ButtonDrive::drive(safe, u"toggle action"_s));
    QCOMPARE_JSON(harness.state->params()["safe"], Json(true));

    QLineEdit *note = field(u"image-param-p-style_note"_s);
    QTest::keyClicks(note, u"soft"_s);
    QCOMPARE_JSON(harness.state->params()["style_note"], Json("soft"));

    // The next request carries the stored kinds.
    harness.state->setPrompt(u"a cat"_s);
    // Started without waiting for its result: the test polls until the job shows up and then reads
    // the request that was sent.
    runDetached(harness.state->generate());
    QTRY_COMPARE(harness.jobs.jobIds().size(), 1);
    const Json body = harness.jobs.request(harness.jobs.jobIds().first());
    const Json params = body.value("params", Json::object());
    QCOMPARE_JSON(params.value("steps", Json()), Json(1));
    QVERIFY(params.value("guidance", Json()).is_number_float());
    QCOMPARE_JSON(params.value("safe", Json()), Json(true));
    QCOMPARE_JSON(params.value("style_note", Json()), Json("soft"));
}

void TestImageControls::parameterWithoutEditablesIsHidden()
{
    ImageViewHarness harness;
    // None of these three parameters gets an editor in the advanced section, so nothing is left
    // for it to show.
    harness.session.service.route("GET", "/api/media/models", FakeResponse::json(Json::parse(R"(
        {"models": {"image": [{"id": "bare", "label": "Bare", "is_default": true, "parameters": [
            {"name": "prompt", "type": "string"}, {"name": "size", "type": "string"},
            {"name": "n", "type": "integer"}]}]}})")));
    awaitTask(harness.state->loadWorkspace());
    ImageAdvancedParameters editor(*harness.state);
    QVERIFY(editor.isHidden());
}

void TestImageControls::exportDefaultsAndShare()
{
    ImageViewHarness harness;
    harness.session.service.route(
        "POST",
        "/api/media/icon-exports",
        FakeResponse::bytes("PNGDATA", "image/png").withHeader("x-export-filename", "logo.png"));
    RecordingShareSheet sheet;
    harness.state->setShareSheet(&sheet);
    // Not awaited, because the export pauses until the sheet is answered, and the click that
    // answers it comes later in this function.
    runDetached(harness.state->openIconExport(u"gen/icon"_s));
    ImageIconExportSheet *exportSheet = nullptr;
    QTRY_VERIFY((exportSheet = harness.window.findChild<ImageIconExportSheet *>()));
    QCOMPARE(exportSheet->formatField()->value().toString(), u"png"_s);
    // Original is the starting size and is sent as a string, unlike a pixel size, which the next
    // test expects as a number.
    QCOMPARE(exportSheet->sizeField()->value().toString(), u"original"_s);
    QCOMPARE(exportSheet->sizeField()->options().at(5).label, u"64 × 64 px"_s);
    QTest::mouseClick(exportSheet->exportButton(), Qt::LeftButton);
    QTRY_COMPARE(sheet.shared.size(), 1);
    const Json body =
        harness.session.service.requests("POST", "/api/media/icon-exports").at(0).json();
    QCOMPARE_JSON(body.value("format", Json()), Json("png"));
    QCOMPARE_JSON(body.value("size", Json()), Json("original"));
    QCOMPARE_JSON(body.value("storageKey", Json()), Json("gen/icon"));
    QCOMPARE(sheet.shared.at(0).bytes, QByteArray("PNGDATA"));
    // The name comes from the reply's x-export-filename header and also serves as the title of the
    // shared file.
    QCOMPARE(sheet.shared.at(0).fileName, u"logo.png"_s);
    QCOMPARE(sheet.shared.at(0).title, u"logo.png"_s);
    QCOMPARE(sheet.shared.at(0).contentType, u"image/png"_s);
    QVERIFY(sheet.shared.at(0).anchor.isValid());
}

void TestImageControls::exportSendsANumericSize()
{
    ImageViewHarness harness;
    harness.session.service.route(
        "POST",
        "/api/media/icon-exports",
        FakeResponse::bytes("W", "image/webp").withHeader("x-export-filename", "../../x.png"));
    RecordingShareSheet sheet;
    harness.state->setShareSheet(&sheet);
    // Stands in for the sheet and answers at once, so the export needs no click and can be awaited
    // to its end.
    harness.state->setIconExportChooser([]() -> QCoro::Task<std::optional<IconExportSelection>> {
        co_return IconExportSelection{u"webp"_s, u"128"_s};
    });
    awaitTask(harness.state->openIconExport(u"gen/icon"_s));
    const Json body =
        harness.session.service.requests("POST", "/api/media/icon-exports").at(0).json();
    // The choice holds the text 128, but the request must carry the integer 128.
    QCOMPARE_JSON(body.value("size", Json()), Json(128));
    QVERIFY(body.value("size", Json()).is_number_integer());
    QCOMPARE_JSON(body.value("format", Json()), Json("webp"));
    // The folders in the header's name are dropped. The extension stays .png as the service gave
    // it, even though webp was requested.
    QCOMPARE(sheet.shared.at(0).fileName, u"x.png"_s);
}

void TestImageControls::exportNameIsMadeSafe_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("safe");
    // What follows the last slash or backslash is kept, so a name from the service cannot point to
    // another folder.
    QTest::newRow("parent folders") << u"../../x.png"_s << u"x.png"_s;
    QTest::newRow("backslashes") << u"..\\..\\y.svg"_s << u"y.svg"_s;
    // Leading dots are removed, so the saved file is not hidden on systems that hide such names.
    QTest::newRow("hidden") << u"...icon.png"_s << u"icon.png"_s;
    // Each control character becomes one underscore: the character U+0001 and the line break give
    // a_b_c.png.
    QTest::newRow("control characters") << u"a\u0001b\nc.png"_s << u"a_b_c.png"_s;
    // When nothing remains, the name is icon-maker with the requested format as its extension. In
    // the other rows the format is not used: y.svg keeps .svg although png is passed.
    QTest::newRow("nothing left") << u"dir/"_s << u"icon-maker.png"_s;
    QTest::newRow("only dots") << u".."_s << u"icon-maker.png"_s;
    QTest::newRow("plain") << u"logo-64.png"_s << u"logo-64.png"_s;
}

void TestImageControls::exportNameIsMadeSafe()
{
    QFETCH(QString, name);
    QFETCH(QString, safe);
    QCOMPARE(safeExportFileName(name, u"png"_s), safe);
}

void TestImageControls::previewWithoutAStorageKeyOffersNoExport()
{
    ImageViewHarness harness;
    QTRY_VERIFY(harness.state->reportedContent()->isLoaded());
    harness.state->selectScenario(ImageScenario::iconMaker);
    // A widget on the stack with a parent has to be destroyed before that parent, which would
    // otherwise delete it. Being declared after the harness, the preview goes first and removes
    // itself from the host.
    ImageIconPreview preview(*harness.state);
    preview.setParent(harness.host);
    preview.resize(600, 460);
    // setParent hides a widget, so it has to be shown again afterwards.
    preview.show();
    QVERIFY(!preview.largeSurface()->source().url);
    QVERIFY(!preview.exportButton()->isEnabled());
}

void TestImageControls::brandBackgroundFallsBackToPrimary()
{
    const QColor primary(Qt::magenta);
    // The brand background uses the chosen colour when it can be read. With no colours, or with
    // text such as nope, it falls back to the theme's primary colour.
    QCOMPARE(ImageIconPreview::backgroundColor(u"brand"_s, {}, primary), primary);
    QCOMPARE(ImageIconPreview::backgroundColor(u"brand"_s, {u"nope"_s}, primary), primary);
    QCOMPARE(ImageIconPreview::backgroundColor(u"brand"_s, {u"#22C55E"_s}, primary),
             QColor(0x22, 0xC5, 0x5E));
    // Light and dark are fixed colours and ignore both the colour list and the primary colour.
    QCOMPARE(ImageIconPreview::backgroundColor(u"light"_s, {}, primary), QColor(0xF8, 0xFA, 0xFC));
    QCOMPARE(ImageIconPreview::backgroundColor(u"dark"_s, {}, primary), QColor(0x11, 0x18, 0x27));
}

void TestImageControls::screenshots_data()
{
    ImageStateFixture::addThemeLanguageRows();
}

void TestImageControls::screenshots()
{
    // The rows shared by the fixture provide the two flags, dark and chinese, that name the theme
    // and the language.
    QFETCH(bool, dark);
    QFETCH(bool, chinese);
    ControlsHarness harness(chinese ? AppStrings::chinese() : AppStrings::english(),
                            dark ? VantleBrightness::Dark : VantleBrightness::Light);
    // Theme and language go into the file name, as in dark-zh, so one row's pictures do not
    // overwrite another's.
    const QString suffix =
        u"%1-%2"_s.arg(dark ? u"dark"_s : u"light"_s, chinese ? u"zh"_s : u"en"_s);
    const QList<std::pair<ImageScenario, QString>> scenarios{
        {ImageScenario::productReshoot, u"reshoot"_s},
        {ImageScenario::varyImage, u"vary"_s},
        {ImageScenario::expandImage, u"expand"_s},
        {ImageScenario::iconMaker, u"icon"_s},
        {ImageScenario::brandMerch, u"merch"_s},
        {ImageScenario::virtualStyling, u"styling"_s}};
    for (const auto &[scenario, name] : scenarios) {
        harness.state->selectScenario(scenario);
        harness.layOut();
        // layOut may have left much spare height, so the controls are cut to their size hint
        // before the picture is taken, but to no less than 200 pixels.
        const int height = harness.controls->sizeHint().height();
        harness.controls->resize(760, std::max(height, 200));
        // Lets events and short timers run before the grab. The pictures are written for viewing
        // and are not compared with anything.
        QTest::qWait(150);
        harness.shoot(harness.controls, u"controls-%1-%2"_s.arg(name, suffix));
    }
    harness.state->selectScenario(ImageScenario::iconMaker);
    // Sets the preview's own background to dark in every row, independent of the app theme.
    harness.state->setIconPreviewBackground(u"dark"_s);
    ImageIconPreview preview(*harness.state);
    preview.setParent(harness.host);
    preview.resize(640, 470);
    preview.show();
    QTest::qWait(250);
    harness.shoot(&preview, u"icon-preview-"_s + suffix);
}

// The test class is declared in this .cpp with Q_OBJECT, so the generated .moc file has to be
// included after it for its meta-object code to be built.
QTEST_MAIN(TestImageControls)
#include "tst_image_controls.moc"
