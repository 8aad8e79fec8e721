#pragma once

#include "features/studio/studio_edit_field.h"

#include "core/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>
#include <span>

class StudioStoryWorkflowPanelState;

// The assets stage's derived values and operations over the panel's state: the story's assets
// with their definitions, visual candidates and voices, the visual bible with its style preview
// and the image model policy. Every change is a request; the panel reloads after it.
class StudioAssetsStage
{
public:
    static constexpr int kBatchSize = 20;
    static constexpr qint64 kMaximumImageBytes = 10 * 1024 * 1024;

    explicit StudioAssetsStage(StudioStoryWorkflowPanelState &state) : m_state(state) {}

    static std::span<const StudioEditField> assetFields();
    static std::span<const StudioEditField> styleFields();
    // The purpose of a visual generation for the asset's type.
    static QString purpose(const Json &asset);
    // The content type of an image file by its lower-cased name.
    static QString imageContentType(const QString &fileName);

    QList<Json> assets() const;
    QList<Json> candidatesOf(const QString &assetId) const;
    bool hasAdoptedVisual(const QString &assetId) const;
    bool candidateActive(const QString &assetId) const;
    bool missingVisualsEnabled() const;
    bool previewEnabled() const;
    QList<Json> previewImages() const;
    // The adopted voice profiles of the asset.
    QList<Json> adoptedVoices(const QString &assetId) const;
    // The body of one generation command per batch of assets still lacking a visual.
    QList<Json> missingVisualBatches() const;
    Json visualBody(const Json &asset) const;

    // None until "Choose image model" sets it; sent as null then.
    const std::optional<QString> &generationPolicyId() const { return m_generationPolicyId; }

    QCoro::Task<> extract();
    QCoro::Task<> generateMissing();
    QCoro::Task<> generateVisual(Json asset);
    QCoro::Task<> adoptVisual(QString assetId, QString candidateId);
    QCoro::Task<> importVisual(Json asset);
    QCoro::Task<> importLibraryVisual(Json asset);
    QCoro::Task<> restore(Json missing);
    QCoro::Task<> editDefinition(Json asset);
    QCoro::Task<> remove(Json asset);
    QCoro::Task<> chooseVoice(Json asset);
    QCoro::Task<> audition(QString profileId);
    QCoro::Task<> editStyle();
    QCoro::Task<> chooseStylePreset();
    QCoro::Task<> generateStylePreview();
    QCoro::Task<> chooseImageModel();

private:
    Json revisionId() const;
    QCoro::Task<> importKey(Json asset, QString storageKey);
    QCoro::Task<> reviseStyle(Json content, Json bindings);

    StudioStoryWorkflowPanelState &m_state;
    std::optional<QString> m_generationPolicyId;
};
