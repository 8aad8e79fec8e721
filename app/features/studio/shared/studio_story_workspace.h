#pragma once

#include "features/studio/shared/studio_project.h"
#include "features/studio/shared/studio_revision_head.h"
#include "features/studio/shared/studio_script_scene.h"
#include "features/studio/shared/studio_source_material.h"
#include "features/studio/shared/studio_story_asset.h"
#include "features/studio/shared/studio_story_candidate.h"
#include "features/studio/shared/studio_story_generation_job.h"

#include "core/json.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// A story project with everything its workspace shows: the revision heads by key (in the
// server's order), the sources, scenes, assets, plan candidates and generation jobs.
struct StudioStoryWorkspace
{
    using Head = std::pair<QString, StudioRevisionHead>;

    StudioProject project;
    QList<Head> heads;
    QList<StudioSourceMaterial> sourceMaterials;
    QList<StudioScriptScene> scenes;
    QList<StudioStoryAsset> assets;
    QList<StudioStoryCandidate> candidates;
    QList<StudioStoryGenerationJob> storyGenerationJobs;

    // {"project": ..., "workspace": {"heads": ..., "sourceMaterials": ..., ...}}
    static StudioStoryWorkspace fromJson(const Json &json);

    // "story.source", "story.plan", "story.full", "story.script", or any key the server sends.
    std::optional<StudioRevisionHead> head(QStringView key) const;
    // The first queued, leased or running job.
    std::optional<StudioStoryGenerationJob> activeJob() const;
    // The first suggested candidate, else the first one.
    std::optional<StudioStoryCandidate> suggestedCandidate() const;

    bool operator==(const StudioStoryWorkspace &) const = default;
};
