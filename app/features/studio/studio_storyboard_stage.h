#pragma once

#include "features/studio/studio_edit_field.h"

#include "core/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>
#include <span>

class StudioStoryWorkflowPanelState;

// The storyboard stage's derived values and operations over the panel's state: generating and
// adopting a text storyboard, editing its shot groups and asset bindings as new revisions, and
// preparing production (audio policy, model, preflight, group and batch production, takes).
class StudioStoryboardStage
{
public:
    explicit StudioStoryboardStage(StudioStoryWorkflowPanelState &state) : m_state(state) {}

    static std::span<const StudioEditField> groupFields();
    static std::span<const StudioEditRows> microshotRows();
    static std::span<const StudioEditField> dialogueFields();
    static std::span<const StudioEditRows> dialogueRows();
    static std::span<const StudioEditField> audioPolicyFields();

    bool generating() const;
    // The first three storyboard generation jobs, in the server's order.
    QList<Json> generationJobs() const;
    QList<Json> suggestedCandidates() const;
    QList<Json> groups() const;
    // The production jobs of the group; takes of the group or listing it as available.
    QList<Json> groupJobs(const Json &group) const;
    QList<Json> groupTakes(const Json &group) const;
    bool groupActive(const Json &group) const;
    bool productionActive() const;
    bool takeSelected(const Json &group, const Json &take) const;
    bool batchEnabled() const;
    QString costLine(const Json &preflight) const;
    QString modelLine() const;
    // The preflight request: the group when given, the aspect ratio, the chosen model.
    Json preflightBody(const std::optional<Json> &groupId) const;

    QCoro::Task<> generate();
    QCoro::Task<> adopt(QString candidateId);
    QCoro::Task<> editGroup(Json group);
    QCoro::Task<> editBindings(Json group);
    QCoro::Task<> saveGroups(QList<Json> groups);
    QCoro::Task<> editAudioPolicy(Json group);
    // Start or retake by whether the card showed takes.
    QCoro::Task<> produceGroup(Json group, bool hadTakes);
    QCoro::Task<> retryJob(QString jobId);
    QCoro::Task<> preview(Json take);
    QCoro::Task<> generateDubbing(QString takeId);
    QCoro::Task<> playDubbing(Json take);
    QCoro::Task<> selectTake(QString groupId, QString takeId);
    QCoro::Task<> materialize();
    QCoro::Task<> chooseModel();
    QCoro::Task<> checkReadiness();
    QCoro::Task<> startBatch();

    // Hands an http or https address to the desktop; anything else, or a refusal, throws the
    // preview message.
    void openUrl(const QString &url) const;

private:
    Json revisionHead() const;

    StudioStoryWorkflowPanelState &m_state;
};
