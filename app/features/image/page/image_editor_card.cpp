/*
 * Shows the editing form for an image request and keeps it in step with the page state. Data flows
 * in a circle: user input calls a method on the state, its changed signal triggers refresh(), and
 * refresh() sets the widgets from the state again. Texts, icons and colours that depend on
 * language or theme are set separately in refreshTexts(), which ends with a refresh. Handlers
 * check the state pointer before using it, and longer work such as uploads and generation is
 * started detached.
 */
#include "features/image/page/image_editor_card.h"

#include "features/image/image_output_preset.h"
#include "features/image/image_texts.h"
#include "features/image/page/image_advanced_parameters.h"
#include "features/image/page/image_creation_page_state.h"
#include "features/image/page/image_glyphs.h"
#include "features/image/page/image_scenario_controls.h"
#include "features/image/page/image_surface.h"

#include "core/detached_task.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/controls/outlined_card.h"
#include "platform/controls/wrap_layout.h"
#include "platform/desktop/modal_select_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace ImageStudio;

namespace {

const QString kSelectionModal = u"image-creation-selection-modal"_s;

// The model, output and count fields are all made here so that they share one options key.
ModalSelectField *selectField(QWidget *parent)
{
    auto *field = new ModalSelectField(parent);
    field->setOptionsKey(kSelectionModal);
    return field;
}

} // namespace

// Creates all widgets once; later updates only change their contents, except for the thumbnails.
// The signal connection and the first refreshTexts() come last because refresh() touches nearly
// every widget made here.
ImageEditorCard::ImageEditorCard(ImageCreationPageState &state, QWidget *parent)
    : QWidget(parent), m_state(&state)
{
    setObjectName(u"image-creation-editor"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(14);
    m_title = new QLabel(this);
    column->addWidget(m_title);

    auto *heading = new QHBoxLayout;
    m_referenceHeading = new QLabel(this);
    m_referenceCount = new QLabel(this);
    m_referenceCount->setObjectName(u"image-creation-reference-count"_s);
    heading->addWidget(m_referenceHeading, 1);
    heading->addWidget(m_referenceCount);
    column->addLayout(heading);
    m_strip = new QWidget(this);
    m_stripRow = new QHBoxLayout(m_strip);
    m_stripRow->setContentsMargins(0, 0, 0, 0);
    m_stripRow->setSpacing(8);
    // This stretch keeps the thumbnails to the left. rebuildReferences() counts on it being the
    // last item in the row.
    m_stripRow->addStretch(1);
    auto *stripScroll = new QScrollArea(this);
    // The scroll area puts the strip inside its viewport, and refresh() relies on that nesting to
    // find the scroll area again.
    stripScroll->setWidget(m_strip);
    stripScroll->setWidgetResizable(true);
    stripScroll->setFrameShape(QFrame::NoFrame);
    stripScroll->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget(), which turns background filling on for the widget it receives.
    m_strip->setAutoFillBackground(false);
    // Leaves 16 pixels beyond the thumbnail height, since vertical scrolling is switched off.
    stripScroll->setFixedHeight(kThumbnail + 16);
    stripScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stripScroll->setObjectName(u"image-creation-reference-strip"_s);
    column->addWidget(stripScroll);
    auto *buttons = new QWidget(this);
    auto *wrap = new WrapLayout(8, buttons);
    m_upload = new QPushButton(buttons);
    m_upload->setObjectName(u"image-creation-choose-reference"_s);
    connect(m_upload, &QPushButton::clicked, this, [this] {
        if (m_state)
            runDetached(m_state->chooseReference(), u"image reference upload"_s);
    });
    wrap->addWidget(m_upload);
    m_gallery = new QPushButton(buttons);
    m_gallery->setObjectName(u"image-creation-choose-gallery-reference"_s);
    connect(m_gallery, &QPushButton::clicked, this, [this] {
        if (m_state)
            runDetached(m_state->chooseGalleryReference(), u"image gallery reference"_s);
    });
    wrap->addWidget(m_gallery);
    column->addWidget(buttons);
    m_referenceNote = new QLabel(this);
    m_referenceNote->setWordWrap(true);
    column->addWidget(m_referenceNote);

    m_prompt = new QPlainTextEdit(this);
    m_prompt->setObjectName(u"image-creation-prompt"_s);
    // Tab moves on to the next control instead of inserting a tab into the prompt.
    m_prompt->setTabChangesFocus(true);
    const int line = m_prompt->fontMetrics().lineSpacing();
    // Between three and seven text lines plus 16 pixels. With a line spacing of 20 that is 76 to
    // 156 pixels.
    m_prompt->setMinimumHeight(line * 3 + 16);
    m_prompt->setMaximumHeight(line * 7 + 16);
    connect(m_prompt, &QPlainTextEdit::textChanged, this, [this] {
        QString text = m_prompt->toPlainText();
        // Cutting the text calls setPlainText(), which fires this handler again. The nested call
        // finds the text at the limit and does not cut further, so the recursion ends there. The
        // cursor is then moved because replacing the text puts it at the start.
        if (text.size() > kMaxPrompt) {
            text.truncate(kMaxPrompt);
            m_prompt->setPlainText(text);
            m_prompt->moveCursor(QTextCursor::End);
        }
        if (m_state)
            m_state->setPrompt(text);
    });
    column->addWidget(m_prompt);

    m_controls = new ImageScenarioControls(state, this);
    column->addWidget(m_controls);

    m_model = selectField(this);
    m_model->setOnChangedAs<QString>([this](const QString &id) {
        if (m_state)
            m_state->selectModel(id);
    });
    column->addWidget(m_model);
    m_modelNote = new QLabel(this);
    m_modelNote->setObjectName(u"image-creation-model-note"_s);
    column->addWidget(m_modelNote);
    m_output = selectField(this);
    m_output->setOnChangedAs<QString>([this](const QString &key) {
        if (!m_state)
            return;
        // Looks the key up in the list built from the same model, scenario and asset type that
        // refresh() uses to fill the field. A key that is no longer offered is ignored.
        const auto &model = m_state->selectedModel();
        for (const ImageOutputPreset &preset :
             outputPresetsFor(model ? &*model : nullptr,
                              m_state->scenario(),
                              m_state->settings().iconAssetType)) {
            if (preset.key == key) {
                m_state->setOutputPreset(preset);
                return;
            }
        }
    });
    column->addWidget(m_output);
    m_count = selectField(this);
    m_count->setOnChangedAs<qint64>([this](const qint64 &count) {
        if (m_state)
            m_state->updateSettings([count](ImageScenarioSettings &s) { s.count = count; });
    });
    column->addWidget(m_count);
    m_advanced = new ImageAdvancedParameters(state, this);
    column->addWidget(m_advanced);

    auto *actions = new QHBoxLayout;
    m_reset = new QPushButton(this);
    m_reset->setObjectName(u"image-creation-reset"_s);
    connect(m_reset, &QPushButton::clicked, this, [this] {
        if (m_state)
            m_state->resetScenarioControls(true, true);
    });
    m_generate = new QPushButton(this);
    m_generate->setObjectName(u"image-creation-generate"_s);
    m_generate->setDefault(true);
    connect(m_generate, &QPushButton::clicked, this, [this] {
        if (m_state)
            runDetached(m_state->generate(), u"image generation"_s);
    });
    actions->addWidget(m_reset);
    actions->addStretch(1);
    actions->addWidget(m_generate);
    column->addLayout(actions);
    m_assessment = new QLabel(this);
    m_assessment->setObjectName(u"image-creation-assessment"_s);
    m_assessment->setWordWrap(true);
    column->addWidget(m_assessment);

    // Having this as the context object ends the connection when the card is destroyed.
    connect(&state, &ImageCreationPageState::changed, this, [this] { refresh(); });
    refreshTexts();
}

// Applies everything that depends on language or theme. The closing refresh() is needed because
// the title, the heading and the generate button take their texts from the state as well.
void ImageEditorCard::refreshTexts()
{
    const ImageTexts texts = ImageTexts::of(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    m_title->setFont(theme.textTheme.titleMedium.font());
    m_upload->setText(texts.uploadReferenceLabel());
    m_upload->setIcon(ImageGlyphs::icon(ImageGlyphs::kUpload, 16, theme.scheme.onSurface));
    m_gallery->setText(texts.chooseFromGalleryLabel());
    m_gallery->setIcon(ImageGlyphs::icon(ImageGlyphs::kGallery, 16, theme.scheme.onSurface));
    m_referenceNote->setText(texts.referencesAnalyzedNote());
    m_prompt->setAccessibleName(texts.creativeDirectionLabel());
    m_model->setLabel(texts.imageModelLabel());
    m_output->setLabel(texts.outputRatioTitle());
    m_count->setLabel(texts.imageCountTitle());
    m_reset->setText(texts.resetLabel());
    // Starts from the label's own palette so that only the text colour changes.
    QPalette error = m_assessment->palette();
    error.setColor(QPalette::WindowText, theme.scheme.error);
    m_assessment->setPalette(error);
    // The thumbnails' tooltips follow the language too.
    if (m_state)
        rebuildReferences();
    refresh();
}

// Replaces all thumbnails with new ones for the current references. Callers must have checked
// m_state, which is used here without a test.
void ImageEditorCard::rebuildReferences()
{
    // Stops at one item so that the trailing stretch stays. takeAt() hands over the layout item,
    // which is why it is deleted by hand.
    while (m_stripRow->count() > 1) {
        QLayoutItem *item = m_stripRow->takeAt(0);
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    const ImageTexts texts = ImageTexts::of(this);
    const QList<UploadedReferenceImage> references = m_state->references();
    for (int i = 0; i < references.size(); ++i) {
        ImageSurface::Source source;
        // Uploaded references carry a data URL made from the picked bytes, so their thumbnails
        // need no download.
        source.url = references.at(i).url;
        auto *thumbnail = new ImageSurface(source, m_strip);
        thumbnail->setObjectName(u"image-creation-reference-"_s + QString::number(i));
        thumbnail->setFixedSize(kThumbnail, kThumbnail);
        auto *remove = new QToolButton(thumbnail);
        remove->setObjectName(u"image-creation-remove-reference-"_s + QString::number(i));
        remove->setIcon(ImageGlyphs::icon(ImageGlyphs::kClose, 14, Qt::white));
        remove->setToolTip(texts.removeReferenceLabel());
        remove->setAccessibleName(texts.removeReferenceLabel());
        remove->setFixedSize(26, 26);
        // The button is 26 pixels wide, so starting 30 from the right edge leaves a margin of 4,
        // the same as at the top.
        remove->move(kThumbnail - 30, 4);
        // The captured index matches the list because the whole strip is rebuilt whenever the
        // references change; removeReference() also checks its range.
        connect(remove, &QToolButton::clicked, this, [this, i] {
            if (m_state)
                m_state->removeReference(i);
        });
        // Inserting at i keeps the list order and leaves the stretch at the end.
        m_stripRow->insertWidget(i, thumbnail);
    }
    // Kept for the comparison in refresh().
    m_shownReferences = references;
}

// Sets the form from the state and can be called as often as needed. It compares before replacing
// the prompt text and the thumbnails, where a needless reset would disturb the user or cost work.
void ImageEditorCard::refresh()
{
    if (!m_state)
        return;
    ImageCreationPageState &state = *m_state;
    const ImageTexts texts = ImageTexts::of(this);
    const AppStrings &table = strings(this);
    const QString wire = imageScenarioWireName(state.scenario());
    const bool generating = state.generating();
    const bool readOnly = state.readOnly();
    m_title->setText(table.imageScenarioTitle(wire));

    // In these two scenarios the heading marks reference images as optional.
    const bool optional = state.scenario() == ImageScenario::textToImage ||
                          state.scenario() == ImageScenario::iconMaker;
    m_referenceHeading->setText(optional ? texts.referenceImagesTitle() + u" ("_s +
                                               texts.optionalLabel() + u')'
                                         : texts.referenceImagesTitle());
    const int limit = state.referenceLimit();
    const qsizetype count = state.references().size();
    m_referenceCount->setText(u"%1/%2"_s.arg(count).arg(limit));
    // The state also changes for reasons other than references, so thumbnails are recreated only
    // when the list differs from the one shown.
    if (state.references() != m_shownReferences)
        rebuildReferences();
    // The strip's parent is the viewport and the viewport's parent is the scroll area. Hiding that
    // frees the fixed height when there are no references.
    m_strip->parentWidget()->parentWidget()->setVisible(count > 0);
    const bool busy = state.pickingReference() || state.uploadingReference();
    for (QToolButton *remove : m_strip->findChildren<QToolButton *>())
        remove->setEnabled(!generating && !readOnly);
    // Blocked while another pick or upload runs and once the list is full, for example at 4 of 4.
    m_upload->setEnabled(!readOnly && !busy && !generating && count < limit);
    m_gallery->setVisible(!state.artifacts().isEmpty());
    m_gallery->setEnabled(!busy && !generating && count < limit);
    m_referenceNote->setVisible(state.scenario() == ImageScenario::textToImage && count > 0);

    // Writing the text back resets the cursor and undo history and fires textChanged. While the
    // user types, the state already holds the same text, so this is skipped.
    if (m_prompt->toPlainText() != state.prompt())
        m_prompt->setPlainText(state.prompt());
    m_prompt->setPlaceholderText(table.imagePromptHint(wire));
    m_prompt->setReadOnly(generating);
    m_prompt->setEnabled(!generating);

    const QList<ImageModelInfo> compatible = state.compatibleModels();
    QList<ModalSelectOption> models;
    // A selected model that does not fit the current scenario is not in the options, so the field
    // shows no value instead.
    bool selectedIsCompatible = false;
    const auto &selected = state.selectedModel();
    for (const ImageModelInfo &model : compatible) {
        models.append(ModalSelectOption::of(model.id, model.label));
        selectedIsCompatible = selectedIsCompatible || (selected && selected->id == model.id);
    }
    m_model->setOptions(models);
    // The flag is true only if a model is selected, so the dereference is valid.
    m_model->setValue(selectedIsCompatible ? QVariant(selected->id) : QVariant());
    m_model->setObjectName(u"image-model-"_s + (selected ? selected->id : u"none"_s));
    m_model->setEnabled(!generating && !compatible.isEmpty());
    // Tested first, because before loading ends an empty list does not yet mean that no model
    // fits.
    if (!state.modelsLoaded()) {
        m_modelNote->setText(table.loadingModelsLabel());
        // Goes back to the card's palette, as the note may still have the error colour from an
        // earlier refresh.
        m_modelNote->setPalette(palette());
        m_modelNote->show();
    } else if (compatible.isEmpty()) {
        m_modelNote->setText(texts.noCompatibleModelNotice());
        QPalette error = m_modelNote->palette();
        error.setColor(QPalette::WindowText, ThemeScope::of(this).scheme.error);
        m_modelNote->setPalette(error);
        m_modelNote->show();
    } else {
        m_modelNote->hide();
    }

    // Without a selected model there are no presets, and the output field is hidden below.
    const QList<ImageOutputPreset> presets =
        selected ? outputPresetsFor(&*selected, state.scenario(), state.settings().iconAssetType)
                 : QList<ImageOutputPreset>();
    const bool showOutput =
        selected && state.scenario() != ImageScenario::expandImage && !presets.isEmpty();
    m_output->setVisible(showOutput);
    if (showOutput) {
        QList<ModalSelectOption> options;
        for (const ImageOutputPreset &preset : presets)
            options.append(ModalSelectOption::of(
                preset.key, table.imageOptionLabel(preset.key) + u" · "_s + preset.aspectRatio));
        m_output->setOptions(options);
        // No chosen preset gives an empty key, which becomes an invalid QVariant so that the field
        // shows nothing selected.
        const QString key = state.outputPreset() ? state.outputPreset()->key : QString();
        m_output->setValue(key.isEmpty() ? QVariant() : QVariant(key));
        m_output->setObjectName(u"image-output-"_s + selected->id + u'-' +
                                (key.isEmpty() ? u"null"_s : key));
        m_output->setEnabled(!generating);
    }
    // Virtual styling uses its own look count in the settings, so the image count is hidden there.
    const bool showCount = state.scenario() != ImageScenario::virtualStyling;
    m_count->setVisible(showCount);
    if (showCount) {
        QList<ModalSelectOption> counts;
        // The values are qint64 to match the type that the field's change handler asks for.
        for (qint64 n = 1; n <= 4; ++n)
            counts.append(ModalSelectOption::of(n, table.imagesCount(n)));
        m_count->setOptions(counts);
        m_count->setValue(QVariant::fromValue(state.settings().count));
        m_count->setObjectName(u"image-count-"_s + QString::number(state.settings().count));
        m_count->setEnabled(!generating);
    }

    m_reset->setEnabled(!generating);
    m_generate->setText(generating ? texts.generatingLabel() : texts.generateLabel());
    m_generate->setIcon(
        ImageGlyphs::icon(ImageGlyphs::kSparkles, 16, ThemeScope::of(this).scheme.primary));
    // Needs a selected model and the input the scenario requires, besides an idle and editable
    // page.
    m_generate->setEnabled(!generating && !readOnly && selected.has_value() &&
                           state.hasRequiredInput());
    const bool notReady =
        state.scenario() == ImageScenario::virtualStyling && !state.virtualModelReady();
    // Outside virtual styling, or once the model is ready, the text is empty and the label is
    // hidden by the next step.
    m_assessment->setText(
        notReady ? table.stylingAssessment(state.settings().stylingModelAssessment) : QString());
    m_assessment->setVisible(!m_assessment->text().isEmpty());
}

// Draws the card behind its contents, since Qt paints a parent before its child widgets.
void ImageEditorCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    OutlinedCard::paintCard(painter, this, rect());
}
