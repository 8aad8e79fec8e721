/*
 * Runs the page's user actions on reviews, project folders, the codex executable and plugins, and
 * works out what the project sidebar shows. The actions start detached coroutines, which check
 * their conditions again after a dialog or other wait, because the user, the page or the chat may
 * have changed meanwhile. Applying and discarding a review both go through whileChatBusy, which
 * holds the chat's busy flag for the whole operation. The sidebar methods derive their answers
 * from the recent paths, the open projects and the sets of collapsed and fully listed paths.
 */
#include "core/detached_task.h"
#include "core/strings/app_strings.h"
#include "features/dev_agent/dev_agent_texts.h"
#include "features/dev_agent/engine/development_exception.h"
#include "features/dev_agent/engine/development_file_system_exception.h"
#include "features/dev_agent/engine/development_review.h"
#include "features/dev_agent/engine/development_run_cancellation.h"
#include "features/dev_agent/page/ai_development_page_state.h"
#include "features/dev_agent/page/development_plugins_dialog_state.h"
#include "features/dev_agent/page/project_chats.h"
#include "features/dev_agent/page/project_workspace.h"
#include "platform/file_dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Gives the last part of the path: "/home/me/app/" becomes "app". A path with no parts, such as
// "/", is returned unchanged.
QString AiDevelopmentPageState::projectName(const QString &path)
{
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    return parts.isEmpty() ? path : parts.constLast();
}

// A review can be acted on only while neither the page nor the chat is occupied; a set
// cancellation counts as a running turn. The coroutines below test the chat again for themselves.
bool AiDevelopmentPageState::canActOnReview(const std::shared_ptr<ProjectWorkspace> &chat) const
{
    return chat && chat->review && !m_busy && !chat->cancellation && !chat->busy;
}

void AiDevelopmentPageState::confirmApply()
{
    runDetached(confirmApplyNow(), u"apply development review"_s);
}

QCoro::Task<> AiDevelopmentPageState::confirmApplyNow()
{
    const TaskOwner::Guard guard = m_tasks.guard();
    const std::shared_ptr<ProjectChats> chats = project();
    if (!chats || !m_shown || m_disposed || !m_confirmApply)
        co_return;
    const std::shared_ptr<ProjectWorkspace> chat = chats->active();
    // Remembered from before the dialog, so that the user's yes counts only for the review they
    // were asked about. A newer review in the same chat fails the comparison below.
    const std::shared_ptr<DevelopmentReview> review = chat->review;
    if (!review || chat->cancellation || chat->busy)
        co_return;
    const QString name = projectName(review->projectPath());
    QCoro::Task<bool> asking = m_confirmApply(name);
    const bool yes = co_await std::move(asking);
    if (!guard || m_disposed)
        co_return;
    // The dialog stood open: the chat may have started a turn or lost its review meanwhile.
    if (!yes || !m_shown || chat->cancellation || chat->busy || chat->review != review ||
        !m_projects.contains(chats))
        co_return;

    const Action applying = [this, guard, chats, chat, review]() {
        // The apply step is handed to coordinate rather than run directly, because it has to take
        // its turn with the project's other operations. The captured pointers keep the chats and
        // the review alive during that wait.
        const std::function<QCoro::Task<>()> exclusive = [this, guard, chats, chat, review]() {
            return applyReview(guard, chats, chat, review);
        };
        return ProjectChats::coordinate(chats, exclusive, true);
    };
    QCoro::Task<> running = whileChatBusy(guard, chat, applying);
    co_await std::move(running);
}

// Callers check chat->busy and call this without a wait in between. A QCoro task starts running at
// once, so the flag is set before another click can be handled.
QCoro::Task<> AiDevelopmentPageState::whileChatBusy(TaskOwner::Guard guard,
                                                    std::shared_ptr<ProjectWorkspace> chat,
                                                    Action action)
{
    chat->busy = true;
    // The exception is held back so that the flag is cleared and the page rebuilt on both paths,
    // then it is passed on to the caller.
    std::exception_ptr failure;
    try {
        QCoro::Task<> performing = perform(std::move(action), chat);
        co_await std::move(performing);
    } catch (...) {
        failure = std::current_exception();
    }
    // Also after a failure: the review stays and both its buttons come back.
    chat->busy = false;
    // The chat is shared and can be changed even when the page is gone, but rebuild needs the
    // page, so the guard is tested first.
    if (guard && !m_disposed && m_shown)
        rebuild();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> AiDevelopmentPageState::applyReview(TaskOwner::Guard guard,
                                                  std::shared_ptr<ProjectChats> chats,
                                                  std::shared_ptr<ProjectWorkspace> chat,
                                                  std::shared_ptr<DevelopmentReview> review)
{
    Q_UNUSED(chats);
    // The wait for the project's other operations may have outlived the page or the user.
    if (!guard || m_disposed || !shownForSameAccount() || chat->review != review)
        co_return;
    // If this throws, the lines below are skipped and the chat keeps its review, so the user can
    // try again or discard it.
    QCoro::Task<> applying = review->apply();
    co_await std::move(applying);
    if (!guard || m_disposed)
        co_return;
    // The review leaves the chat before its discard is awaited, so it cannot be applied a second
    // time. The parameter still holds the object until the discard ends.
    chat->review.reset();
    chat->diffExpanded = false;
    if (m_shown)
        chat->notice = texts().changesApplied();
    QCoro::Task<> discarding = review->discard();
    co_await std::move(discarding);
}

void AiDevelopmentPageState::discardReview(const std::shared_ptr<DevelopmentReview> &review)
{
    runDetached(discardReviewNow(review), u"discard development review"_s);
}

QCoro::Task<> AiDevelopmentPageState::discardReviewNow(std::shared_ptr<DevelopmentReview> review)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    const std::shared_ptr<ProjectWorkspace> chat = workspace();
    // The review must still be the one in the active chat. A second click, or one made after
    // switching chats, finds another review or none and does nothing.
    if (!review || m_disposed || chat->cancellation || chat->busy || chat->review != review)
        co_return;
    // Takes the review off the chat first, so a failing discard does not bring it back. The
    // captured pointer keeps the object alive until the removal ends.
    const Action discarding = [chat, review]() -> QCoro::Task<> {
        chat->review.reset();
        chat->diffExpanded = false;
        QCoro::Task<> removing = review->discard();
        co_await std::move(removing);
    };
    QCoro::Task<> running = whileChatBusy(guard, chat, discarding);
    co_await std::move(running);
}

void AiDevelopmentPageState::pickProject(bool createFolder, bool newChat)
{
    const Action picking = [this, createFolder, newChat]() {
        return pickProjectNow(createFolder, newChat);
    };
    runDetached(perform(picking), u"pick development project"_s);
}

QCoro::Task<> AiDevelopmentPageState::pickProjectNow(bool createFolder, bool newChat)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    if (!sameAccount())
        co_return;
    FolderPick pick;
    pick.createFolders = createFolder;
    pick.acceptLabel = createFolder ? texts().useThisFolder() : texts().openProjectAccept();
    // The picker opens in the folder that holds the first recent project: for "/home/me/app" that
    // is "/home/me". If there is no recent project or that folder is gone, it opens in the home
    // folder.
    const QString beside =
        m_recentProjects.isEmpty() ? QString() : QFileInfo(m_recentProjects.first()).path();
    pick.directory = !beside.isEmpty() && QFileInfo(beside).isDir() ? beside : QDir::homePath();
    std::optional<QString> folder;
    // A picker given to the page takes the place of the system dialog; both get the same label,
    // folder and create option.
    if (m_pickFolder) {
        QCoro::Task<std::optional<QString>> picking = m_pickFolder(pick);
        folder = co_await std::move(picking);
    } else {
        FileDialogOptions options;
        options.acceptLabel = pick.acceptLabel;
        options.createFolders = pick.createFolders;
        options.directory = pick.directory;
        options.objectName = u"ai-development-folder-picker"_s;
        QCoro::Task<std::optional<QString>> picking =
            FileDialogs::chooseFolder(m_viewContext, std::move(options));
        folder = co_await std::move(picking);
    }
    // No folder means that nothing was picked. The account is checked again because the dialog can
    // stay open across a change of user.
    if (!guard || m_disposed || !folder || !shownForSameAccount())
        co_return;
    QCoro::Task<> opening = openProject(*folder);
    co_await std::move(opening);
    // Opening the project waits as well, so the checks are repeated. project() is read only now,
    // to get the chats that are current after the opening.
    if (!guard || m_disposed || !newChat || !shownForSameAccount())
        co_return;
    if (const std::shared_ptr<ProjectChats> chats = project())
        selectChat(chats, chats->draft());
}

void AiDevelopmentPageState::selectProject(const QString &path)
{
    if (m_busy || !sameAccount() || m_disposed)
        return;
    const std::shared_ptr<ProjectChats> chats = projectChats(path);
    // Choosing the open project again changes nothing, so its error and notice stay. A path that
    // is not open yet goes through openProject, and an open one is only switched to.
    if (chats && m_projectPath == path)
        return;
    if (!chats) {
        const Action opening = [this, path]() {
            return openProject(path);
        };
        runDetached(perform(opening), u"open development project"_s);
        return;
    }
    m_projectPath = path;
    // A project that is switched to is also unfolded, so its chats are visible in the sidebar.
    m_collapsedProjects.remove(path);
    m_error.reset();
    m_notice.reset();
    rebuild();
    scrollToLatest(chats->active());
}

void AiDevelopmentPageState::removeProjectRecord(const QString &path)
{
    const Action removing = [this, path]() {
        return removeProjectRecordNow(path);
    };
    runDetached(perform(removing), u"remove development project"_s);
}

QCoro::Task<> AiDevelopmentPageState::removeProjectRecordNow(QString path)
{
    if (!sameAccount() || m_disposed)
        co_return;
    const std::shared_ptr<ProjectChats> chats = projectChats(path);
    // The button state from canRemoveProjectRecord may be out of date by now, so running
    // operations are tested again here, before the record is changed.
    if (chats && chats->hasActiveOperations())
        co_return;
    // The local pointer keeps the chats alive after they leave the list. The order matters: take
    // them out, rebuild without them, wait a frame, then dispose, so that no widget still shows a
    // disposed chat.
    if (chats)
        m_projects.removeAll(chats);
    m_recentProjects.removeAll(path);
    m_collapsedProjects.remove(path);
    m_showAllChats.remove(path);
    if (m_projectPath == path)
        m_projectPath.reset();
    saveRecentProjects();
    rebuild();
    if (!chats)
        co_return;
    // The view lets go of the chats' widgets in this frame; they are disposed after it.
    QCoro::Task<> frame = m_clock.wait(0ms, m_tasks.token());
    co_await std::move(frame);
    chats->dispose();
}

void AiDevelopmentPageState::pickCodex()
{
    const Action picking = [this]() {
        return pickCodexNow();
    };
    runDetached(perform(picking), u"pick codex executable"_s);
}

QCoro::Task<> AiDevelopmentPageState::pickCodexNow()
{
    const TaskOwner::Guard guard = m_tasks.guard();
    if (!sameAccount())
        co_return;
    std::optional<QString> file;
    if (m_pickFile) {
        QCoro::Task<std::optional<QString>> picking = m_pickFile();
        file = co_await std::move(picking);
    } else {
        FileDialogOptions options;
        options.objectName = u"ai-development-codex-picker"_s;
        QCoro::Task<std::optional<QString>> picking =
            FileDialogs::openFile(m_viewContext, std::move(options));
        file = co_await std::move(picking);
    }
    if (!guard || m_disposed || !file || !m_shown)
        co_return;
    // runPreparation reads this path after its wait in the queue, so a preparation that is still
    // queued already uses the new executable.
    m_codexPath = file;
}

void AiDevelopmentPageState::managePlugins()
{
    const Action managing = [this]() {
        return managePluginsNow();
    };
    runDetached(perform(managing), u"manage development plugins"_s);
}

QCoro::Task<> AiDevelopmentPageState::managePluginsNow()
{
    const TaskOwner::Guard guard = m_tasks.guard();
    if (!shownForSameAccount() || m_disposed || !m_showPlugins)
        co_return;
    const std::optional<QString> orgId = currentOrgId();
    if (!orgId)
        co_return;
    // Copied into both callbacks, which tie the dialog to the organization it was opened for.
    // After a switch to another organization the check throws.
    const QString org = *orgId;
    const DevelopmentPluginRuntime runtime =
        usesClaude() ? DevelopmentPluginRuntime::Claude : DevelopmentPluginRuntime::Codex;
    const DevelopmentPluginsDialogState::Prepare prepare =
        [this, guard, org](
            DevelopmentPluginRuntime tool,
            DevelopmentRunCancellation &cancellation) -> QCoro::Task<DevelopmentAgent> {
        if (!guard)
            throw DevelopmentException(&DevAgentTexts::accountChanged);
        return preparePlugins(org, tool, &cancellation);
    };
    const DevelopmentPluginsDialogState::CheckAccount check = [this, guard, org]() {
        if (!guard || m_disposed || !shownForSameAccount() || currentOrgId() != org)
            throw DevelopmentException(&DevAgentTexts::accountChanged);
    };
    // The dialog state lives in this coroutine's frame, and m_showPlugins gets a bare pointer to
    // it. The task must therefore be awaited here and must not use the pointer after it ends.
    DevelopmentPluginsDialogState dialog(runtime, prepare, check, m_strings->isChinese(), m_clock);
    QCoro::Task<> showing = m_showPlugins(&dialog);
    co_await std::move(showing);
    // Skill suggestions are read again with the plugins as they are now.
    if (guard && !m_disposed)
        m_claudeSkillCache.reset();
}

// Passes through prepareAgent, so it waits in the same queue and, on success, also refreshes the
// page's models. The request names no chat, so progress appears on the page itself.
QCoro::Task<DevelopmentAgent> AiDevelopmentPageState::preparePlugins(
    QString orgId, DevelopmentPluginRuntime runtime, DevelopmentRunCancellation *cancellation)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    QTemporaryDir directory(QDir::tempPath() + u"/kestrin-plugins-XXXXXX"_s);
    if (!directory.isValid())
        throw DevelopmentFileSystemException(directory.path(), directory.errorString());
    DevelopmentAgent agent;
    try {
        AgentRequest request;
        request.workDirectory = directory.path();
        request.orgId = orgId;
        request.cancellation = cancellation;
        request.pluginRuntime = runtime;
        QCoro::Task<DevelopmentAgent> preparing = prepareAgent(std::move(request));
        agent = co_await std::move(preparing);
    } catch (...) {
        // The folder goes on failure as well as on success. By the time the caller has the agent
        // the work directory is gone, so nothing may depend on files in it.
        directory.remove();
        throw;
    }
    directory.remove();
    co_return agent;
}

// The selected project comes before the first recent one. With neither the result is empty, and
// newChatShortcut asks for a folder instead.
std::optional<QString> AiDevelopmentPageState::newChatTarget() const
{
    if (m_projectPath)
        return m_projectPath;
    if (!m_recentProjects.isEmpty())
        return m_recentProjects.constFirst();
    return std::nullopt;
}

void AiDevelopmentPageState::newChatShortcut()
{
    if (m_busy)
        return;
    if (const std::optional<QString> target = newChatTarget())
        newChat(*target);
    else
        pickProject(false, true);
}

// Recent projects come first in their own order, then open ones not listed yet. Recent A and B
// with open B and C give A, B, C.
QStringList AiDevelopmentPageState::sidebarPaths() const
{
    QStringList paths;
    for (const QString &path : m_recentProjects) {
        if (!paths.contains(path))
            paths.append(path);
    }
    for (const std::shared_ptr<ProjectChats> &chats : m_projects) {
        if (!paths.contains(chats->path()))
            paths.append(chats->path());
    }
    return paths;
}

bool AiDevelopmentPageState::hasChats(const QString &path) const
{
    const std::shared_ptr<ProjectChats> chats = projectChats(path);
    return chats && !chats->chats.isEmpty();
}

// The set holds the collapsed paths, so a project with chats starts out expanded. One without
// chats counts as not expanded whatever the set says.
bool AiDevelopmentPageState::isExpanded(const QString &path) const
{
    return hasChats(path) && !m_collapsedProjects.contains(path);
}

void AiDevelopmentPageState::toggleProject(const QString &path)
{
    if (m_collapsedProjects.contains(path))
        m_collapsedProjects.remove(path);
    else
        m_collapsedProjects.insert(path);
    rebuild();
}

void AiDevelopmentPageState::tapProject(const QString &path)
{
    if (m_busy)
        return;
    // Tapping the selected project folds or unfolds it, but only if it has chats to show. Any
    // other tap selects the project.
    if (hasChats(path) && m_projectPath == path && projectChats(path))
        toggleProject(path);
    else
        selectProject(path);
}

void AiDevelopmentPageState::toggleShowAllChats(const QString &path)
{
    if (m_showAllChats.contains(path))
        m_showAllChats.remove(path);
    else
        m_showAllChats.insert(path);
    rebuild();
}

QList<std::shared_ptr<ProjectWorkspace>>
AiDevelopmentPageState::listedChats(const QString &path) const
{
    const std::shared_ptr<ProjectChats> chats = projectChats(path);
    if (!chats)
        return {};
    // The stored order is reversed, so the chat added last to the list comes first.
    QList<std::shared_ptr<ProjectWorkspace>> ordered(chats->chats.crbegin(), chats->chats.crend());
    if (m_showAllChats.contains(path) || ordered.size() <= kListedChats)
        return ordered;
    const std::shared_ptr<ProjectWorkspace> active =
        m_projectPath == path ? chats->active() : nullptr;
    QList<std::shared_ptr<ProjectWorkspace>> listed = ordered.mid(0, kListedChats);
    // The active chat must not fall off the short list, so it replaces the last entry. With a
    // limit of 3 and stored chats a to e, b being active, the list is e, d, b. An active chat that
    // is not among the stored ones is left out.
    if (active && ordered.contains(active) && !listed.contains(active))
        listed.last() = active;
    return listed;
}

// The project row is marked when no chat row can carry the mark: the project is folded, the active
// chat has no turns yet, or it is not in the short list. Otherwise the row of the active chat
// stands for the selection.
bool AiDevelopmentPageState::highlightsProject(const QString &path) const
{
    if (m_projectPath != path)
        return false;
    const std::shared_ptr<ProjectChats> chats = projectChats(path);
    if (!chats || !isExpanded(path))
        return true;
    const std::shared_ptr<ProjectWorkspace> active = chats->active();
    return active->turns.isEmpty() || !listedChats(path).contains(active);
}

bool AiDevelopmentPageState::canRemoveProjectRecord(const QString &path) const
{
    const std::shared_ptr<ProjectChats> chats = projectChats(path);
    return !m_busy && !(chats && chats->hasActiveOperations());
}

bool AiDevelopmentPageState::canManagePlugins() const
{
    // Looks at the operations of all open projects, not just the selected one. With no project
    // open, none_of is true and only the two page flags decide.
    return !m_busy && !m_loadingModels &&
           std::none_of(m_projects.cbegin(), m_projects.cend(), [](const auto &chats) {
               return chats->hasActiveOperations();
           });
}
