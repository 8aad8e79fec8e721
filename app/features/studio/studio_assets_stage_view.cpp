/*
 * Builds the assets stage as a column of sections inside one replaceable body widget. refresh()
 * gathers what the sections show into one JSON value and calls build() only when that value
 * differs from the last one, so an unchanged reload keeps the existing widgets. build() retires
 * the old body, creates a new one and fills it from the section methods, which use m_body as
 * parent and so rely on it being set first. Buttons carry actions that run on the stage object
 * held by the panel's state; the restore buttons are made here directly, so refreshControls() has
 * to keep their enabled state current.
 */
#include "features/studio/studio_assets_stage_view.h"

#include "features/studio/shared/studio_workflow_values.h"
#include "features/studio/studio_stage_view_parts.h"
#include "features/studio/studio_story_workflow_panel.h"
#include "features/studio/studio_workflow_glyphs.h"
#include "features/studio/studio_workflow_section.h"

#include "core/detached_task.h"
#include "core/json.h"
#include "core/theme/theme_scope.h"
#include "platform/cached_network_image.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Previews get this height whatever their source size, so cards built from the same data have the
// same layout before and after their images load.
constexpr int kPreviewHeight = 200;

} // namespace

// Only the empty outer column is made here; nothing is shown until the first refresh() finds
// m_body null and builds.
StudioAssetsStageView::StudioAssetsStageView(StudioStoryWorkflowPanel &panel, QWidget *parent)
    : QWidget(parent), m_panel(panel)
{
    setObjectName(u"studio-assets-stage"_s);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
}

// The JSON value assembled here is the complete list of what triggers a rebuild. A section that
// starts to show other state needs that state added as a key, or it will keep showing old values
// until something else changes.
void StudioAssetsStageView::refresh(bool force)
{
    const StudioStoryWorkflowPanelState &state = m_panel.state();
    Json input = Json::object();
    input["workspace"] = state.workspace();
    input["visual"] = state.visual();
    input["preview"] = state.stylePreview();
    input["voices"] = studioRowsJson(state.voices());
    input["missing"] = studioRowsJson(state.missingAssets());
    // The candidates are copied into a JSON object under their map keys, so a change in one
    // asset's candidates is enough to make the whole input differ.
    Json candidates = Json::object();
    for (auto it = state.candidates().cbegin(); it != state.candidates().cend(); ++it)
        candidates[it.key().toStdString()] = *it;
    input["candidates"] = std::move(candidates);
    // A null m_body covers the first call, when there is nothing to compare with yet. force covers
    // changes that the data doesn't reveal, since the labels are not part of the input.
    if (force || !m_body || input != m_input) {
        m_input = std::move(input);
        build();
    }
    // Runs even when nothing was rebuilt, because busy and the pending reload are not in the
    // compared input. After a rebuild it also gives the new restore buttons their first enabled
    // state.
    refreshControls();
}

// A restore button is usable only when no operation is running and no reload is pending: busy
// alone, or a pending reload alone, is enough to disable it.
void StudioAssetsStageView::refreshControls()
{
    const StudioStoryWorkflowPanelState &state = m_panel.state();
    // The list holds guarded pointers that turn null when a button is destroyed, and those entries
    // are dropped before the loop dereferences the rest.
    m_restores.removeIf([](const QPointer<QPushButton> &button) { return !button; });
    for (const QPointer<QPushButton> &restore : std::as_const(m_restores))
        restore->setEnabled(!state.busy() && !state.refreshPending());
}

// Sections are added from top to bottom: overview, style, style previews, the empty hint, missing
// assets, then one card per asset. The hint depends on the asset list alone, so it can appear
// together with the missing section.
void StudioAssetsStageView::build()
{
    // Nameless until it goes, so lookups by key find only the new sections.
    if (m_body) {
        m_body->setObjectName({});
        for (QObject *named : m_body->findChildren<QObject *>())
            named->setObjectName({});
        // Deletion is deferred so that a rebuild started from a signal of one of the old widgets
        // doesn't destroy the sender during its own call. Hiding it right away keeps the old body
        // from taking up space beside the new one in the meantime.
        m_body->hide();
        m_body->deleteLater();
    }
    // The old buttons may still exist until the deferred deletion runs, so they are forgotten here
    // explicitly; missingSection() fills the list again.
    m_restores.clear();
    auto *body = new QWidget(this);
    // Must come before the section methods are called, because they pass m_body as the parent of
    // what they create.
    m_body = body;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    const StudioWorkflowTexts texts = StudioWorkflowTexts::of(this);
    StudioAssetsStage &stage = m_panel.state().assets();
    column->addWidget(overviewSection());
    column->addWidget(styleSection());
    for (const Json &image : stage.previewImages())
        column->addWidget(previewSection(image));
    const QList<Json> assets = stage.assets();
    if (assets.isEmpty()) {
        auto *hint = studioStageLine(texts.assetsEmpty(), body, true);
        hint->setObjectName(u"studio-workflow-assets-empty"_s);
        column->addWidget(hint);
    }
    if (!m_panel.state().missingAssets().isEmpty())
        column->addWidget(missingSection());
    for (const Json &asset : assets)
        column->addWidget(assetCard(asset));
    m_column->addWidget(body);
}

// The button lambdas here and in the other sections capture the stage by reference, so the stage
// has to live as long as the buttons do.
QWidget *StudioAssetsStageView::overviewSection()
{
    StudioStoryWorkflowPanelState &state = m_panel.state();
    StudioAssetsStage &stage = state.assets();
    const StudioWorkflowTexts texts = StudioWorkflowTexts::of(this);
    auto *section = new StudioWorkflowSection(state, texts.assetsSection(), m_body);
    QVBoxLayout *column = section->column();
    column->addWidget(studioStageLine(texts.assetsIntro(), section, true));
    // The empty third argument means that this view sets no condition of its own for the button.
    // Where a predicate is passed, as for generating the missing visuals below, it asks the stage
    // at the time of the call and not at build time.
    column->addWidget(m_panel.button(
        texts.assetsExtract(),
        [&stage] { return stage.extract(); },
        {},
        StudioWorkflowGlyphs::kSparkles,
        u"studio-workflow-extract-assets"_s,
        section));
    column->addWidget(m_panel.button(
        texts.assetsGenerateMissing(),
        [&stage] { return stage.generateMissing(); },
        [&stage] { return stage.missingVisualsEnabled(); },
        LucideGlyphs::kImage,
        u"studio-workflow-generate-missing"_s,
        section));
    return section;
}

QWidget *StudioAssetsStageView::styleSection()
{
    StudioStoryWorkflowPanelState &state = m_panel.state();
    StudioAssetsStage &stage = state.assets();
    const StudioWorkflowTexts texts = StudioWorkflowTexts::of(this);
    auto *section = new StudioWorkflowSection(state, texts.styleSection(), m_body);
    QVBoxLayout *column = section->column();
    // The style text is found by walking visual, currentRevision, content, source, directorBrief.
    // With empty content the label is left out, while the four buttons below are still added, so a
    // style can be started from nothing.
    const Json content =
        studioMap(JsonRead::entry(JsonRead::entry(state.visual(), "currentRevision"), "content"));
    if (!content.empty()) {
        auto *brief = studioStageLine(JsonRead::toString(JsonRead::entry(
                                          JsonRead::entry(content, "source"), "directorBrief")),
                                      section);
        brief->setObjectName(u"studio-workflow-style-brief"_s);
        column->addWidget(brief);
    }
    column->addWidget(m_panel.button(
        texts.styleEdit(),
        [&stage] { return stage.editStyle(); },
        {},
        StudioWorkflowGlyphs::kEdit,
        u"studio-workflow-edit-style"_s,
        section));
    column->addWidget(m_panel.button(
        texts.stylePreset(),
        [&stage] { return stage.chooseStylePreset(); },
        {},
        StudioWorkflowGlyphs::kTune,
        u"studio-workflow-style-preset"_s,
        section));
    column->addWidget(m_panel.button(
        texts.stylePreviewGenerate(),
        [&stage] { return stage.generateStylePreview(); },
        [&stage] { return stage.previewEnabled(); },
        LucideGlyphs::kPreview,
        u"studio-workflow-style-preview"_s,
        section));
    column->addWidget(m_panel.button(
        texts.styleImageModel(),
        [&stage] { return stage.chooseImageModel(); },
        {},
        StudioWorkflowGlyphs::kTune,
        u"studio-workflow-image-model"_s,
        section));
    return section;
}

// The contain fit scales the picture to lie wholly within the fixed height, keeping its
// proportions, so tall and wide images are both shown uncropped.
QWidget *StudioAssetsStageView::previewImage(const QString &url, QWidget *parent)
{
    auto *image = new CachedNetworkImage(parent);
    image->setFit(CachedNetworkImage::Fit::contain);
    image->setFixedHeight(kPreviewHeight);
    image->setUrl(url);
    return image;
}

// The status line is always present; the image needs a non-empty URL and the error line a non-null
// message. An entry with neither therefore shows just its status.
QWidget *StudioAssetsStageView::previewSection(const Json &image)
{
    StudioStoryWorkflowPanelState &state = m_panel.state();
    const StudioWorkflowTexts texts = StudioWorkflowTexts::of(this);
    auto *section = new StudioWorkflowSection(state, texts.stylePreviewSection(), m_body);
    QVBoxLayout *column = section->column();
    column->addWidget(studioStageLine(state.status(JsonRead::entry(image, "status")), section));
    const QString url = JsonRead::toString(JsonRead::entry(image, "previewUrl"));
    if (!url.isEmpty())
        column->addWidget(previewImage(url, section));
    if (!JsonRead::entry(image, "errorMessage").is_null())
        column->addWidget(studioStageLine(
            studioShownValue(JsonRead::entry(image, "errorMessage")), section, true));
    return section;
}

// The restore buttons bypass the panel's button() helper, which is why they connect their own
// click and are collected in m_restores for refreshControls().
QWidget *StudioAssetsStageView::missingSection()
{
    StudioStoryWorkflowPanelState &state = m_panel.state();
    StudioAssetsStage &stage = state.assets();
    const StudioWorkflowTexts texts = StudioWorkflowTexts::of(this);
    auto *section = new StudioWorkflowSection(state, texts.missingSection(), m_body);
    QVBoxLayout *column = section->column();
    int index = 0;
    for (const Json &missing : state.missingAssets()) {
        auto *row = new QHBoxLayout;
        row->addWidget(
            studioStageLine(JsonRead::toString(JsonRead::entry(missing, "name")), section), 1);
        auto *restore = new QPushButton(texts.missingRestore(), section);
        // The name uses the row's position, not the asset's id: the third missing asset gets
        // studio-workflow-restore-2. After a rebuild the same name can belong to another asset.
        restore->setObjectName(u"studio-workflow-restore-%1"_s.arg(index++));
        restore->setProperty("variant", u"text"_s);
        // The row is captured by value, since the list it comes from belongs to the state and may
        // be replaced before the click. The operation goes through the state's run(), and
        // runDetached() starts it because a click handler cannot await it.
        connect(restore, &QPushButton::clicked, this, [this, &stage, missing] {
            runDetached(m_panel.state().run([&stage, missing] { return stage.restore(missing); }),
                        u"studio workflow action"_s);
        });
        m_restores.append(restore);
        row->addWidget(restore);
        column->addLayout(row);
    }
    return section;
}

// The asset type decides which buttons appear. A style gets two, remove and edit; a character gets
// six, with generate, choose voice and both imports added; any other type gets five, as it has no
// voice button.
QWidget *StudioAssetsStageView::assetCard(const Json &asset)
{
    StudioStoryWorkflowPanelState &state = m_panel.state();
    StudioAssetsStage &stage = state.assets();
    const StudioWorkflowTexts texts = StudioWorkflowTexts::of(this);
    const QString id = JsonRead::toString(JsonRead::entry(asset, "id"));
    const QString type = JsonRead::toString(JsonRead::entry(asset, "assetType"));
    auto *section = new StudioWorkflowSection(
        state, JsonRead::toString(JsonRead::entry(asset, "name")), m_body);
    section->setObjectName(u"studio-workflow-asset-"_s + id);
    QVBoxLayout *column = section->column();
    const Json &revision = JsonRead::entry(asset, "currentRevision");
    const Json &definition = JsonRead::entry(revision, "definition");
    // The general description is preferred and visualDescription is used only when it is empty. If
    // both are empty the card has no text line.
    QString text = JsonRead::toString(JsonRead::entry(definition, "description"));
    if (text.isEmpty())
        text = JsonRead::toString(JsonRead::entry(definition, "visualDescription"));
    if (!text.isEmpty())
        column->addWidget(studioStageLine(text, section, true));

    // This helper captures the locals by reference and may be used only within this call. The
    // actions and predicates handed to it outlive the call, so they capture copies of the asset
    // and its id. It appends the id to the key, so asset a1 gets studio-workflow-remove-asset-a1.
    const auto add = [&](const QString &label,
                         StudioStoryWorkflowPanelState::Action action,
                         std::function<bool()> enabled,
                         char32_t icon,
                         const QString &key) {
        column->addWidget(m_panel.button(
            label, std::move(action), std::move(enabled), icon, key + u'-' + id, section));
    };
    add(
        texts.assetRemove(),
        [&stage, asset] { return stage.remove(asset); },
        {},
        LucideGlyphs::kTrash,
        u"studio-workflow-remove-asset"_s);
    add(
        texts.assetEditDefinition(),
        [&stage, asset] { return stage.editDefinition(asset); },
        {},
        StudioWorkflowGlyphs::kEdit,
        u"studio-workflow-edit-asset"_s);
    if (type != u"style") {
        // Whether the asset has a revision is fixed when the card is built, while
        // candidateActive() is asked again whenever the predicate runs. Both must permit it before
        // a new visual can be generated.
        const bool hasRevision = !JsonRead::entry(revision, "id").is_null();
        add(
            texts.assetGenerateVisual(),
            [&stage, asset] { return stage.generateVisual(asset); },
            [&stage, id, hasRevision] { return hasRevision && !stage.candidateActive(id); },
            StudioWorkflowGlyphs::kSparkles,
            u"studio-workflow-generate-visual"_s);
    }
    // Kept apart from the two blocks for non-style assets so that the voice button lands between
    // generating and importing.
    if (type == u"character") {
        add(
            texts.assetChooseVoice(),
            [&stage, asset] { return stage.chooseVoice(asset); },
            {},
            StudioWorkflowGlyphs::kVolume,
            u"studio-workflow-choose-voice"_s);
    }
    if (type != u"style") {
        add(
            texts.assetImportVisual(),
            [&stage, asset] { return stage.importVisual(asset); },
            {},
            LucideGlyphs::kUpload,
            u"studio-workflow-import-visual"_s);
        add(
            texts.assetImportLibrary(),
            [&stage, asset] { return stage.importLibraryVisual(asset); },
            {},
            LucideGlyphs::kImage,
            u"studio-workflow-import-library"_s);
    }

    // Each candidate adds up to four widgets in this order: preview, status line, error line and
    // adopt button. The ids are copied into the adopt action because the candidate ends with its
    // loop pass.
    for (const Json &candidate : stage.candidatesOf(id)) {
        const QString url = JsonRead::toString(JsonRead::entry(candidate, "previewUrl"));
        if (!url.isEmpty())
            column->addWidget(previewImage(url, section));
        const QString candidateId = JsonRead::toString(JsonRead::entry(candidate, "id"));
        auto *status = studioStageLine(
            texts.assetCandidate() + u' ' + studioShownValue(JsonRead::entry(candidate, "number")) +
                u" · "_s + state.status(JsonRead::entry(candidate, "status")),
            section);
        status->setObjectName(u"studio-workflow-candidate-"_s + candidateId);
        column->addWidget(status);
        if (!JsonRead::entry(candidate, "errorMessage").is_null())
            column->addWidget(studioStageLine(
                studioShownValue(JsonRead::entry(candidate, "errorMessage")), section, true));
        // Only the exact status succeeded offers adoption, so a candidate with the status adopted,
        // or any other, has no such button.
        if (JsonRead::entry(candidate, "status") == Json("succeeded")) {
            column->addWidget(m_panel.button(
                texts.assetAdoptVisual(),
                [&stage, id, candidateId] { return stage.adoptVisual(id, candidateId); },
                {},
                StudioWorkflowGlyphs::kCheck,
                u"studio-workflow-adopt-visual-"_s + candidateId,
                section));
        }
    }
    // One audition button per adopted profile, labelled with its display name. The action carries
    // only the profile's id.
    for (const Json &profile : stage.adoptedVoices(id)) {
        const QString profileId = JsonRead::toString(JsonRead::entry(profile, "id"));
        column->addWidget(m_panel.button(
            texts.assetAudition() + u' ' +
                JsonRead::toString(JsonRead::entry(profile, "displayName")),
            [&stage, profileId] { return stage.audition(profileId); },
            {},
            StudioWorkflowGlyphs::kVolume,
            u"studio-workflow-audition-"_s + profileId,
            section));
    }
    return section;
}
