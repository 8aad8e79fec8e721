/*
 * Builds the story page's workspace from one server answer and looks things up in it. The project
 * comes from the answer's top level, the lists from the nested "workspace" object. The lookups
 * walk a list from the front and return copies, so list order decides which entry wins and changes
 * to a result don't reach the workspace.
 */
#include "features/studio/shared/studio_story_workspace.h"

#include "features/studio/shared/studio_json.h"

StudioStoryWorkspace StudioStoryWorkspace::fromJson(const Json &json)
{
    StudioStoryWorkspace workspace;
    workspace.project = StudioProject::fromJson(JsonRead::object(json, "project"));
    const Json &content = JsonRead::object(json, "workspace");
    for (const auto &[key, value] : JsonRead::object(content, "heads").items()) {
        // A head that is not an object, such as null, is left out, so head() later gives nullopt
        // for its key.
        if (value.is_object())
            workspace.heads.append(
                {QString::fromStdString(key), StudioRevisionHead::fromJson(value)});
    }
    workspace.sourceMaterials =
        StudioJson::records<StudioSourceMaterial>(content, "sourceMaterials");
    workspace.scenes = StudioJson::records<StudioScriptScene>(content, "scenes");
    workspace.assets = StudioJson::records<StudioStoryAsset>(content, "assets");
    workspace.candidates = StudioJson::records<StudioStoryCandidate>(content, "candidates");
    workspace.storyGenerationJobs =
        StudioJson::records<StudioStoryGenerationJob>(content, "storyGenerationJobs");
    return workspace;
}

std::optional<StudioRevisionHead> StudioStoryWorkspace::head(QStringView key) const
{
    for (const auto &[headKey, head] : heads) {
        if (headKey == key)
            return head;
    }
    return std::nullopt;
}

std::optional<StudioStoryGenerationJob> StudioStoryWorkspace::activeJob() const
{
    for (const StudioStoryGenerationJob &job : storyGenerationJobs) {
        if (job.isActive())
            return job;
    }
    return std::nullopt;
}

std::optional<StudioStoryCandidate> StudioStoryWorkspace::suggestedCandidate() const
{
    for (const StudioStoryCandidate &candidate : candidates) {
        if (candidate.status == u"suggested")
            return candidate;
    }
    if (candidates.isEmpty())
        return std::nullopt;
    // constFirst() needs a non-empty list, hence the check before it.
    return candidates.constFirst();
}
