/*
 * Builds the option controls for the scenario chosen in the image studio and keeps them in step
 * with the page state. Controls hold no settings of their own: a handler writes to the state, and
 * a refresher registered with the control reads the value back. refresh() compares a shape key
 * with the stored one; if it differs the controls are built again, otherwise just the refreshers
 * run. Work that waits for a colour dialog runs as a detached coroutine and checks widget and
 * state again before storing.
 */
#include "features/image/page/image_scenario_controls.h"

#include "features/image/image_output_preset.h"
#include "features/image/image_texts.h"
#include "features/image/page/image_aspect_ratio_tile.h"
#include "features/image/page/image_color_choice.h"
#include "features/image/page/image_color_selection_row.h"
#include "features/image/page/image_creation_page_state.h"
#include "features/image/page/image_glyphs.h"
#include "features/image/page/image_hex_color.h"
#include "features/image/page/image_option_grid.h"
#include "features/image/page/image_option_keys.h"
#include "features/image/page/image_surface.h"
#include "features/image/page/image_visual_option_card.h"

#include "core/auth/auth_session_controller.h"
#include "core/detached_task.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/controls/choice_chip.h"
#include "platform/controls/wrap_layout.h"
#include "platform/desktop/app_toast.h"
#include "platform/desktop/modal_select_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace ImageStudio;
namespace Catalog = ImageStudio::ImageOptionCatalog;
namespace Keys = ImageStudio::ImageOptionKeys;

namespace {

const QStringList kIconPalettePresets{
    u"#6D5EF7"_s, u"#22C55E"_s, u"#0EA5E9"_s, u"#F59E0B"_s, u"#EC4899"_s};
const QStringList kBrandPresets{
    u"#5B3FD4"_s, u"#FF604D"_s, u"#F7E9CF"_s, u"#34373D"_s, u"#159A9C"_s};
// Kept in the same text form as the stored colour, because a swatch is marked by comparing the two
// strings exactly.
const QStringList kProductSwatches{
    u"#FFFFFF"_s, u"#111827"_s, u"#D1D5DB"_s, u"#F3E8D0"_s, u"#2563EB"_s, u"#DC2626"_s};
const QString kSelectionModal = u"image-creation-selection-modal"_s;
// Shared by the icon palette and the brand colours. It is tested before the custom colour dialog
// opens and once more when it returns.
constexpr int kMaxColors = 5;

// Takes its font from the parent's theme, so the parent should already be in the widget tree;
// addSection() passes a child of this widget.
QLabel *sectionTitle(const QString &text, QWidget *parent)
{
    auto *title = new QLabel(text, parent);
    title->setFont(ThemeScope::of(parent).textTheme.titleSmall.font());
    title->setWordWrap(true);
    return title;
}

} // namespace

ImageScenarioControls::ImageScenarioControls(ImageCreationPageState &state, QWidget *parent)
    : QWidget(parent), m_state(&state)
{
    setObjectName(u"image-creation-scenario-controls"_s);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(kSectionGap);
    connect(&state, &ImageCreationPageState::changed, this, [this] { refresh(); });
    rebuild();
}

// Section "reshoot" and option key "x" give "image-creation-reshoot-x".
QString ImageScenarioControls::visualOptionKey(const QString &sectionId, const QString &key)
{
    return u"image-creation-"_s + sectionId + u'-' + key;
}

// False once the state is gone as well as while it generates, so refreshers can call it without a
// check of their own.
bool ImageScenarioControls::enabledNow() const
{
    return m_state && !m_state->generating();
}

// Joins the values that decide which controls exist or what they offer. Picking another reshoot
// scene leaves the text as it is, so just the refreshers run; switching the icon palette to custom
// changes it, because a colour row must appear. A setting that adds or removes a control belongs
// here.
QString ImageScenarioControls::shapeKey() const
{
    if (!m_state)
        return QString();
    const ImageScenarioSettings &s = m_state->settings();
    const auto &model = m_state->selectedModel();
    // The asset type selects the icon styles, the model decides on transparent backgrounds and
    // output ratios, and the last entry records whether a gallery button is needed.
    QStringList parts{QString::number(int(m_state->scenario())),
                      s.iconAssetType,
                      s.iconPalette,
                      s.merchProducts.join(u','),
                      s.stylingProductCategory,
                      s.stylingModelSource,
                      s.stylingModelReference ? s.stylingModelReference->storageKey : QString(),
                      model ? model->id : QString(),
                      QString::number(m_state->artifacts().isEmpty())};
    return parts.join(u'|');
}

void ImageScenarioControls::refresh()
{
    // With the state gone the key is empty and differs from the stored one, so rebuild() drops the
    // refreshers, many of which use the state without a check.
    if (shapeKey() != m_shape) {
        rebuild();
        return;
    }
    // Iterates without copying the list. A refresher must not add or remove refreshers, as that
    // would invalidate this loop.
    for (const std::function<void()> &refresher : std::as_const(m_refreshers))
        refresher();
}

void ImageScenarioControls::rebuild()
{
    if (!m_layout)
        return;
    // Refreshers hold bare pointers to the widgets removed below, so they are dropped first.
    m_refreshers.clear();
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        // A rebuild often runs inside the signal of one of these widgets, such as a chip whose
        // choice changes the shape. Deleting it at once would destroy the sender while its handler
        // is still running.
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // Recorded before the controls are built, so a refresh that follows with unchanged settings
    // takes the short way.
    m_shape = shapeKey();
    if (!m_state)
        return;
    const ImageTexts texts = ImageTexts::of(this);
    switch (m_state->scenario()) {
    case ImageScenario::textToImage:
        // No controls for this scenario; the empty widget is hidden below.
        break;
    case ImageScenario::productReshoot:
        addVisualSection(
            u"reshoot"_s,
            texts.reshootSceneTitle(),
            Catalog::reshootScenes(),
            [this] { return QStringList{m_state->settings().reshootScene}; },
            [this](const QString &key) { m_state->selectReshootScene(key); });
        break;
    case ImageScenario::varyImage:
        addVisualSection(
            u"variation"_s,
            texts.variationTypeTitle(),
            Catalog::variationTypes(),
            [this] { return m_state->settings().variationTypes; },
            [this](const QString &key) { m_state->toggleVariationType(key); },
            true);
        break;
    case ImageScenario::expandImage:
        addAspectRatioPicker();
        break;
    case ImageScenario::iconMaker:
        buildIconMakerControls();
        break;
    case ImageScenario::brandMerch:
        buildBrandMerchControls();
        break;
    case ImageScenario::virtualStyling:
        buildVirtualStylingControls();
        break;
    }
    // An empty layout would still take up spacing on the page. This also covers the expand
    // scenario when there are no output presets to offer.
    setVisible(m_layout->count() > 0);
    // Controls are created without a value or selection; this first run fills them in and sets
    // whether they are enabled.
    for (const std::function<void()> &refresher : std::as_const(m_refreshers))
        refresher();
}

void ImageScenarioControls::addSection(const QString &title, QWidget *child)
{
    auto *section = new QWidget(this);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QLabel *heading = sectionTitle(title, section);
    column->addWidget(heading);
    // Callers may pass a child without a parent. From here the section owns it and takes it along
    // when the section is deleted.
    child->setParent(section);
    column->addWidget(child);
    m_layout->addWidget(section);
}

// The selected callback gives the chosen keys from the state, as a list even for a single choice,
// so one refresher serves both kinds of section. The onSelect callback applies the rules; the
// cards do not decide for themselves what ends up checked.
void ImageScenarioControls::addVisualSection(const QString &sectionId,
                                             const QString &title,
                                             const QList<Catalog::VisualOption> &options,
                                             std::function<QStringList()> selected,
                                             Select onSelect,
                                             bool multiple,
                                             bool showLabels)
{
    const AppStrings &table = strings(this);
    const QUrl base = m_state->session().config().apiBaseUrl;
    auto *grid = new ImageOptionGrid;
    grid->setObjectName(u"image-creation-"_s + sectionId);
    QList<ImageVisualOptionCard *> cards;
    for (const Catalog::VisualOption &option : options) {
        // The preview path is resolved against the service's base URL, following the usual rules
        // for relative references.
        auto *card = new ImageVisualOptionCard(table.imageOptionLabel(option.key),
                                               base.resolved(QUrl(option.previewPath)).toString(),
                                               multiple,
                                               showLabels);
        card->setObjectName(visualOptionKey(sectionId, option.key));
        const QString key = option.key;
        card->setProperty("key", key);
        // The select call may already have rebuilt the controls through the changed signal. The
        // handler therefore touches no card, only its own copies and this widget; the refresh
        // after it then runs on the new refreshers.
        connect(card, &ImageVisualOptionCard::toggled, this, [this, onSelect, key] {
            onSelect(key);
            // A choice the rules refuse leaves the state unchanged: show it again.
            refresh();
        });
        grid->addTile(card);
        cards.append(card);
    }
    // The card pointers stay valid for as long as the refresher does, since rebuild() clears both
    // together.
    m_refreshers.append([this, cards, selected] {
        const QStringList chosen = selected();
        for (ImageVisualOptionCard *card : cards) {
            card->showChecked(chosen.contains(card->property("key").toString()));
            card->setEnabled(enabledNow());
        }
    });
    addSection(title, grid);
}

// Returns the chips in a widget without a parent, which the caller has to place. With rawLabels
// the item is shown as it stands, such as a number; otherwise its label is looked up in the string
// table.
QWidget *ImageScenarioControls::chipWrap(const QString &title,
                                         const QStringList &items,
                                         std::function<QStringList()> selected,
                                         Select onSelect,
                                         bool rawLabels)
{
    const AppStrings &table = strings(this);
    auto *wrap = new QWidget;
    auto *flow = new WrapLayout(8, wrap);
    QList<ChoiceChip *> chips;
    for (const QString &item : items) {
        auto *chip = new ChoiceChip(rawLabels ? item : table.imageOptionLabel(item), wrap);
        chip->setObjectName(u"image-creation-"_s + title + u'-' + item);
        chip->setProperty("key", item);
        // Works like the visual cards: the state decides, and refresh() puts the check marks back
        // to what it holds.
        connect(chip, &ChoiceChip::toggled, this, [this, onSelect, item] {
            onSelect(item);
            refresh();
        });
        flow->addWidget(chip);
        chips.append(chip);
    }
    m_refreshers.append([this, chips, selected] {
        const QStringList chosen = selected();
        for (ChoiceChip *chip : chips) {
            chip->showChecked(chosen.contains(chip->property("key").toString()));
            chip->setEnabled(enabledNow());
        }
    });
    return wrap;
}

void ImageScenarioControls::addChipSection(const QString &title,
                                           const QStringList &items,
                                           std::function<QStringList()> selected,
                                           Select onSelect,
                                           bool rawLabels)
{
    addSection(title, chipWrap(title, items, std::move(selected), std::move(onSelect), rawLabels));
}

// Adds the field straight to the layout, without a heading, as it carries its own label. The
// handler does not call refresh() and relies on the state's changed signal to bring the field up
// to date.
ModalSelectField *ImageScenarioControls::enumDropdown(const QString &label,
                                                      std::function<QString()> value,
                                                      const QStringList &options,
                                                      Select onChanged)
{
    const AppStrings &table = strings(this);
    auto *field = new ModalSelectField(this);
    field->setLabel(label);
    field->setOptionsKey(kSelectionModal);
    QList<ModalSelectOption> entries;
    for (const QString &option : options)
        entries.append(ModalSelectOption::of(option, table.imageOptionLabel(option)));
    field->setOptions(entries);
    field->setOnChangedAs<QString>([onChanged](const QString &chosen) { onChanged(chosen); });
    m_refreshers.append([this, field, value, options, label] {
        const QString current = value();
        // Shown as the first option when the state holds another; the state keeps its value.
        field->setValue(options.contains(current) ? current : options.value(0));
        // Named after the state's value, not the one shown. If the state holds "transparent" while
        // only "solid" and "gradient" are offered, the field shows "solid" but its name ends in
        // "-transparent".
        field->setObjectName(label + u'-' + current);
        field->setEnabled(enabledNow());
    });
    m_layout->addWidget(field);
    return field;
}

void ImageScenarioControls::addTextField(const QString &label,
                                         int maxLength,
                                         std::function<QString()> value,
                                         std::function<void(const QString &)> onEdited)
{
    auto *field = new QLineEdit(this);
    field->setPlaceholderText(label);
    field->setAccessibleName(label);
    field->setMaxLength(maxLength);
    field->setObjectName(u"image-creation-field-"_s + label);
    // textEdited fires for typing but not for setText(), so the refresher below cannot send its
    // own update back to the state.
    connect(
        field, &QLineEdit::textEdited, this, [onEdited](const QString &text) { onEdited(text); });
    m_refreshers.append([this, field, value] {
        const QString current = value();
        // Setting the text moves the cursor to the end, so it is left alone when equal. Otherwise
        // each typed letter would throw the cursor out of the middle of a word.
        if (field->text() != current)
            field->setText(current);
        field->setEnabled(enabledNow());
    });
    m_layout->addWidget(field);
}

void ImageScenarioControls::addColorRow(const QString &title,
                                        const QStringList &presets,
                                        std::function<QStringList()> chosen,
                                        std::function<void(const QStringList &)> store)
{
    QPointer<ImageScenarioControls> self(this);
    auto *row = new ImageColorSelectionRow(
        presets,
        kMaxColors,
        [store](const QStringList &colors) { store(colors); },
        [self, chosen, store] {
            // Asks for a custom colour and adds it unless it is already chosen.
            if (!self || chosen().size() >= kMaxColors)
                return;
            // The coroutine lambda has no captures and takes everything as parameters. Parameters
            // are copied into the coroutine frame, whereas captures would die with this temporary
            // closure at the first suspension.
            runDetached(
                [](QPointer<ImageScenarioControls> self,
                   std::function<QStringList()> chosen,
                   std::function<void(const QStringList &)> store) -> QCoro::Task<> {
                    QCoro::Task<std::optional<QString>> asking = requestHexColor(self, {});
                    const std::optional<QString> color = co_await std::move(asking);
                    // While the dialog was open the user may have cancelled, or the widget or the
                    // page may have gone. This must come before chosen() and store(), which reach
                    // the state through the widget's bare pointer.
                    if (!color || !self || !self->m_state || !self->m_state->isOpen())
                        co_return;
                    // Read again after the wait, as the earlier count may be out of date. If four
                    // colours were chosen at the start and there are five by now, the new one is
                    // dropped.
                    const QStringList current = chosen();
                    if (current.contains(*color) || current.size() >= kMaxColors)
                        co_return;
                    store(current + QStringList{*color});
                }(self, chosen, store),
                u"image custom colour"_s);
        });
    row->setObjectName(u"image-creation-colors-"_s + title);
    // The row is given its colours and its enabled state in one call, so it needs no separate
    // setEnabled().
    m_refreshers.append([this, row, chosen] { row->setChosen(chosen(), enabledNow()); });
    addSection(title, row);
}

// Offers automatic, the fixed swatches and a custom colour for one product. Automatic is stored as
// the absence of an entry in the colour map, not as a value of its own, and the three kinds of
// chip write through the same store function.
void ImageScenarioControls::addProductColorControl(const QString &product)
{
    const AppStrings &table = strings(this);
    const ImageTexts texts = ImageTexts::of(this);
    auto *wrap = new QWidget;
    wrap->setObjectName(u"image-creation-product-color-"_s + product);
    auto *flow = new WrapLayout(8, wrap);
    // Tells a missing entry from a stored one, which value() alone would blur by returning a null
    // string for both.
    const auto colorOf = [this, product]() -> std::optional<QString> {
        const QMap<QString, QString> &colors = m_state->settings().merchProductColors;
        if (!colors.contains(product))
            return std::nullopt;
        return colors.value(product);
    };
    const auto store = [this, product](std::optional<QString> color) {
        // Product and colour are captured by reference, which needs updateSettings() to call the
        // function before it returns.
        m_state->updateSettings([&product, &color](ImageScenarioSettings &s) {
            QMap<QString, QString> colors = s.merchProductColors;
            if (color)
                colors.insert(product, *color);
            else
                colors.remove(product);
            s.merchProductColors = colors;
        });
    };
    auto *automatic = new ChoiceChip(table.imageOptionLabel(u"auto"_s), wrap);
    automatic->setObjectName(u"image-creation-product-color-"_s + product + u"-auto"_s);
    // An empty optional removes the product's entry, which is what marks it as automatic.
    connect(automatic, &ChoiceChip::toggled, this, [this, store] {
        store(std::nullopt);
        refresh();
    });
    flow->addWidget(automatic);
    QList<ImageColorChoice *> swatches;
    for (const QString &color : kProductSwatches) {
        auto *swatch = new ImageColorChoice(color, wrap);
        swatch->setObjectName(u"image-creation-product-color-"_s + product + u'-' + color);
        connect(swatch, &ImageColorChoice::toggled, this, [this, store, color] {
            store(color);
            refresh();
        });
        flow->addWidget(swatch);
        swatches.append(swatch);
    }
    auto *custom = new ChoiceChip(texts.customColorLabel(), wrap);
    custom->setObjectName(u"image-creation-product-color-"_s + product + u"-custom"_s);
    custom->setGlyph(ImageGlyphs::kAdd);
    QPointer<ImageScenarioControls> self(this);
    // The starting colour is read when the chip is clicked, so the dialog opens on the current
    // colour, or on none when the product is automatic.
    connect(custom, &ChoiceChip::clicked, this, [self, colorOf, store] {
        runDetached(
            [](QPointer<ImageScenarioControls> self,
               std::optional<QString> initial,
               std::function<void(std::optional<QString>)> store) -> QCoro::Task<> {
                QCoro::Task<std::optional<QString>> asking = requestHexColor(self, initial);
                const std::optional<QString> color = co_await std::move(asking);
                // The store function uses this widget through a bare pointer, so it may run only
                // after this check has found the widget and the state still there.
                if (!color || !self || !self->m_state || !self->m_state->isOpen())
                    co_return;
                store(color);
            }(self, colorOf(), store),
            u"image product colour"_s);
    });
    flow->addWidget(custom);
    m_refreshers.append([this, automatic, swatches, custom, colorOf] {
        const std::optional<QString> color = colorOf();
        // At most one kind of mark shows: no colour checks automatic, a listed colour checks its
        // swatch, and a custom one such as "#123456" leaves both automatic and the swatches
        // unchecked.
        automatic->showChecked(!color);
        automatic->setEnabled(enabledNow());
        for (ImageColorChoice *swatch : swatches) {
            // An empty optional compares unequal to any string, so no swatch is checked while the
            // colour is automatic.
            swatch->showChecked(color == swatch->color());
            swatch->setEnabled(enabledNow());
        }
        custom->setEnabled(enabledNow());
    });
    addSection(table.imageOptionLabel(product) + u" · "_s + texts.productColorLabel(), wrap);
}

void ImageScenarioControls::addAspectRatioPicker()
{
    const auto &model = m_state->selectedModel();
    // The presets depend on model, scenario and icon asset type. A null pointer stands for no
    // model selected.
    const QList<ImageOutputPreset> presets = outputPresetsFor(
        model ? &*model : nullptr, m_state->scenario(), m_state->settings().iconAssetType);
    // Without presets no section is added, not even its heading.
    if (presets.isEmpty())
        return;
    const AppStrings &table = strings(this);
    auto *wrap = new QWidget;
    auto *flow = new WrapLayout(8, wrap);
    QList<ImageAspectRatioTile *> tiles;
    for (const ImageOutputPreset &preset : presets) {
        auto *tile =
            new ImageAspectRatioTile(table.imageOptionLabel(preset.key), preset.aspectRatio, wrap);
        tile->setObjectName(u"image-creation-ratio-"_s + preset.key);
        tile->setProperty("key", preset.key);
        // The whole preset is copied into the handler, as the local list is gone by the time a
        // tile is clicked.
        connect(tile, &ImageAspectRatioTile::toggled, this, [this, preset] {
            m_state->setOutputPreset(preset);
            refresh();
        });
        flow->addWidget(tile);
        tiles.append(tile);
    }
    m_refreshers.append([this, tiles] {
        // No chosen preset gives an empty key, so the tiles with a key of their own all show
        // unchecked.
        const QString chosen = m_state->outputPreset() ? m_state->outputPreset()->key : QString();
        for (ImageAspectRatioTile *tile : tiles) {
            tile->showChecked(tile->property("key").toString() == chosen);
            tile->setEnabled(enabledNow());
        }
    });
    addSection(ImageTexts::of(this).outputRatioTitle(), wrap);
}

void ImageScenarioControls::buildIconMakerControls()
{
    const ImageTexts texts = ImageTexts::of(this);
    addChipSection(
        texts.assetTypeTitle(),
        Keys::iconAssetTypes(),
        [this] { return QStringList{m_state->settings().iconAssetType}; },
        [this](const QString &type) { m_state->selectIconAssetType(type); });
    // The styles on offer belong to the current asset type. Changing the type changes the shape
    // key, so this list is built again and never shows the styles of the previous type.
    addVisualSection(
        u"icon-style"_s,
        texts.stylePresetTitle(),
        Catalog::iconStyles(m_state->settings().iconAssetType),
        [this] { return QStringList{m_state->settings().iconStyle}; },
        [this](const QString &key) { m_state->selectIconStyle(key); });
    addTextField(
        texts.brandNameLabel(),
        80,
        [this] { return m_state->settings().iconBrandName; },
        [this](const QString &text) {
            m_state->updateSettings([&text](ImageScenarioSettings &s) { s.iconBrandName = text; });
        });
    enumDropdown(
        texts.colorPaletteLabel(),
        [this] { return m_state->settings().iconPalette; },
        Keys::paletteModes(),
        [this](const QString &mode) { m_state->selectIconPalette(mode); });
    // The palette mode is part of the shape key, so the row comes and goes with the dropdown
    // above. The colours stay in the settings while it is away, and iconMakerConfig() sends them
    // only in custom mode.
    if (m_state->settings().iconPalette == u"custom") {
        addColorRow(
            texts.colorPaletteLabel(),
            kIconPalettePresets,
            [this] { return m_state->settings().iconColors; },
            [this](const QStringList &colors) {
                m_state->updateSettings(
                    [&colors](ImageScenarioSettings &s) { s.iconColors = colors; });
            });
    }
    QStringList backgrounds{u"solid"_s, u"gradient"_s};
    // Transparent is offered only when the selected model can produce it. A change of model
    // rebuilds the list, while a value stored earlier stays in the settings.
    const auto &model = m_state->selectedModel();
    if (model && model->supportsTransparentBackground)
        backgrounds.append(u"transparent"_s);
    enumDropdown(
        texts.backgroundLabel(),
        [this] { return m_state->settings().iconBackground; },
        backgrounds,
        [this](const QString &value) {
            m_state->updateSettings(
                [&value](ImageScenarioSettings &s) { s.iconBackground = value; });
        });
    enumDropdown(
        texts.detailLevelLabel(),
        [this] { return m_state->settings().iconDetail; },
        Keys::iconDetails(),
        [this](const QString &value) {
            m_state->updateSettings([&value](ImageScenarioSettings &s) { s.iconDetail = value; });
        });
    enumDropdown(
        texts.safeAreaLabel(),
        [this] { return m_state->settings().iconSafeArea; },
        Keys::iconSafeAreas(),
        [this](const QString &value) {
            m_state->updateSettings([&value](ImageScenarioSettings &s) { s.iconSafeArea = value; });
        });
}

// The order of calls here is the order on screen, and for the advanced part it matters more:
// whatever is added after the toggle button is collected as collapsible.
void ImageScenarioControls::buildBrandMerchControls()
{
    const ImageTexts texts = ImageTexts::of(this);
    addTextField(
        texts.brandNameLabel(),
        80,
        [this] { return m_state->settings().merchBrandName; },
        [this](const QString &text) {
            m_state->updateSettings([&text](ImageScenarioSettings &s) { s.merchBrandName = text; });
        });
    addTextField(
        texts.sloganLabel(),
        160,
        [this] { return m_state->settings().merchSlogan; },
        [this](const QString &text) {
            m_state->updateSettings([&text](ImageScenarioSettings &s) { s.merchSlogan = text; });
        });
    addColorRow(
        texts.brandColorsTitle(),
        kBrandPresets,
        [this] { return m_state->settings().merchBrandColors; },
        [this](const QStringList &colors) {
            m_state->updateSettings(
                [&colors](ImageScenarioSettings &s) { s.merchBrandColors = colors; });
        });
    addVisualSection(
        u"brand-style"_s,
        texts.brandStyleTitle(),
        Catalog::brandStyles(),
        [this] { return QStringList{m_state->settings().merchStyle}; },
        [this](const QString &key) { m_state->selectMerchStyle(key); });
    QPointer<ImageScenarioControls> self(this);
    // The heading contains the number of chosen products. It stays right because the product list
    // is part of the shape key, so a toggled product rebuilds the section.
    addVisualSection(
        u"brand-product"_s,
        texts.productSectionTitle(m_state->settings().merchProducts.size()),
        Catalog::merchProducts(),
        [this] { return m_state->settings().merchProducts; },
        [self](const QString &key) {
            if (!self || !self->m_state)
                return;
            // A false result means the choice was refused, and the user is told why. The check
            // mark is put right by the refresh that follows each card's select call.
            if (!self->m_state->toggleMerchProduct(key)) {
                AppToast::show(
                    self, ImageTexts::of(self).tooManyProductsMessage(), AppToastTone::info);
            }
        },
        true);
    // One colour section per chosen product, in the order of the settings. The loop runs over the
    // state's own list, so nothing called in it may change the settings.
    for (const QString &product : m_state->settings().merchProducts)
        addProductColorControl(product);

    // The advanced dropdowns sit in a section that starts collapsed.
    auto *toggle = new QToolButton(this);
    toggle->setObjectName(u"image-creation-merch-advanced"_s);
    toggle->setText(texts.advancedSettingsTitle());
    toggle->setCheckable(true);
    toggle->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_layout->addWidget(toggle);
    // Index of the first dropdown in the advanced part; the loop below takes everything from here
    // to the end of the layout. With six items already in the layout, the dropdowns are items 6 to
    // 9.
    const int first = m_layout->count();
    enumDropdown(
        texts.artworkApplicationLabel(),
        [this] { return m_state->settings().merchApplication; },
        Keys::merchApplications(),
        [this](const QString &v) {
            m_state->updateSettings([&v](ImageScenarioSettings &s) { s.merchApplication = v; });
        });
    enumDropdown(
        texts.artworkPlacementLabel(),
        [this] { return m_state->settings().merchPlacement; },
        Keys::merchPlacements(),
        [this](const QString &v) {
            m_state->updateSettings([&v](ImageScenarioSettings &s) { s.merchPlacement = v; });
        });
    enumDropdown(
        texts.sceneLabel(),
        [this] { return m_state->settings().merchScene; },
        Keys::merchScenes(),
        [this](const QString &v) {
            m_state->updateSettings([&v](ImageScenarioSettings &s) { s.merchScene = v; });
        });
    enumDropdown(
        texts.productBaseColorLabel(),
        [this] { return m_state->settings().merchBaseColor; },
        Keys::merchBaseColors(),
        [this](const QString &v) {
            m_state->updateSettings([&v](ImageScenarioSettings &s) { s.merchBaseColor = v; });
        });
    QList<QPointer<QWidget>> advanced;
    // Expects each of these layout items to be a widget, as enumDropdown() adds them; a spacer or
    // nested layout would give a null pointer here.
    for (int i = first; i < m_layout->count(); ++i) {
        QWidget *widget = m_layout->itemAt(i)->widget();
        // Each build starts collapsed. Choosing in one of these dropdowns does not change the
        // shape key, so the section stays open then, but toggling a product closes it.
        widget->setVisible(false);
        advanced.append(widget);
    }
    // The handler can outlive the fields it lists, because a rebuild queues button and fields for
    // deletion one by one; the guarded pointers turn null for those already gone.
    connect(toggle, &QToolButton::toggled, this, [advanced](bool open) {
        for (const QPointer<QWidget> &widget : advanced) {
            if (widget)
                widget->setVisible(open);
        }
    });
}

// Product category and model source decide which further controls appear, and both are part of the
// shape key, so changing either builds this list again.
void ImageScenarioControls::buildVirtualStylingControls()
{
    const ImageTexts texts = ImageTexts::of(this);
    enumDropdown(
        texts.productTypeLabel(),
        [this] { return m_state->settings().stylingProductCategory; },
        Keys::stylingProductTypes(),
        [this](const QString &v) {
            m_state->updateSettings(
                [&v](ImageScenarioSettings &s) { s.stylingProductCategory = v; });
        });
    // The kind of garment matters for apparel alone; virtualStylingConfig() sends it under the
    // same condition.
    if (m_state->settings().stylingProductCategory == u"apparel") {
        enumDropdown(
            texts.apparelTypeLabel(),
            [this] { return m_state->settings().stylingApparelKind; },
            Keys::stylingApparelKinds(),
            [this](const QString &v) {
                m_state->updateSettings(
                    [&v](ImageScenarioSettings &s) { s.stylingApparelKind = v; });
            });
    }
    enumDropdown(
        texts.makeupLabel(),
        [this] { return m_state->settings().stylingMakeup; },
        Keys::stylingMakeups(),
        [this](const QString &v) {
            m_state->updateSettings([&v](ImageScenarioSettings &s) { s.stylingMakeup = v; });
        });
    addChipSection(
        texts.modelSourceTitle(),
        Keys::stylingModelSources(),
        [this] { return QStringList{m_state->settings().stylingModelSource}; },
        [this](const QString &source) { m_state->selectStylingModelSource(source); });
    const QString source = m_state->settings().stylingModelSource;
    // Catalogue models are shown as single-choice cards without labels. A source that is neither
    // "catalog" nor "reference" needs no further control.
    if (source == u"catalog") {
        addVisualSection(
            u"styling-model"_s,
            texts.modelTitle(),
            Catalog::stylingModels(),
            [this] { return QStringList{m_state->settings().stylingModelPresetId}; },
            [this](const QString &key) { m_state->selectStylingModelPreset(key); },
            false,
            false);
    } else if (source == u"reference") {
        addStylingModelReference();
    }
    // Several scenes may be chosen, as may several lightings below; virtualStylingConfig() deals
    // them out to the looks in turn.
    addVisualSection(
        u"styling-scene"_s,
        texts.sceneLabel(),
        Catalog::stylingScenes(),
        [this] { return m_state->settings().stylingScenes; },
        [this](const QString &key) { m_state->toggleStylingScene(key); },
        true);
    addVisualSection(
        u"styling-light"_s,
        texts.lightingTitle(),
        Catalog::stylingLightings(),
        [this] { return m_state->settings().stylingLightings; },
        [this](const QString &key) { m_state->toggleStylingLighting(key); },
        true);
    // The counts are plain numbers, so they are shown as they stand and not looked up in the
    // string table. A chosen "3" is turned back into the number 3 for the state.
    addChipSection(
        texts.imageCountTitle(),
        {u"1"_s, u"2"_s, u"3"_s, u"4"_s},
        [this] { return QStringList{QString::number(m_state->settings().stylingLookCount)}; },
        [this](const QString &count) { m_state->setStylingLookCount(count.toLongLong()); },
        true);
}

void ImageScenarioControls::addStylingModelReference()
{
    const ImageTexts texts = ImageTexts::of(this);
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // Refers into the state's settings and is used only during this build. The handlers below do
    // not capture it, since the settings can change under them.
    const std::optional<UploadedReferenceImage> &reference =
        m_state->settings().stylingModelReference;
    // The picture's storage key is part of the shape key, so uploading, replacing or removing it
    // leads to a new build with the right preview.
    if (reference) {
        ImageSurface::Source source;
        source.url = reference->url;
        auto *preview = new ImageSurface(source, box);
        preview->setObjectName(u"image-creation-styling-model-reference"_s);
        preview->setFixedHeight(150);
        // A child of the preview but in no layout, so it floats over the picture and has to be
        // positioned by hand.
        auto *remove = new QToolButton(preview);
        remove->setObjectName(u"image-creation-styling-model-remove"_s);
        remove->setIcon(ImageGlyphs::icon(ImageGlyphs::kClose, 16, Qt::white));
        remove->setToolTip(texts.removeReferenceLabel());
        remove->setAccessibleName(texts.removeReferenceLabel());
        remove->setAutoRaise(true);
        remove->setFixedSize(28, 28);
        remove->move(0, 6);
        connect(
            remove, &QToolButton::clicked, this, [this] { m_state->clearStylingModelReference(); });
        m_refreshers.append([this, remove, preview] {
            // Six pixels from the right edge: with a preview 400 wide, the 28 px button goes to x
            // 366. The width is read anew at each refresh.
            remove->move(preview->width() - remove->width() - 6, 6);
            remove->setEnabled(enabledNow());
        });
        column->addWidget(preview);
    }
    auto *buttons = new QWidget(box);
    auto *row = new WrapLayout(8, buttons);
    auto *upload = new QPushButton(texts.uploadReferenceLabel(), buttons);
    upload->setObjectName(u"image-creation-styling-model-upload"_s);
    upload->setIcon(
        ImageGlyphs::icon(ImageGlyphs::kUpload, 16, ThemeScope::of(this).scheme.onSurface));
    connect(upload, &QPushButton::clicked, this, [this] {
        runDetached(m_state->chooseReference(true), u"image styling model upload"_s);
    });
    row->addWidget(upload);
    // Stays null when there is nothing in the gallery, and the refresher tests for that. Whether
    // the gallery is empty is part of the shape key, so the button appears once there is something
    // to choose.
    QPushButton *gallery = nullptr;
    if (!m_state->artifacts().isEmpty()) {
        gallery = new QPushButton(texts.chooseFromGalleryLabel(), buttons);
        gallery->setObjectName(u"image-creation-styling-model-gallery"_s);
        connect(gallery, &QPushButton::clicked, this, [this] {
            runDetached(m_state->chooseGalleryReference(true), u"image styling model pick"_s);
        });
        row->addWidget(gallery);
    }
    column->addWidget(buttons);
    auto *assessment = new QLabel(box);
    assessment->setObjectName(u"image-creation-styling-model-assessment"_s);
    assessment->setWordWrap(true);
    column->addWidget(assessment);
    m_refreshers.append([this, upload, gallery, assessment] {
        // Picking and uploading block both buttons, so a second picture cannot be started from
        // here while one is on its way.
        const bool busy = m_state->pickingReference() || m_state->uploadingReference();
        upload->setEnabled(!busy && enabledNow());
        if (gallery)
            gallery->setEnabled(!busy && enabledNow());
        // The assessment is not part of the shape key: a new result changes text and colour in
        // place, without a rebuild.
        const QString state = m_state->settings().stylingModelAssessment;
        assessment->setText(strings(this).stylingAssessment(state));
        const VantleAppTheme &theme = ThemeScope::of(this);
        QPalette colors = assessment->palette();
        // Only a supported result is shown in the accent colour; any other state, including an
        // empty one, uses the muted text colour.
        colors.setColor(QPalette::WindowText,
                        state == u"supported_adult" ? theme.scheme.primary
                                                    : theme.scheme.onSurfaceVariant);
        assessment->setPalette(colors);
        // Hidden rather than left blank, so that a state without a message takes no space in the
        // column.
        assessment->setVisible(!assessment->text().isEmpty());
    });
    addSection(texts.modelReferenceTitle(), box);
}
