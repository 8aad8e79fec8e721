#pragma once

#include "fake_response.h"
#include "recorded_request.h"

#include <nlohmann/json.hpp>

#include <QStringList>

#include <functional>
#include <optional>

// A story's direct edits, on the "workspace" of its story workspace: revision heads
// ("revisions"), the scene script ("script-revisions") and scene revisions proposed by
// "commands/revise-scene". Each save moves its head on, so a save naming an older
// "expectedHeadRevisionId" is refused with 409.
class StudioScriptEdits
{
public:
    using Json = nlohmann::ordered_json;
    // A new id with the prefix, unique in the store.
    using NextId = std::function<std::string(const char *prefix)>;

    // The answer for segments after the project id, or none for a path it does not keep.
    static std::optional<FakeResponse> answer(const RecordedRequest &request,
                                              Json &workspace,
                                              const QStringList &segments,
                                              const NextId &nextId);
    // The plan of a new direction's candidate: its base candidate's plan with the brief.
    static Json directionPlan(const Json &workspace, const Json &job);
};
