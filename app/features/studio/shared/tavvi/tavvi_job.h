#pragma once

#include "core/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A Tavvi generation job, with the predicates that tell whether it is still active and
// whether its result still fits the current draft of the project document.
struct TavviJob
{
    QString id;
    QString kind;
    QString status;
    QString created;
    QString model;
    std::optional<QString> webVoice;
    std::optional<QString> inputScript;
    bool workflowPaused = false;
    std::optional<QString> reviewStage;
    std::optional<QString> characterId;
    std::optional<QString> sceneId;
    std::optional<QString> sourceImageJobId;
    Json webCostume = Json::object();
    std::optional<QString> adoptedFrom;
    Json inputCharacter = Json::object();
    Json inputScene = Json::object();
    Json inputContext = Json::object();
    QStringList referenceJobIds;
    std::optional<qint64> shotId;
    std::optional<qint64> consistencyVersion;
    qint64 episodeNumber = 1;
    QString episodeVersionId;
    QStringList dependencyJobIds;
    std::optional<QString> sourceJobId;
    std::optional<QString> error;
    std::optional<QString> gatewayRequestId;
    std::optional<QString> batchId;
    std::optional<QString> workflowId;
    Json inputShot = Json::object();
    Json result = Json::object();
    Json inputShots = Json::array();

    bool polling() const;
    bool succeeded() const;
    bool blocksEditing() const;

    // The job was made for this shot as it stands.
    bool matchesShot(const Json &shot) const;
    // The job was made for exactly this shot list.
    bool matchesProject(const Json &shots) const;
    // The job's recorded context still fits the draft document.
    bool matchesContext(const Json &draft) const;
    // The jobs this one was built on are still the current ones. A chain of source images
    // that loops back ends as not matching.
    bool matchesReferences(const QList<TavviJob> &jobs, const Json &draft) const;

    // Throws TavviTypeError without a text "id", "kind" or "status", or on a mistyped value.
    static TavviJob fromJson(const Json &entry);
};
