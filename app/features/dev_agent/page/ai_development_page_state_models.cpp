/*
 * Prepares development agents one at a time for the page and keeps the model catalogue and the
 * model and access choices. prepareAgent queues runPreparation behind the preparation before it,
 * checks the account again when it ends, then stores the models for the organization that asked.
 * scheduleModels starts a timer that leads to loadModels, which asks for a catalogue-only
 * preparation in a temporary folder. The choices sit in maps keyed by organization and are also
 * written to the preferences. After a wait the code tests its guard before it touches page
 * members.
 */
#include "features/dev_agent/page/ai_development_page_state.h"

#include "core/auth/auth_session_controller.h"
#include "core/detached_task.h"
#include "core/preferences.h"
#include "core/strings/app_strings.h"
#include "features/dev_agent/dev_agent_texts.h"
#include "features/dev_agent/engine/development_exception.h"
#include "features/dev_agent/engine/development_file_system_exception.h"
#include "features/dev_agent/engine/development_run_cancellation.h"
#include "features/dev_agent/page/project_workspace.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>

// The agent preparations of the page, the model catalogue and the model and access choices.

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Waits for the task but drops its failure, so a failed preparation does not stop the one queued
// behind it. The caller of the failed one still gets the exception, because prepareAgent awaits
// the job itself.
template <typename T> QCoro::Task<> settled(SharedTask<T> task)
{
    try {
        co_await task;
    } catch (...) {
    }
}

} // namespace

// The cancellation may be null and is asked first, so its own failure wins over the account
// message. With no current organization the comparison is unequal too, and this throws.
void AiDevelopmentPageState::checkAccount(const DevelopmentRunCancellation *cancellation,
                                          const QString &orgId) const
{
    if (cancellation)
        cancellation->check();
    if (!shownForSameAccount() || currentOrgId() != orgId)
        throw DevelopmentException(&DevAgentTexts::accountOrWorkspaceChanged);
}

QCoro::Task<DevelopmentAgent> AiDevelopmentPageState::prepareAgent(AgentRequest request)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    checkAccount(request.cancellation, request.orgId);
    // Copied out because the request is moved into runPreparation below, while these are needed
    // after the wait. The cancellation stays a raw pointer, so the caller must keep its object
    // alive until this task ends.
    const std::shared_ptr<ProjectWorkspace> chat = request.chat;
    const QString orgId = request.orgId;
    const DevelopmentRunCancellation *cancellation = request.cancellation;
    SharedTask<DevelopmentAgent> job(runPreparation(m_preparing, std::move(request)));
    // Set before the wait below, so the next call finds this job as its predecessor. With calls A,
    // B and C, C waits for B, which waited for A, even when A failed.
    m_preparing = SharedTask<void>(settled(job));

    std::exception_ptr failure;
    std::optional<DevelopmentAgent> agent;
    try {
        agent = co_await job;
        if (!guard)
            throw DevelopmentException(&DevAgentTexts::accountOrWorkspaceChanged);
        checkAccount(cancellation, orgId);
    } catch (...) {
        failure = std::current_exception();
    }
    // A failure is set here: either the job failed, or the try block threw on the dead guard.
    // Rethrowing at once leaves the page's members alone.
    if (!guard)
        std::rethrow_exception(failure);
    // Only a success replaces the catalogue, so earlier models stay after a failure. m_modelsOrg
    // records whose models these are, and usesClaude ignores them for another organization.
    if (!failure) {
        m_models = agent->models;
        m_claudeModels = agent->claudeModels;
        m_defaultModel = agent->defaultModel.isEmpty()
                             ? std::nullopt
                             : std::optional<QString>(agent->defaultModel);
        m_modelsOrg = orgId;
    }
    // The progress text is cleared after success and failure alike, in the same place where
    // onProgress put it.
    if (m_shown) {
        if (chat)
            chat->notice.reset();
        else
            m_progress.reset();
    }
    rebuild();
    if (failure)
        std::rethrow_exception(failure);
    const DevelopmentAgent prepared = *agent;
    co_return prepared;
}

QCoro::Task<DevelopmentAgent> AiDevelopmentPageState::runPreparation(SharedTask<void> previous,
                                                                     AgentRequest request)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    co_await previous;
    // The wait in the queue may have been long, so the guard, the account, the organization and
    // the cancellation are checked again before anything is prepared.
    if (!guard)
        throw DevelopmentException(&DevAgentTexts::accountOrWorkspaceChanged);
    checkAccount(request.cancellation, request.orgId);

    const std::shared_ptr<ProjectWorkspace> chat = request.chat;
    const DevelopmentRunCancellation *cancellation = request.cancellation;
    DevelopmentPreparation preparation;
    preparation.apiBaseUrl = m_session.config().apiBaseUrl;
    preparation.cancellation = request.cancellation;
    preparation.catalogOnly = request.catalogOnly;
    preparation.codexExecutable = m_codexPath;
    // Holds the guard because it can be called after a wait, and tests it before any member.
    // Messages that arrive after a cancellation or while the page is hidden are dropped.
    preparation.onProgress = [this, guard, chat, cancellation](const QString &english,
                                                               const QString &chinese) {
        if (!guard || !m_shown || (cancellation && cancellation->isCancelled()))
            return;
        const QString text = m_strings->isChinese() ? chinese : english;
        if (chat)
            chat->notice = text;
        else
            m_progress = text;
        rebuild();
    };
    preparation.orgId = request.orgId;
    if (const std::optional<AuthOrgMembership> org = m_session.currentOrg())
        preparation.orgName = org->organization.name;
    preparation.pluginRuntime = request.pluginRuntime;
    preparation.requestedModel = request.requestedModel;
    preparation.userId = m_workspaceUserId.value_or(QString());
    preparation.workDirectory = request.workDirectory;
    QCoro::Task<DevelopmentAgent> preparing = m_prepare(std::move(preparation));
    DevelopmentAgent agent = co_await std::move(preparing);
    co_return agent;
}

void AiDevelopmentPageState::loadModels()
{
    runDetached(loadModelsNow(), u"load development models"_s);
}

QCoro::Task<> AiDevelopmentPageState::loadModelsNow()
{
    if (m_loadingModels || !sameAccount() || m_disposed)
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    // Keeps a second load from starting. While the guard holds, each way out below must clear it,
    // or the catalogue could not be loaded again.
    m_loadingModels = true;
    m_error.reset();
    rebuild();

    std::optional<QString> failure;
    const std::optional<QString> orgId = currentOrgId();
    if (shownForSameAccount() && orgId) {
        QTemporaryDir directory(QDir::tempPath() + u"/kestrin-models-XXXXXX"_s);
        try {
            if (!directory.isValid())
                throw DevelopmentFileSystemException(directory.path(), directory.errorString());
            QCoro::Task<DevelopmentAgent> preparing = prepareAgent(
                {.workDirectory = directory.path(), .orgId = *orgId, .catalogOnly = true});
            co_await std::move(preparing);
        } catch (...) {
            // The folder goes before anything else can happen.
            if (directory.isValid())
                directory.remove();
            if (!guard)
                co_return;
            failure = failureText(std::current_exception());
            // Without a text there is nothing to show, so the exception goes on to runDetached
            // once the flag is cleared.
            if (!failure) {
                m_loadingModels = false;
                rebuild();
                throw;
            }
        }
        // After a failure the folder is normally gone already, and the exists test skips it. A
        // removal error is reported only if no earlier failure has a text.
        if (directory.isValid() && QFileInfo::exists(directory.path()) && !directory.remove() &&
            !failure)
            failure =
                DevelopmentFileSystemException(directory.path(), u"cannot remove"_s).message();
        if (!guard)
            co_return;
    }
    if (m_shown && failure)
        m_error = failure;
    m_loadingModels = false;
    rebuild();
}

void AiDevelopmentPageState::scheduleModels()
{
    if (m_disposed || !m_shown || !sameAccount() || m_busy || m_loadingModels)
        return;
    const std::optional<QString> orgId = currentOrgId();
    if (!orgId || m_scheduledModelsOrg == orgId)
        return;
    // Marked before the load runs, so repeated calls for the same organization start one timer. A
    // failed load leaves the mark in place.
    m_scheduledModelsOrg = orgId;
    m_modelsTimer = m_clock.startTimer(0ms, [this]() {
        if (m_shown)
            loadModels();
    });
}

// The choice takes effect in memory first. If it cannot be saved it still holds on this page, and
// a notice tells the user.
void AiDevelopmentPageState::selectModel(const QString &model)
{
    const std::optional<QString> orgId = currentOrgId();
    if (!orgId || !sameAccount())
        return;
    m_modelByOrg.insert(*orgId, model);
    // A "/" menu was made for the previous model's tool.
    m_claudeSkillMenu.reset();
    rebuild();
    if (!m_preferences.setString(modelKey() + *orgId, model) && m_shown) {
        m_notice = texts().modelNotSaved();
        rebuild();
    }
}

void AiDevelopmentPageState::selectAccess(DevelopmentAccess access)
{
    const std::optional<QString> orgId = currentOrgId();
    if (!orgId || !sameAccount())
        return;
    m_accessByOrg.insert(*orgId, access);
    rebuild();
    if (!m_preferences.setString(accessKey() + *orgId, developmentAccessName(access)) && m_shown) {
        m_notice = texts().accessNotSaved();
        rebuild();
    }
}

QString AiDevelopmentPageState::selectedModel() const
{
    const std::optional<QString> orgId = currentOrgId();
    return orgId ? m_modelByOrg.value(*orgId) : QString();
}

DevelopmentAccess AiDevelopmentPageState::access() const
{
    const std::optional<QString> orgId = currentOrgId();
    return orgId ? m_accessByOrg.value(*orgId, DevelopmentAccess::workspaceWrite)
                 : DevelopmentAccess::workspaceWrite;
}

bool AiDevelopmentPageState::usesClaude() const
{
    const std::optional<QString> orgId = currentOrgId();
    if (!orgId || m_modelsOrg != orgId)
        return false;
    const QString selected = selectedModel();
    // An empty choice means the default model. With nothing selected and a default of "a", the
    // answer is whether m_claudeModels contains "a"; with no default either, it is false.
    const QString model = selected.isEmpty() ? m_defaultModel.value_or(QString()) : selected;
    return !model.isEmpty() && m_claudeModels.contains(model);
}
