// The Script stage's form and its operations: generation, adoption, the story model and the
// source upload.
#include "features/studio/studio_story_workspace_page_state.h"

#include "features/studio/shared/studio_service.h"
#include "features/studio/shared/studio_workflow_values.h"
#include "features/studio/texts/studio_texts.h"
#include "features/studio/texts/studio_workflow_texts.h"

#include "core/api/api_request_exception.h"
#include "core/app_exception.h"
#include "core/json.h"
#include "core/strings/app_strings.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// Turns the kind of a stored source material into the form's source type. "idea_text" shows as
// "keywords", novels and scripts keep their name, and an unknown kind falls back to "auto", the
// value the form starts with.
QString sourceTypeOfKind(const QString &kind)
{
    if (kind == u"idea_text")
        return u"keywords"_s;
    if (kind == u"novel" || kind == u"script")
        return kind;
    return u"auto"_s;
}

// The segments of the upload, built outside the coroutine (see studioSegments).
QStringList uploadSegments(const QString &projectId)
{
    return {u"projects"_s, projectId, u"source-materials"_s, u"upload"_s};
}

} // namespace

// Copies a loaded workspace into the form. It overwrites what the fields hold, so it must not run
// over edits that are to be kept, and it announces only formChanged(); a caller that changed more
// must emit changed() itself.
void StudioStoryWorkspacePageState::fillForm(const StudioStoryWorkspace &workspace)
{
    for (const StudioSourceMaterial &material : workspace.sourceMaterials) {
        // Blank materials are passed over and the first one with real text wins. If none has any,
        // the source text and source type stay as they were.
        if (!material.textContent || material.textContent->trimmed().isEmpty())
            continue;
        m_sourceText = *material.textContent;
        m_sourceType = sourceTypeOfKind(material.kind);
        break;
    }
    const Json &metadata = workspace.project.metadata;
    const Json &aspect = JsonRead::entry(metadata, "aspectRatio");
    // A missing or non-string entry resets the field to the same default the member is initialised
    // with, so no value of an earlier workspace lingers.
    m_aspectRatio = aspect.is_string() ? JsonRead::toString(aspect) : u"16:9"_s;
    const Json &resolution = JsonRead::entry(metadata, "videoResolution");
    m_videoResolution = resolution.is_string() ? JsonRead::toString(resolution) : u"720P"_s;
    const Json &duration = JsonRead::entry(metadata, "targetDurationSeconds");
    // Zero, negative and non-numeric durations leave the field alone. The cast cuts fractions, so
    // 90.7 is shown as "90".
    if (duration.is_number() && duration.get<double>() > 0)
        m_durationText = QString::number(qint64(duration.get<double>()));
    m_audienceText = JsonRead::toString(JsonRead::entry(metadata, "audience"));
    Q_EMIT formChanged();
}

bool StudioStoryWorkspacePageState::jobActive() const
{
    return m_workspace && m_workspace->activeJob().has_value();
}

std::optional<Json> StudioStoryWorkspacePageState::storyPlan() const
{
    if (!m_workspace)
        return std::nullopt;
    // A suggested candidate takes precedence: once there is one, the adopted "story.plan" head is
    // not looked at.
    if (const std::optional<StudioStoryCandidate> candidate = m_workspace->suggestedCandidate())
        return candidate->storyPlan();
    if (const std::optional<StudioRevisionHead> head = m_workspace->head(u"story.plan"))
        return head->content;
    return std::nullopt;
}

// This setter and the three below emit changed() on each call, even for an equal value, while the
// text setters in the header store silently.
void StudioStoryWorkspacePageState::setSourceType(const QString &value)
{
    m_sourceType = value;
    Q_EMIT changed();
}

void StudioStoryWorkspacePageState::setAspectRatio(const QString &value)
{
    m_aspectRatio = value;
    Q_EMIT changed();
}

void StudioStoryWorkspacePageState::setVideoResolution(const QString &value)
{
    m_videoResolution = value;
    Q_EMIT changed();
}

void StudioStoryWorkspacePageState::setContentLocale(const QString &value)
{
    m_contentLocale = value;
    Q_EMIT changed();
}

// Works in two requests: the form's settings are stored on the project first, then the generation
// job is submitted for it. After that the poll is armed and the workspace is loaded again without
// a spinner.
QCoro::Task<> StudioStoryWorkspacePageState::generateStory()
{
    const QString description = m_sourceText.trimmed();
    // The limit applies to the trimmed text, so surrounding blanks don't count. A call while busy
    // is dropped, not queued.
    if (description.isEmpty() || description.size() > kSourceTextLimit || m_busy)
        co_return;
    std::optional<qint64> duration;
    const QString durationText = m_durationText.trimmed();
    bool parsed = false;
    const qint64 seconds = durationText.toLongLong(&parsed);
    // Text that does not parse as a whole number, empty text included, means no target duration
    // and is no error. A parsed number must lie in 1 to 7200: "7200" passes, "0" and "7201" stop
    // here with a message before anything is sent.
    if (parsed) {
        if (seconds < 1 || seconds > kMaxDurationSeconds) {
            m_error = StudioTexts(*m_strings).storyDurationInvalid();
            Q_EMIT changed();
            co_return;
        }
        duration = seconds;
    }
    // Set before the first suspension, so a second click during the requests ends at the check
    // above.
    m_busy = true;
    m_error.reset();
    Q_EMIT changed();
    // The object can be destroyed while a request is pending. Each co_await is therefore followed
    // by a test of this guard before a member is touched.
    const TaskOwner::Guard alive = m_tasks.guard();
    Json patch = Json::object();
    patch["aspectRatio"] = m_aspectRatio;
    patch["videoResolution"] = m_videoResolution;
    // The key is sent even without a duration, as null, so that an emptied field reaches the
    // server too.
    patch["targetDurationSeconds"] = duration ? Json(*duration) : Json(nullptr);
    patch["audience"] = m_audienceText.trimmed();
    patch["sourceType"] = m_sourceType;
    try {
        QCoro::Task<StudioProject> storing = m_service.updateProjectStage(
            m_project, u"script"_s, u"input"_s, std::optional<Json>(std::move(patch)));
        StudioProject project = co_await std::move(storing);
        if (!alive)
            co_return;
        m_project = std::move(project);
        // Stays empty when no workspace is loaded or it has no "story.source" head yet; the job is
        // submitted either way.
        std::optional<QString> sourceHead;
        if (m_workspace) {
            if (const std::optional<StudioRevisionHead> head = m_workspace->head(u"story.source"))
                sourceHead = head->id;
        }
        // The description and the duration are the local copies checked at the top, so typing
        // while the project was being stored cannot bring in unchecked values.
        StudioStoryGenerationInput input{.sourceText = description,
                                         .sourceType = m_sourceType,
                                         .aspectRatio = m_aspectRatio,
                                         .videoResolution = m_videoResolution,
                                         .contentLocale = m_contentLocale,
                                         .targetDurationSeconds = duration,
                                         .audience = m_audienceText,
                                         .genre = m_genreText,
                                         .model = m_storyModel};
        QCoro::Task<StudioStoryGenerationJob> submitting =
            m_service.generateStory(sourceHead, std::move(input), m_project.id);
        const StudioStoryGenerationJob job = co_await std::move(submitting);
        if (!alive)
            co_return;
        // The job runs on the server from here on. Busy is released and the poll follows the job.
        m_busy = false;
        schedulePoll(job.id);
        Q_EMIT changed();
    } catch (const AppException &) {
        if (alive) {
            m_busy = false;
            m_error = message(std::current_exception());
            Q_EMIT changed();
        }
        co_return;
    }
    QCoro::Task<> quiet = loadStoryWithoutSpinner();
    co_await std::move(quiet);
}

// Adopts the candidate, then loads the workspace again, because the adoption itself returns
// nothing. If that load fails, the old workspace and section stay in place next to the error,
// although the adoption went through.
QCoro::Task<> StudioStoryWorkspacePageState::adoptCandidate(StudioStoryCandidate candidate)
{
    if (!m_workspace || m_busy)
        co_return;
    m_busy = true;
    m_error.reset();
    Q_EMIT changed();
    const TaskOwner::Guard alive = m_tasks.guard();
    try {
        QCoro::Task<> adopting =
            m_service.adoptStoryCandidate(candidate.id, m_project.id, *m_workspace);
        co_await std::move(adopting);
        if (!alive)
            co_return;
        QCoro::Task<StudioStoryWorkspace> loading = m_service.loadStoryWorkspace(m_project.id);
        StudioStoryWorkspace workspace = co_await std::move(loading);
        if (!alive)
            co_return;
        applyStoryWorkspace(std::move(workspace));
        // Reached only after both requests succeeded; the changed() at the end announces it.
        m_scriptSection = StudioScriptSection::scenes;
    } catch (const AppException &) {
        if (alive)
            m_error = message(std::current_exception());
    }
    // Success and failure meet here, so busy is released on both ways. The guard comes first
    // because m_busy belongs to an object that may be gone.
    if (!alive)
        co_return;
    m_busy = false;
    Q_EMIT changed();
}

// Loads the models offered for this project, then lets the dialog pick one. Busy stays set while
// the dialog is open, which holds back the other operations of this stage.
QCoro::Task<> StudioStoryWorkspacePageState::chooseStoryModel()
{
    if (m_busy)
        co_return;
    m_busy = true;
    m_error.reset();
    Q_EMIT changed();
    const TaskOwner::Guard alive = m_tasks.guard();
    Json query = Json::object();
    query["type"] = "chat";
    query["purpose"] = "story";
    query["projectId"] = m_project.id;
    try {
        QCoro::Task<Json> loading =
            m_workflow.loadStudioResource(QStringList{u"models"_s}, std::move(query));
        const Json answer = co_await std::move(loading);
        if (!alive)
            co_return;
        QList<ModelChoice> choices;
        for (const Json &model : studioRows(JsonRead::entry(answer, "models")))
            choices.append({JsonRead::toString(JsonRead::entry(model, "displayName")),
                            JsonRead::toString(JsonRead::entry(model, "name"))});
        // Without a dialog function the list is loaded but the model stays as it is. A closed
        // dialog likewise keeps the earlier choice.
        if (m_dialogs.chooseStoryModel) {
            QCoro::Task<std::optional<QString>> asking = m_dialogs.chooseStoryModel(choices);
            const std::optional<QString> chosen = co_await std::move(asking);
            if (!alive)
                co_return;
            if (chosen)
                m_storyModel = *chosen;
        }
    } catch (const AppException &) {
        if (alive)
            m_error = message(std::current_exception());
    }
    if (!alive)
        co_return;
    m_busy = false;
    Q_EMIT changed();
}

// Picks a file, uploads it and puts the text the server extracted into the form. Busy begins only
// after a file was chosen, so closing the picker changes nothing and keeps an earlier error
// visible.
QCoro::Task<> StudioStoryWorkspacePageState::uploadSource()
{
    if (m_busy || !m_dialogs.openFile)
        co_return;
    const TaskOwner::Guard alive = m_tasks.guard();
    FileDialogOptions options;
    options.objectName = u"studio-story-upload-dialog"_s;
    options.nameFilters = {StudioTexts(*m_strings).storyFileType() +
                           u" (*.txt *.md *.fountain *.pdf *.docx)"_s};
    QCoro::Task<std::optional<QString>> picking = m_dialogs.openFile(std::move(options));
    const std::optional<QString> path = co_await std::move(picking);
    if (!path || !alive)
        co_return;
    m_busy = true;
    m_error.reset();
    Q_EMIT changed();
    const QFileInfo file(*path);
    // The part after the last dot in lower case: "Draft.FOUNTAIN" gives "fountain". A name without
    // a dot yields the whole name, which matches no case below and goes up as plain text.
    const QString extension = file.fileName().section(u'.', -1).toLower();
    try {
        // The length first: a file over the limit is never read.
        if (file.size() > kUploadLimit)
            throw ApiRequestException(StudioWorkflowTexts(*m_strings).storyFileTooLarge());
        QFile reading(*path);
        if (!reading.open(QIODevice::ReadOnly))
            throw AppException(reading.errorString());
        QByteArray bytes = reading.readAll();
        // Only PDF and DOCX get a type of their own; txt, md and fountain files are sent as plain
        // text.
        const QString contentType =
            extension == u"pdf" ? u"application/pdf"_s
            : extension == u"docx"
                ? u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"_s
                : u"text/plain"_s;
        // A PDF goes up as "script" when the form says script and as "novel" when it says auto or
        // keywords. A fountain file is a script whatever the form says.
        const QString kind =
            m_sourceType == u"script" || extension == u"fountain" ? u"script"_s : u"novel"_s;
        Json fields = Json::object();
        fields["kind"] = kind;
        QCoro::Task<Json> uploading = m_workflow.uploadStudioFile(uploadSegments(m_project.id),
                                                                  std::move(bytes),
                                                                  std::move(fields),
                                                                  file.fileName(),
                                                                  contentType);
        const Json answer = co_await std::move(uploading);
        if (!alive)
            co_return;
        // The extracted text replaces what was typed.
        m_sourceText = JsonRead::toString(JsonRead::entry(answer, "textContent"));
        // Keeps the form in line with the kind just sent; other extensions leave the chosen source
        // type alone.
        if (extension == u"fountain")
            m_sourceType = u"script"_s;
        Q_EMIT formChanged();
    } catch (const AppException &) {
        if (alive)
            m_error = message(std::current_exception());
    }
    if (!alive)
        co_return;
    m_busy = false;
    Q_EMIT changed();
}
