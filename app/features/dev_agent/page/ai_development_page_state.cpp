/*
 * Holds what the development page shows and moves it between the session, the preferences, the
 * history store and the view. Construction binds it to the signed-in user's id, restores settings
 * at once and projects in the background. Page and chat operations go through perform(), which
 * handles the busy flag, the error text and the closing rebuild. Coroutines take a guard before
 * they suspend and test it, with the page and account, before they publish results. A state change
 * reaches the view through rebuild(), which emits changed() and then schedules the model
 * catalogue.
 */
#include "features/dev_agent/page/ai_development_page_state.h"

#include "core/auth/auth_session_controller.h"
#include "core/detached_task.h"
#include "core/preferences.h"
#include "core/strings/app_strings.h"
#include "features/dev_agent/dev_agent_texts.h"
#include "features/dev_agent/engine/development_exception.h"
#include "features/dev_agent/engine/development_file_system_exception.h"
#include "features/dev_agent/engine/development_process_exception.h"
#include "features/dev_agent/engine/development_run_cancellation.h"
#include "features/dev_agent/engine/local_development_project.h"
#include "features/dev_agent/page/attachment_mention.h"
#include "features/dev_agent/page/claude_skill_menu.h"
#include "features/dev_agent/page/development_turn.h"
#include "features/dev_agent/page/mention_path_index.h"
#include "features/dev_agent/page/project_chats.h"
#include "features/dev_agent/page/project_workspace.h"
#include "features/dev_agent/runtime/development_plugin_commands.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

const QString AiDevelopmentPageState::kProjectsKeyPrefix = u"ai_development.projects."_s;
const QString AiDevelopmentPageState::kModelKeyPrefix = u"ai_development.model."_s;
const QString AiDevelopmentPageState::kAccessKeyPrefix = u"ai_development.access."_s;

namespace {

// An already finished task, so that members and results of type SharedTask<void> can be awaited
// before any real work exists.
QCoro::Task<> completed()
{
    co_return;
}

// Waits for the end of a task and swallows its failure, for callers that care about when it ended
// and not how.
template <typename T> QCoro::Task<> settled(SharedTask<T> task)
{
    try {
        co_await task;
    } catch (...) {
    }
}

// Taking the project and the cancellation by value keeps both in this coroutine's frame until the
// run ends. run() is called on the project and receives the cancellation by reference, so neither
// may go earlier. The clock is only borrowed and must outlive the run.
QCoro::Task<std::shared_ptr<DevelopmentReview>>
runKeeping(LocalDevelopmentProject project,
           LocalDevelopmentProject::Turn turn,
           std::shared_ptr<DevelopmentRunCancellation> cancellation,
           AppClock &clock)
{
    QCoro::Task<std::shared_ptr<DevelopmentReview>> running =
        project.run(std::move(turn), *cancellation, clock);
    std::shared_ptr<DevelopmentReview> review = co_await std::move(running);
    co_return review;
}

// Without a view to ask, nothing runs outside the sandbox.
QCoro::Task<bool> declined()
{
    co_return false;
}

// Keeps the first occurrence of each path in order and stops at the limit: a, b, a, c with limit 3
// gives a, b, c. Earlier entries win, so callers put the paths that matter most in front.
QStringList firstDistinct(const QStringList &paths, qsizetype limit)
{
    QStringList result;
    for (const QString &path : paths) {
        if (result.size() == limit)
            break;
        if (!result.contains(path))
            result.append(path);
    }
    return result;
}

} // namespace

AiDevelopmentPageState::AiDevelopmentPageState(AuthSessionController &session,
                                               Preferences &preferences,
                                               AppClock &clock,
                                               QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_preferences(preferences)
    , m_clock(clock)
    , m_prepare([&clock](DevelopmentPreparation preparation) {
        return prepareKestrinDevelopmentAgent(std::move(preparation), clock);
    })
    , m_runProject([&clock](LocalDevelopmentProject project,
                            LocalDevelopmentProject::Turn turn,
                            std::shared_ptr<DevelopmentRunCancellation> cancellation) {
        return runKeeping(std::move(project), std::move(turn), std::move(cancellation), clock);
    })
    , m_askApproval([](ApprovalRequest) { return declined(); })
    , m_strings(&AppStrings::english())
    , m_emptyChat(std::make_shared<ProjectWorkspace>())
    , m_preparing(completed())
{
    m_loadSkills = [&clock](QUrl apiBaseUrl, QString orgId, QString userId) {
        return loadClaudePluginSkills(
            std::move(apiBaseUrl), std::move(orgId), std::move(userId), clock);
    };
    // The user id must be set before the settings are restored: the preference keys contain it,
    // and restoreRunSettings() does nothing while the account does not match.
    if (session.user())
        m_workspaceUserId = session.user()->id;
    restoreRunSettings();
    m_restoredRunSettings = SharedTask<void>(completed());
    connect(&session, &AuthSessionController::changed, this, [this]() { onSessionChanged(); });
    if (m_workspaceUserId)
        runDetached(restoreRecentProjects(), u"restore development projects"_s);
}

AiDevelopmentPageState::~AiDevelopmentPageState()
{
    dispose();
}

// Only the address of the table is kept, so the table must outlive this state or be replaced
// first. Giving the same table again causes no rebuild.
void AiDevelopmentPageState::setStrings(const AppStrings &strings)
{
    if (m_strings == &strings)
        return;
    m_strings = &strings;
    rebuild();
}

DevAgentTexts AiDevelopmentPageState::texts() const
{
    return DevAgentTexts(*m_strings);
}

// Clearing the flag makes shownForSameAccount() false, so restores and saves still in flight drop
// their results. Chats are not stopped here; that is dispose().
void AiDevelopmentPageState::leave()
{
    m_shown = false;
    m_modelsTimer.cancel();
}

void AiDevelopmentPageState::dispose()
{
    if (m_disposed)
        return;
    // Set before the chats are disposed, so a repeated call, such as the destructor's after an
    // explicit one, returns early, and session changes are ignored from here on.
    m_disposed = true;
    m_emptyChat->dispose();
    for (const std::shared_ptr<ProjectChats> &chats : std::as_const(m_projects))
        chats->dispose();
}

// False when signed out and also when the page opened without a user: two missing ids do not count
// as the same account.
bool AiDevelopmentPageState::sameAccount() const
{
    const std::optional<AuthUser> &user = m_session.user();
    return user && m_workspaceUserId && user->id == *m_workspaceUserId;
}

// An empty organisation id counts as none, so callers have a single case to test.
std::optional<QString> AiDevelopmentPageState::currentOrgId() const
{
    const std::optional<QString> &org = m_session.currentOrgIdValue();
    if (!org || org->isEmpty())
        return std::nullopt;
    return org;
}

void AiDevelopmentPageState::rebuild()
{
    Q_EMIT changed();
    scheduleModels();
}

// Signing out also counts as another account here, since sameAccount() is then false. The rebuild
// runs for the same user too, which lets a changed organisation reach scheduleModels().
void AiDevelopmentPageState::onSessionChanged()
{
    if (m_disposed)
        return;
    // A turn of the previous user must not go on under the next one's sign-in.
    if (!sameAccount())
        cancelRuns();
    rebuild();
}

// Compares strings exactly, so it finds a project by its resolved path. A link to the same folder
// gives null until openProject() has resolved it.
std::shared_ptr<ProjectChats> AiDevelopmentPageState::projectChats(const QString &path) const
{
    for (const std::shared_ptr<ProjectChats> &chats : m_projects) {
        if (chats->path() == path)
            return chats;
    }
    return nullptr;
}

std::shared_ptr<ProjectChats> AiDevelopmentPageState::project() const
{
    return m_projectPath ? projectChats(*m_projectPath) : nullptr;
}

std::shared_ptr<ProjectWorkspace> AiDevelopmentPageState::workspace() const
{
    const std::shared_ptr<ProjectChats> current = project();
    return current ? current->active() : m_emptyChat;
}

// Ends with the user id and no dot, because it is a complete key. It also selects the history
// directory, so changing its form would lose sight of both the stored recent list and the stored
// chats.
QString AiDevelopmentPageState::recentKey() const
{
    return kProjectsKeyPrefix + m_session.config().supabaseUrl + u'.' +
           m_workspaceUserId.value_or(QString());
}

// Ends with a dot, ready for the organisation id: user u1 and organisation o1 end in ".u1.o1". The
// dot also stops a prefix search for u1 from matching the keys of u12.
QString AiDevelopmentPageState::modelKey() const
{
    return kModelKeyPrefix + m_session.config().supabaseUrl + u'.' +
           m_workspaceUserId.value_or(QString()) + u'.';
}

QString AiDevelopmentPageState::accessKey() const
{
    return kAccessKeyPrefix + m_session.config().supabaseUrl + u'.' +
           m_workspaceUserId.value_or(QString()) + u'.';
}

// The directory comes from the page's user, not from whoever is signed in at the moment of the
// call, so a late write cannot land in the next user's history.
DevelopmentHistoryStore &AiDevelopmentPageState::history()
{
    if (!m_history)
        m_history = std::make_shared<DevelopmentHistoryStore>(
            DevelopmentHistoryStore::directoryFor(developmentDataRoot(), recentKey()), m_clock);
    return *m_history;
}

// Does not create the store: without one, no write was ever asked for and there is nothing to wait
// for.
SharedTask<void> AiDevelopmentPageState::saving() const
{
    return m_history ? m_history->saving() : SharedTask<void>(completed());
}

void AiDevelopmentPageState::scrollToLatest(const std::shared_ptr<ProjectWorkspace> &chat)
{
    if (m_shown && chat)
        Q_EMIT scrollToLatestRequested(chat.get());
}

// Finds the organisations by scanning all keys for the two prefixes; what follows the prefix is
// the organisation id. Choices already in memory are kept over stored ones.
void AiDevelopmentPageState::restoreRunSettings()
{
    if (!shownForSameAccount())
        return;
    const QString models = modelKey();
    const QString levels = accessKey();
    for (const QString &key : m_preferences.keys()) {
        if (key.startsWith(models)) {
            const QString org = key.mid(models.size());
            if (!m_modelByOrg.contains(org))
                m_modelByOrg.insert(org, m_preferences.string(key).value_or(QString()));
        } else if (key.startsWith(levels)) {
            const QString org = key.mid(levels.size());
            const std::optional<DevelopmentAccess> level =
                developmentAccessFromName(m_preferences.string(key).value_or(QString()));
            // A stored name that is not a known level is skipped, so that organisation keeps the
            // default access.
            if (level && !m_accessByOrg.contains(org))
                m_accessByOrg.insert(org, *level);
        }
    }
}

QCoro::Task<> AiDevelopmentPageState::restoreRecentProjects()
{
    const TaskOwner::Guard guard = m_tasks.guard();
    // The store is taken on first use: one turn of the event loop after the page opened.
    QCoro::Task<> turn = m_clock.wait(0ms, m_tasks.token());
    co_await std::move(turn);
    if (!guard || !shownForSameAccount())
        co_return;
    const QStringList stored = m_preferences.stringList(recentKey()).value_or(QStringList());
    // Projects opened during the wait stay in front of the stored ones: c in memory and a, b, c
    // stored give c, a, b.
    m_recentProjects = firstDistinct(m_recentProjects + stored, kRecentLimit);
    rebuild();

    // Every restore is started before the first is awaited, so they overlap. Waiting for all of
    // them makes the choice below follow the recent order and not the order in which folders
    // finish loading.
    QList<SharedTask<void>> restoring;
    for (const QString &path : stored.mid(0, kRecentLimit))
        restoring.append(SharedTask<void>(restoreProjectHistory(path)));
    for (const SharedTask<void> &each : std::as_const(restoring))
        co_await each;
    // A project that became current meanwhile, or an operation under way, takes precedence over
    // the automatic choice.
    if (!guard || !shownForSameAccount() || m_projectPath || m_busy)
        co_return;
    for (const QString &path : std::as_const(m_recentProjects)) {
        const std::shared_ptr<ProjectChats> chats = projectChats(path);
        if (!chats)
            continue;
        // restoreProjectHistory() adds projects collapsed; the one that becomes current is
        // expanded.
        m_collapsedProjects.remove(path);
        m_projectPath = path;
        rebuild();
        scrollToLatest(chats->active());
        break;
    }
}

QCoro::Task<> AiDevelopmentPageState::restoreProjectHistory(QString path)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    try {
        // Checked before the folder is opened: a recent path without saved chats needs no entry
        // among the open projects.
        if (!history().exists(path))
            co_return;
        QCoro::Task<LocalDevelopmentProject> opening = LocalDevelopmentProject::open(path);
        const LocalDevelopmentProject project = co_await std::move(opening);
        if (!guard)
            co_return;
        const std::shared_ptr<ProjectChats> read = history().read(project);
        // Tested again because opening suspends: the path may have been forgotten or opened by the
        // user meanwhile, and a second entry for one path must not arise. Chats that are not taken
        // over are disposed.
        if (shownForSameAccount() && m_recentProjects.contains(path) && !projectChats(path) &&
            !m_disposed) {
            m_projects.append(read);
            m_collapsedProjects.insert(path);
            rebuild();
        } else {
            read->dispose();
        }
    } catch (...) {
        // A missing folder or an unreadable file: the path stays a recent project only.
    }
}

void AiDevelopmentPageState::saveRecentProjects()
{
    // The write comes first in the condition so that it happens even when the page is no longer
    // shown; only the notice depends on that.
    if (!m_preferences.setStringList(recentKey(), m_recentProjects) && m_shown) {
        m_notice = texts().recentProjectsNotSaved();
        rebuild();
    }
}

// A failure to open the folder passes on to perform(), before any state has changed. There is no
// rebuild at the end because perform() does one.
QCoro::Task<> AiDevelopmentPageState::openProject(QString path)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    QCoro::Task<LocalDevelopmentProject> opening = LocalDevelopmentProject::open(path);
    const LocalDevelopmentProject project = co_await std::move(opening);
    if (!guard || !shownForSameAccount() || m_disposed)
        co_return;
    const QString resolved = project.path();
    // An open project keeps its existing object, so its chats and their runs are not replaced by a
    // copy read from disk.
    if (!projectChats(resolved)) {
        std::shared_ptr<ProjectChats> read;
        try {
            read = history().readForOpen(project);
        } catch (...) {
            // Unreadable history does not block the project: it opens with a fresh set of chats
            // and a notice.
            m_notice = texts().projectChatsNotLoaded();
        }
        m_projects.append(read ? read : std::make_shared<ProjectChats>(project));
    }
    m_collapsedProjects.remove(resolved);
    m_projectPath = resolved;
    // Moves the project to the front: a, b becomes b, a when b is opened. A new path in a full
    // list of 20 pushes out the last one.
    m_recentProjects = firstDistinct(QStringList{resolved} + m_recentProjects, kRecentLimit);
    saveRecentProjects();
    scrollToLatest(workspace());
}

void AiDevelopmentPageState::newChat(const QString &path)
{
    // As a page operation this is dropped without a message while another one is busy.
    runDetached(perform([this, path]() { return newChatAction(path); }), u"new chat"_s);
}

QCoro::Task<> AiDevelopmentPageState::newChatAction(QString path)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    std::shared_ptr<ProjectChats> chats = projectChats(path);
    if (!chats) {
        QCoro::Task<> opening = openProject(path);
        co_await std::move(opening);
        if (!guard || !shownForSameAccount())
            co_return;
        // Asks for the current project and not for the given path, since openProject() files it
        // under the resolved path, which may differ.
        chats = project();
    }
    if (chats && shownForSameAccount())
        selectChat(chats, chats->draft());
}

void AiDevelopmentPageState::selectChat(const std::shared_ptr<ProjectChats> &chats,
                                        const std::shared_ptr<ProjectWorkspace> &chat)
{
    m_projectPath = chats->path();
    m_collapsedProjects.remove(chats->path());
    chats->setActive(chat);
    m_error.reset();
    m_notice.reset();
    // A draft without turns is not worth a write; choosing a chat with turns also records it as
    // the active one in the snapshot.
    if (!chat->turns.isEmpty())
        saveProjectChats(chats);
    // The view calls this directly, so the rebuild its callers owe happens here.
    rebuild();
    scrollToLatest(chat);
}

// The snapshot is taken before this returns, so later edits to the chats belong to the next save.
// The outcome is shared by two waiters: one shows the notice, the other gives the caller a task
// that cannot fail.
SharedTask<void>
AiDevelopmentPageState::saveProjectChats(const std::shared_ptr<ProjectChats> &chats)
{
    SharedTask<DevelopmentHistoryStore::Outcome> outcome =
        history().save(chats->path(), DevelopmentHistoryStore::snapshot(*chats));
    runDetached(reportSave(outcome), u"save development history"_s);
    return SharedTask<void>(settled(outcome));
}

QCoro::Task<>
AiDevelopmentPageState::reportSave(SharedTask<DevelopmentHistoryStore::Outcome> outcome)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    const DevelopmentHistoryStore::Outcome result = co_await outcome;
    if (!guard || result != DevelopmentHistoryStore::Outcome::failed || !shownForSameAccount())
        co_return;
    m_notice = texts().projectChatsNotSaved();
    rebuild();
}

// Rethrows to sort the failure by type, so the pointer must not be null. No text means that
// perform() passes the failure on. For a program that did not start, only the file name is shown:
// /usr/bin/git becomes git.
std::optional<QString> AiDevelopmentPageState::failureText(const std::exception_ptr &failure) const
{
    try {
        std::rethrow_exception(failure);
    } catch (const DevelopmentException &error) {
        return error.message(m_strings->isChinese());
    } catch (const DevelopmentProcessException &error) {
        return texts().programNotStarted(QFileInfo(error.executable()).fileName());
    } catch (const DevelopmentFileSystemException &error) {
        return error.message();
    } catch (...) {
        return std::nullopt;
    }
}

// The action is held by value in this frame, so what its lambda captured lives as long as the
// operation it started.
QCoro::Task<> AiDevelopmentPageState::perform(Action action, std::shared_ptr<ProjectWorkspace> chat)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    if (!chat) {
        // A second page operation ends here and its action is never called. Chat operations
        // neither test nor set the busy flag, so they can run beside a page operation.
        if (m_busy)
            co_return;
        m_busy = true;
        m_error.reset();
        m_notice.reset();
    } else {
        chat->error.reset();
        chat->notice.reset();
    }
    rebuild();
    // The failure is stored and not thrown at once, so that the busy flag and the view are put
    // right first.
    std::exception_ptr failure;
    try {
        QCoro::Task<> running = action();
        co_await std::move(running);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard || !m_shown) {
        // With the page gone there is nowhere to show a text, so failures that have one are
        // dropped and the others still pass on.
        if (failure && !failureText(failure))
            std::rethrow_exception(failure);
        co_return;
    }
    const std::optional<QString> text = failure ? failureText(failure) : std::nullopt;
    if (text) {
        if (chat)
            chat->error = text;
        else
            m_error = text;
    }
    // Cleared before the rebuild, so listeners of changed() already see the page idle.
    if (!chat)
        m_busy = false;
    rebuild();
    if (failure && !text)
        std::rethrow_exception(failure);
}
