/*
 * Carries a message from the draft of a chat to a finished turn. Sending moves the draft into a
 * turn on the chat's queue, then starts a run loop for that chat or, if one is already at work,
 * offers the turn to the running agent. The loop takes queued turns one at a time and closes them
 * in a single place, whatever the outcome. These coroutines share the chat's queue, cancellation,
 * steer and steering fields, so page state is checked again after waits, and a turn is still
 * closed and saved when the page has gone.
 */
#include "features/dev_agent/page/ai_development_page_state.h"

#include "core/auth/auth_session_controller.h"
#include "core/cancel_token.h"
#include "core/detached_task.h"
#include "core/js_reg_exp.h"
#include "core/strings/app_strings.h"
#include "features/dev_agent/dev_agent_texts.h"
#include "features/dev_agent/engine/development_environment.h"
#include "features/dev_agent/engine/development_exception.h"
#include "features/dev_agent/engine/development_review.h"
#include "features/dev_agent/engine/development_run_cancellation.h"
#include "features/dev_agent/engine/development_run_interrupted.h"
#include "features/dev_agent/engine/development_search_path.h"
#include "features/dev_agent/page/development_turn.h"
#include "features/dev_agent/page/project_chats.h"
#include "features/dev_agent/page/project_workspace.h"
#include "platform/desktop/app_toast.h"

#include <QDir>
#include <QProcess>

#include <chrono>

// Sending, the run loop of a chat, steering, one turn and its callbacks, command approval and
// the terminal hint.

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr auto kSystemAccessNoticeDuration = 12s;

// Waits until the task is over and drops its exception. runTurn needs this for steering, whose
// failure must not skip the remaining closing steps.
QCoro::Task<> settled(SharedTask<void> task)
{
    try {
        co_await task;
    } catch (...) {
    }
}

// Holds the review by value so that it lives through the wait. A failed discard is dropped,
// because the outcome of the turn does not depend on it.
QCoro::Task<> discardQuietly(std::shared_ptr<DevelopmentReview> review)
{
    try {
        QCoro::Task<> discarding = review->discard();
        co_await std::move(discarding);
    } catch (...) {
    }
}

// The page went: the chats are written all the same, to its user's folder.
QCoro::Task<> saveWithoutPage(std::shared_ptr<DevelopmentHistoryStore> store,
                              std::shared_ptr<ProjectChats> chats)
{
    // The snapshot is taken before the wait, so the document holds the chats as they stand at this
    // call.
    const SharedTask<DevelopmentHistoryStore::Outcome> saving =
        store->save(chats->path(), DevelopmentHistoryStore::snapshot(*chats));
    co_await saving;
}

// Wraps a plain value in a finished task, so approveCommand can refuse without asking and still
// return what its caller awaits.
QCoro::Task<bool> answer(bool value)
{
    co_return value;
}

} // namespace

void AiDevelopmentPageState::setAttaching(bool attaching)
{
    // An unchanged value returns early and costs no rebuild. While the flag is set, both run and
    // send decline to start.
    if (m_attaching == attaching)
        return;
    m_attaching = attaching;
    rebuild();
}

// A flag of its own, so the end of a paste does not clear an attachment still in progress. Sending
// is declined while either is set.
void AiDevelopmentPageState::setPasting(bool pasting)
{
    if (m_pasting == pasting)
        return;
    m_pasting = pasting;
    rebuild();
}

// The chat must be the one on screen, compared by pointer, and a null chat is refused. send relies
// on this after its wait: if the user has moved to another chat meanwhile, nothing is sent.
bool AiDevelopmentPageState::canEditDraft(const std::shared_ptr<ProjectWorkspace> &chat) const
{
    return shownForSameAccount() && !m_disposed && chat && chat == workspace() && !m_busy &&
           !chat->busy;
}

// Only asks the runs to stop; the loops close their own turns afterwards. A chat holds a
// cancellation just while runLoop works on it, so idle chats are passed over.
void AiDevelopmentPageState::cancelRuns()
{
    const auto cancel = [](const std::shared_ptr<ProjectWorkspace> &chat) {
        if (chat->cancellation)
            chat->cancellation->cancel();
    };
    for (const std::shared_ptr<ProjectChats> &chats : std::as_const(m_projects)) {
        for (const std::shared_ptr<ProjectWorkspace> &chat : std::as_const(chats->chats))
            cancel(chat);
    }
}

// The synchronous entry for sending. send checks the draft, attaching and pasting again, because
// they can change while it waits.
void AiDevelopmentPageState::run()
{
    if (m_loadingModels || m_busy || m_attaching || m_pasting || !m_projectPath || m_disposed)
        return;
    runDetached(send(), u"send development turn"_s);
}

QCoro::Task<> AiDevelopmentPageState::send()
{
    const TaskOwner::Guard guard = m_tasks.guard();
    const std::shared_ptr<ProjectChats> chats = project();
    if (!chats)
        co_return;
    const std::shared_ptr<ProjectWorkspace> chat = chats->active();
    // A local copy, so the wait stays with this task even if the member is assigned again
    // meanwhile.
    const SharedTask<void> restored = m_restoredRunSettings;
    co_await restored;
    // The guard is tested before m_disposed, because members cannot be read once the page is
    // destroyed. The draft is read only after this point, so edits made during the wait are
    // included.
    if ((!guard || m_disposed) || !canEditDraft(chat) || m_attaching || m_pasting)
        co_return;

    QString text = chat->input.trimmed();
    const QList<DevelopmentAttachment> attachments = chat->attachments;
    if (text.isEmpty() && attachments.isEmpty())
        co_return;
    // A draft of blanks with one file attached gets this standard request as its text; blanks
    // without a file have already returned above.
    if (text.isEmpty())
        text = texts().reviewAttachedFiles();
    const QString model = selectedModel();
    // Access, model and organization are fixed here, so later changes on the page do not alter a
    // queued turn. An empty model becomes no model, for which prepareForTurn takes the agent's
    // default.
    auto turn = std::make_shared<DevelopmentTurn>(text,
                                                  attachments,
                                                  access(),
                                                  model.isEmpty() ? std::nullopt
                                                                  : std::optional<QString>(model),
                                                  currentOrgId(),
                                                  m_clock);

    m_error.reset();
    m_notice.reset();
    // Tested before the turn is appended, since afterwards the list would not be empty. The first
    // message turns a draft chat into a recorded one and unfolds its project.
    if (chat->turns.isEmpty()) {
        if (chats->hasDraft() && chats->draft() == chat)
            chats->recordDraft();
        m_collapsedProjects.remove(chats->path());
    }
    // The same object goes into both lists: the history shows it at once, and whatever the run
    // later writes to it appears there too.
    chat->turns.append(turn);
    chat->queue.append(turn);
    chat->input.clear();
    chat->attachments.clear();
    dropSuggestionMenus(chat);
    rebuild();
    // The save is not awaited here, so the run does not wait for the disk.
    saveProjectChats(chats);
    scrollToLatest(chat);

    // A set cancellation means that a loop owns this chat, and a second one would run two turns
    // side by side. The turn is then offered to the agent and, if not accepted, waits in the queue
    // for the loop. runLoop sets the field before its first wait, so two quick sends cannot both
    // start a loop.
    if (chat->cancellation)
        steerPending(chats, chat);
    else
        runDetached(runLoop(chats, chat), u"development run loop"_s);
}

// Runs the queued turns of one chat in order. The conditions are read again before each turn, so
// messages queued during a run are picked up by the same loop.
QCoro::Task<> AiDevelopmentPageState::runLoop(std::shared_ptr<ProjectChats> chats,
                                              std::shared_ptr<ProjectWorkspace> chat)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    // What the loop uses stays with it: a closing page still ends its turns and writes them.
    history();
    const std::shared_ptr<DevelopmentHistoryStore> store = m_history;
    // One object covers all turns of this loop: a cancel ends the current turn and also keeps the
    // loop from taking the next.
    const auto cancellation = std::make_shared<DevelopmentRunCancellation>();
    chat->cancellation = cancellation;
    std::exception_ptr failure;
    try {
        while (guard && !m_disposed && shownForSameAccount() && !cancellation->isCancelled() &&
               !chat->queue.isEmpty()) {
            const std::shared_ptr<DevelopmentTurn> turn = chat->queue.takeFirst();
            chat->currentTurn = turn;
            const bool exclusive = turn->access == DevelopmentAccess::fullAccess;
            // The action holds shared pointers by value, since it may run later than this step.
            // The guard goes along so that runTurn can tell whether the page is still there.
            Action action = [this, guard, chats, chat, turn, cancellation, store, exclusive]() {
                return ProjectChats::coordinate(
                    chats,
                    [this, guard, chats, chat, turn, cancellation, store]() {
                        return runTurn(guard, chats, chat, turn, cancellation, store);
                    },
                    exclusive);
            };
            QCoro::Task<> performing = perform(std::move(action), chat);
            co_await std::move(performing);
        }
    } catch (...) {
        // Held until the chat's marks are cleared. With cancellation left set, later sends would
        // take the chat for a running one and never start a loop.
        failure = std::current_exception();
    }
    chat->currentTurn.reset();
    chat->cancellation.reset();
    if (guard && !m_disposed && m_shown)
        rebuild();
    if (failure)
        std::rethrow_exception(failure);
}

// Runs one turn and closes it on every path. An exception is kept in a variable because a
// coroutine cannot await inside a catch block, and closing has to await.
QCoro::Task<>
AiDevelopmentPageState::runTurn(TaskOwner::Guard guard,
                                std::shared_ptr<ProjectChats> chats,
                                std::shared_ptr<ProjectWorkspace> chat,
                                std::shared_ptr<DevelopmentTurn> turn,
                                std::shared_ptr<DevelopmentRunCancellation> cancellation,
                                std::shared_ptr<DevelopmentHistoryStore> history)
{
    std::exception_ptr failure;
    bool executed = false;
    try {
        // Asked before any work, because the turn may have waited in coordinate since the loop
        // last looked.
        cancellation->check();
        if (guard && !m_disposed && shownForSameAccount()) {
            const std::optional<QString> orgId = currentOrgId();
            // A message runs only in the organization it was sent from. If it was sent in one and
            // the page now shows another, the turn fails and asks to be sent again.
            if (!orgId || orgId != turn->orgId)
                throw DevelopmentException(&DevAgentTexts::workspaceChangedSendAgain);
            QCoro::Task<> executing = executeTurn(guard, chats, chat, turn, *orgId, cancellation);
            co_await std::move(executing);
            executed = true;
        }
    } catch (...) {
        failure = std::current_exception();
    }

    bool propagate = false;
    // Once the run is cancelled, any exception counts as an interruption: the turn is marked and
    // nothing is passed on to the loop.
    if (failure && cancellation->isCancelled()) {
        turn->interrupted = true;
        failure = nullptr;
    } else if (failure) {
        propagate = true;
        if (guard && !m_disposed && m_shown) {
            turn->reply = texts().messageNotCompleted();
            // The failed message goes back into the draft for another try, but only if that
            // overwrites nothing typed since and no further turn is waiting. It must happen before
            // the turn's attachments are cleared below.
            if (chat->input.isEmpty() && chat->attachments.isEmpty() && chat->queue.isEmpty()) {
                chat->input = turn->task;
                chat->attachments = turn->attachments;
            }
        }
    }

    // Finishing, on every path.
    chat->steer.reset();
    // With steer reset, a pass still at work makes no further offer. It is waited for because an
    // offer already under way may yet be accepted and set steeredTurn, which is read next.
    if (chat->steering) {
        // A copy, because the pass resets chat->steering when it ends.
        const SharedTask<void> steering = *chat->steering;
        co_await settled(steering);
    }
    // The reply belongs under the last message the agent took in. If A runs and B, then C, are
    // accepted, steeredTurn is C: C receives the reply and A's own is emptied.
    if (chat->steeredTurn) {
        chat->steeredTurn->reply = turn->reply;
        chat->steeredTurn->interrupted = turn->interrupted;
        turn->reply.clear();
        chat->steeredTurn.reset();
    }
    turn->attachments.clear();
    // executeTurn has already done this for a completed turn; here it also covers failed and
    // cancelled ones.
    turn->done = true;
    turn->stopStopwatch();
    // Saved after the fields above are final, so the file gets the closed turn. Without the page,
    // the store held by the loop does the writing.
    const SharedTask<void> saved = (guard && !m_disposed)
                                       ? saveProjectChats(chats)
                                       : SharedTask<void>(saveWithoutPage(history, chats));
    // Only a completed turn waits for the save. A failed or cancelled one goes on, so a save error
    // cannot take the place of the failure rethrown below.
    if (executed && !failure)
        co_await saved;
    if (guard && !m_disposed && m_shown)
        rebuild();
    if (propagate)
        std::rethrow_exception(failure);
}

// Builds the input and callbacks of a run, waits for its result and settles which review the chat
// keeps. Callbacks can arrive after the page has closed, so they test the guard first or pass it
// on.
QCoro::Task<>
AiDevelopmentPageState::executeTurn(TaskOwner::Guard guard,
                                    std::shared_ptr<ProjectChats> chats,
                                    std::shared_ptr<ProjectWorkspace> chat,
                                    std::shared_ptr<DevelopmentTurn> turn,
                                    QString orgId,
                                    std::shared_ptr<DevelopmentRunCancellation> cancellation)
{
    // Remembered before the run, to tell afterwards whether it returned a different review.
    const std::shared_ptr<DevelopmentReview> previous = chat->review;
    turn->startStopwatch();
    rebuild();

    // Held by pointer so that copies of the callback share it, which limits the notice to one per
    // turn.
    const auto hintChecked = std::make_shared<bool>(false);
    LocalDevelopmentProject::Turn run;
    run.task = turn->task;
    run.access = turn->access;
    run.attachments = turn->attachments;
    run.context = chat->recentContext(*turn);
    run.model = turn->model;
    run.previousReview = previous;
    run.onReply = [this, guard, chat, turn](const QString &reply) {
        if ((!guard || m_disposed) || !m_shown)
            return;
        // Assigned, not appended: each call has to bring the whole reply so far.
        turn->reply = reply;
        rebuild();
        scrollToLatest(chat);
    };
    run.onActivity = [this, guard, turn, orgId, hintChecked](const DevelopmentActivity &activity) {
        if ((!guard || m_disposed) || !shownForSameAccount())
            return;
        turn->record(activity);
        rebuild();
        // The cheap tests come first, so the text of a command is searched only when it failed and
        // no hint has been shown in this turn.
        if (!*hintChecked && currentOrgId() == orgId &&
            activity.kind == DevelopmentActivityKind::command && activity.failed &&
            needsMacSystemAccess(activity.details)) {
            *hintChecked = true;
            showMacSystemAccessNotice();
        }
    };
    // A value opens the way for offers and an empty one closes it. Turns queued before the agent
    // could take them are offered as soon as the value arrives.
    run.onSteer = [this, guard, chats, chat](std::optional<DevelopmentAgentRun::Steer> steer) {
        if ((!guard || m_disposed))
            return;
        chat->steer = std::move(steer);
        if (chat->steer)
            steerPending(chats, chat);
    };
    run.approveCommand = [this, guard, orgId](QString command,
                                              std::optional<QString> directory,
                                              std::optional<QString> reason,
                                              std::shared_ptr<CancelToken> end) {
        // Without a page nobody can be asked, so the command is refused.
        if ((!guard || m_disposed))
            return answer(false);
        return confirmCommandApproval(orgId,
                                      {.command = std::move(command),
                                       .directory = std::move(directory),
                                       .reason = std::move(reason),
                                       .end = std::move(end)});
    };
    run.prepareAgent = [this, guard, orgId, cancellation, chat, turn](QString directory) {
        return prepareForTurn(guard, std::move(directory), orgId, cancellation, chat, turn);
    };

    QCoro::Task<std::shared_ptr<DevelopmentReview>> running =
        m_runProject(chats->project(), std::move(run), cancellation);
    const std::shared_ptr<DevelopmentReview> review = co_await std::move(running);
    // This result will not be shown, so its review is discarded. The cancellation is checked only
    // after that, because an exception thrown earlier would leave the review behind.
    if ((!guard || m_disposed) || !m_shown || cancellation->isCancelled()) {
        if (review)
            co_await discardQuietly(review);
        cancellation->check();
        co_return;
    }
    // Built while the page is known to exist, since the notices at the end may be written after it
    // has gone.
    const DevAgentTexts texts(*m_strings);
    // Only a workspaceWrite turn changes the chat's review. If the chat had R1 and the run returns
    // R2, R2 is kept and R1 discarded; if it returns R1 again, nothing is discarded; if it returns
    // none, R1 is discarded and the chat is left without a review.
    const bool replaced = turn->access == DevelopmentAccess::workspaceWrite && review != previous;
    if (turn->access == DevelopmentAccess::workspaceWrite)
        chat->review = review;
    // Closed before the old review is discarded, so that wait does not count towards the turn's
    // time.
    turn->done = true;
    turn->stopStopwatch();
    if (replaced) {
        chat->diffExpanded = false;
        if (previous)
            co_await discardQuietly(previous);
    }
    // The chat outlives the page; the page itself is not touched after the wait above.
    if (turn->access == DevelopmentAccess::fullAccess)
        chat->notice = texts.fullAccessFinished();
    else if (!review && turn->reply.isEmpty())
        chat->notice = texts.noCodeChanges();
}

// Prepares the agent for the given directory and notes on the turn which gateway model serves it.
QCoro::Task<DevelopmentAgent>
AiDevelopmentPageState::prepareForTurn(TaskOwner::Guard guard,
                                       QString directory,
                                       QString orgId,
                                       std::shared_ptr<DevelopmentRunCancellation> cancellation,
                                       std::shared_ptr<ProjectWorkspace> chat,
                                       std::shared_ptr<DevelopmentTurn> turn)
{
    cancellation->check();
    // Throws rather than returning, because the caller expects an agent and there is none to give.
    if ((!guard || m_disposed))
        throw DevelopmentException(&DevAgentTexts::accountOrWorkspaceChanged);
    // The request carries a plain pointer to the cancellation; this coroutine's own shared pointer
    // keeps it alive through the wait.
    QCoro::Task<DevelopmentAgent> preparing = prepareAgent({.workDirectory = directory,
                                                            .orgId = orgId,
                                                            .cancellation = cancellation.get(),
                                                            .chat = chat,
                                                            .requestedModel = turn->model});
    DevelopmentAgent agent = co_await std::move(preparing);
    // A turn without a model is served by the agent's default. With default "a" and a list holding
    // the pair "a", "x", gatewayModel becomes "x"; without a matching pair it stays as it was.
    const QString served = turn->model.value_or(agent.defaultModel);
    for (const QPair<QString, QString> &model : std::as_const(agent.models)) {
        if (model.first == served) {
            turn->gatewayModel = model.second;
            if (guard && !m_disposed)
                rebuild();
            break;
        }
    }
    co_return agent;
}

// Starts a pass unless one is running or the agent takes no messages now. A running pass reads the
// queue again after each accepted turn, so it also reaches turns added meanwhile.
void AiDevelopmentPageState::steerPending(const std::shared_ptr<ProjectChats> &chats,
                                          const std::shared_ptr<ProjectWorkspace> &chat)
{
    if (!chat->steer || chat->steering)
        return;
    // The pass waits before doing anything, so this assignment comes before the reset at its end.
    // In the other order the field would keep a finished task and block later passes.
    chat->steering = SharedTask<void>(steerPass(m_tasks.guard(), chats, chat));
}

// Offers queued turns to the running agent, oldest first, and stops at the first it cannot hand
// over, so messages keep their order. What is left stays in the queue for runLoop.
QCoro::Task<> AiDevelopmentPageState::steerPass(TaskOwner::Guard guard,
                                                std::shared_ptr<ProjectChats> chats,
                                                std::shared_ptr<ProjectWorkspace> chat)
{
    // A step of its own: the send that started it has finished first.
    QCoro::Task<> step = m_clock.wait(0ms, m_tasks.token());
    co_await std::move(step);
    std::exception_ptr failure;
    try {
        while (guard && !m_disposed && shownForSameAccount() && !chat->queue.isEmpty()) {
            const std::shared_ptr<DevelopmentTurn> queued = chat->queue.first();
            const std::shared_ptr<DevelopmentTurn> current = chat->currentTurn;
            const std::optional<QString> orgId = currentOrgId();
            // The agent was started with the current turn's organization, model and access, so a
            // queued turn has to match all three. A fullAccess message sent during a
            // workspaceWrite turn stops here and later runs as a turn of its own.
            if (!chat->steer || !current || queued->orgId != orgId || current->orgId != orgId ||
                queued->model != current->model || queued->access != current->access)
                break;
            // A copy, because chat->steer can be reset during the wait while this call is still in
            // progress.
            const DevelopmentAgentRun::Steer steer = *chat->steer;
            QCoro::Task<bool> offering = steer(queued->task, queued->attachments);
            const bool accepted = co_await std::move(offering);
            if ((!guard || m_disposed))
                break;
            if (!accepted) {
                // One refusal ends the offers until onSteer brings a new steer.
                chat->steer.reset();
                break;
            }
            // Removed only after acceptance, and by identity, since the queue may have changed
            // during the wait.
            chat->queue.removeOne(queued);
            queued->steered = true;
            queued->done = true;
            queued->attachments.clear();
            // The newest accepted turn replaces an earlier one here; runTurn moves the reply to
            // it.
            chat->steeredTurn = queued;
            rebuild();
            saveProjectChats(chats);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Cleared after a failure too, or steerPending would take the pass for a running one.
    chat->steering.reset();
    if (failure)
        std::rethrow_exception(failure);
}

// Account and organization are checked before the question and again after the answer. A yes given
// after the user has switched organization counts as a refusal.
QCoro::Task<bool> AiDevelopmentPageState::confirmCommandApproval(QString orgId,
                                                                 ApprovalRequest request)
{
    if (!shownForSameAccount() || currentOrgId() != orgId || m_disposed)
        co_return false;
    const TaskOwner::Guard guard = m_tasks.guard();
    QCoro::Task<bool> asking = m_askApproval(std::move(request));
    const bool allowed = co_await std::move(asking);
    if ((!guard || m_disposed))
        co_return false;
    co_return allowed &&shownForSameAccount() && currentOrgId() == orgId;
}

bool AiDevelopmentPageState::needsMacSystemAccess(const QString &details)
{
    static const JsRegExp kSudo(u"^sudo: .*\\b(password|terminal|authentication)\\b"_s, true);
    const QStringList lines = details.split(u'\n');
    // Lines are tested one by one, so sudo's message is found anywhere in the output. "sudo: a
    // terminal is required" matches, while a line that merely mentions sudo further on does not.
    for (const QString &line : lines) {
        if (kSudo.test(line))
            return true;
    }
    // All three parts must occur, but they are looked for in the whole text because they may stand
    // on different lines.
    return details.contains(u"Flutter failed to open a file"_s) &&
           details.contains(u"/bin/cache/lockfile\""_s) &&
           details.contains(u"read/write permissions for the current user"_s);
}

void AiDevelopmentPageState::showMacSystemAccessNotice()
{
    if (!m_viewContext)
        return;
    const DevAgentTexts texts(*m_strings);
    AppToastOptions options;
    options.duration = kSystemAccessNoticeDuration;
    // The toast can outlast the page, so the button carries a guard and does nothing once the page
    // has gone.
    options.action = AppToastAction{.label = texts.openTerminal(),
                                    .onPressed = [this, guard = m_tasks.guard()]() {
                                        if (guard && !m_disposed)
                                            openTerminal();
                                    }};
    AppToast::show(m_viewContext, texts.checkFailedCommandInTerminal(), std::move(options));
}

// Opens a terminal in the project folder, or in the home folder when no project is chosen. An
// exception and a failed start end in the same message, which names the folder.
void AiDevelopmentPageState::openTerminal()
{
    bool started = false;
    const QString folder = m_projectPath.value_or(QDir::homePath());
    try {
        const QString program = developmentExecutable(u"x-terminal-emulator"_s);
        QProcess process;
        process.setProgram(program);
        process.setProcessEnvironment(
            DevelopmentEnvironment::tool(QProcessEnvironment::systemEnvironment()));
        process.setWorkingDirectory(folder);
        // Started detached, so the terminal stays open after the local process object is
        // destroyed.
        started = process.startDetached();
    } catch (...) {
    }
    if (started || !shownForSameAccount())
        return;
    m_error = texts().terminalNotOpened(QDir::toNativeSeparators(folder));
    rebuild();
}
