#include "core/cancel_token.h"
#include "core/detached_task.h"
#include "core/json.h"
#include "core/preferences.h"
#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "development_page_fixture.h"
#include "features/dev_agent/dev_agent_texts.h"
#include "features/dev_agent/engine/development_exception.h"
#include "features/dev_agent/engine/development_review.h"
#include "features/dev_agent/engine/development_run_cancellation.h"
#include "features/dev_agent/engine/development_search_path.h"
#include "features/dev_agent/page/ai_development_page_state.h"
#include "features/dev_agent/page/development_history_store.h"
#include "features/dev_agent/page/development_turn.h"
#include "features/dev_agent/page/project_chats.h"
#include "features/dev_agent/page/project_workspace.h"
#include "features/dev_agent/runtime/development_preparation.h"
#include "features/dev_agent/view/development_command_approval_dialog.h"
#include "platform/desktop/app_toast.h"
#include "platform/desktop/app_toast_action_button.h"
#include "platform/desktop/app_toast_view.h"
#include "platform/navigation/app_navigator.h"
#include "platform/navigation/app_route.h"
#include "support/await_task.h"
#include "support/button_drive.h"
#include "support/manual_clock.h"
#include "support/session_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using namespace DevelopmentPageFixture;

// What one scripted run does.
struct Step
{
    // Passed to onReply after the hold. An empty reply means onReply is not called at all, which
    // is how a run without an answer is scripted.
    QString reply;
    bool review = false;
    // Offers a steer callback once the agent is prepared and withdraws it when the hold ends, so
    // messages can join the running turn only in between.
    bool offerSteer = false;
    bool acceptSteer = true;
    // Throws the exception type that carries a text for the user; the page is expected to show
    // that text as the chat's error.
    bool failWithText = false;
    // Throws a plain std::runtime_error, which carries no text for the user. The page is expected
    // to end its loop instead of going on to the next queued turn.
    bool failOtherwise = false;
    // Reported in order before the approval question and the hold, so their effects are visible
    // while the turn is still running.
    QList<DevelopmentActivity> activities;
    bool askApproval = false;
};

// LocalDevelopmentProject::run in place: every run prepares its agent, does its step and then
// holds until the test releases it or the run is cancelled.
struct ScriptedProject
{
    // Shared between the coroutine and the test, so the test can still read the results and use
    // the turn's callbacks after the run has finished.
    struct Call
    {
        LocalDevelopmentProject::Turn turn;
        // Ends the hold. It is cancelled by the test, or by the run's own cancellation.
        std::shared_ptr<CancelToken> release = CancelToken::create();
        // Handed to the approval question as the sign that the turn is over. A test may cancel it
        // early to withdraw the question while the run itself goes on.
        std::shared_ptr<CancelToken> end = CancelToken::create();
        QStringList steered;
        // Stays empty until the approval question is answered or withdrawn, so a test can tell "no
        // answer yet" from "declined".
        std::optional<bool> approved;
        // Set when the hold is over, which is before the reply, review or exception reaches the
        // page. Tests that look at the outcome therefore also wait for the chat's cancellation to
        // clear.
        bool ended = false;
    };

    ManualClock *clock = nullptr;
    QTemporaryDir *scratch = nullptr;
    // Consumed from the front, one per run, across all chats. A run that finds the list empty gets
    // a default step: it holds, then returns neither reply nor review.
    QList<Step> steps;
    // In the order the runs started, not per chat: index 1 can belong to a different chat than
    // index 0.
    QList<std::shared_ptr<Call>> calls;
    QList<std::shared_ptr<DevelopmentReview>> reviews;

    // Static, with the script passed as a pointer and the turn by value, so everything the
    // coroutine needs after a suspension lives in its own frame, apart from the script, which must
    // outlive the run.
    static QCoro::Task<std::shared_ptr<DevelopmentReview>>
    run(ScriptedProject *script,
        LocalDevelopmentProject::Turn turn,
        std::shared_ptr<DevelopmentRunCancellation> cancellation)
    {
        // Listed before the first suspension, so a test sees the call as soon as the run starts.
        // Being listed does not yet mean that the agent is prepared or that steering is offered.
        auto call = std::make_shared<Call>();
        call->turn = turn;
        script->calls.append(call);
        // Taken out by value, because a test may assign a new list of steps while this run is
        // still suspended.
        const Step step = script->steps.isEmpty() ? Step{} : script->steps.takeFirst();
        // Folds cancellation into the release token, so the hold below has a single token to wait
        // on whether the test lets the run go or the page stops it.
        QObject::connect(cancellation->token().get(),
                         &CancelToken::cancelled,
                         call->release.get(),
                         [call] { call->release->cancel(); });
        // The prepared agent itself is not used. Awaiting it makes the page's preparation callback
        // run for each turn, and that is where the catalogue's models come in.
        QCoro::Task<DevelopmentAgent> preparing = turn.prepareAgent(script->scratch->path());
        co_await std::move(preparing);
        if (step.offerSteer) {
            const bool accept = step.acceptSteer;
            // The steered text is recorded before the answer is given, so a test can check what
            // arrived whichever answer the step scripts.
            turn.onSteer(DevelopmentAgentRun::Steer(
                [call, accept](QString text, QList<DevelopmentAttachment>) -> QCoro::Task<bool> {
                    call->steered.append(text);
                    co_return accept;
                }));
        }
        for (const DevelopmentActivity &activity : step.activities)
            turn.onActivity(activity);
        if (step.askApproval) {
            // The run stops here until the user answers or the end token is cancelled. The hold
            // comes afterwards, so an answered run still needs its release.
            QCoro::Task<bool> asking =
                turn.approveCommand(u"rm -rf build"_s, u"/work"_s, u"clean"_s, call->end);
            call->approved = co_await std::move(asking);
        }
        // The release may already have happened while the run was preparing or asking for
        // approval; then there is nothing left to wait for. Otherwise the hour is only an upper
        // bound: the tests advance the clock by 0ms at most, so the token is what ends the wait.
        if (!call->release->isCancelled()) {
            QCoro::Task<> held = script->clock->wait(1h, call->release);
            co_await std::move(held);
        }
        // From here on the turn counts as over: a question still tied to this token would be
        // withdrawn, and steering is taken back before anything below can throw and skip it.
        call->end->cancel();
        call->ended = true;
        if (step.offerSteer)
            turn.onSteer(std::nullopt);
        // Placed after the clean-up and before the outcome, so a run that was cancelled during the
        // hold stops here and delivers neither its reply nor its review.
        cancellation->check();
        if (step.failWithText)
            throw DevelopmentException(&DevAgentTexts::codexDidNotComplete);
        if (step.failOtherwise)
            throw std::runtime_error("broken");
        if (!step.reply.isEmpty())
            turn.onReply(step.reply);
        // A null review stands for a run that changed nothing.
        if (!step.review)
            co_return std::shared_ptr<DevelopmentReview>();
        // Numbered by the reviews made so far: the first gets review-0, the next review-1. Nothing
        // suspends between reading the size and appending, so two runs cannot get the same
        // directory.
        const QString directory =
            script->scratch->filePath(u"review-%1"_s.arg(script->reviews.size()));
        // Created for real, so that a test can check on disk that discarding a review removes its
        // directory.
        QDir().mkpath(directory);
        auto review = std::make_shared<DevelopmentReview>(
            DevelopmentReview::Parts{.projectPath = {}, .directory = directory});
        script->reviews.append(review);
        co_return review;
    }
};

// Answers every preparation with the same two models and without suspending. The default is named
// by its key "gpt"; a finished turn is expected to carry the matching label "GPT".
QCoro::Task<DevelopmentAgent> catalogue(DevelopmentPreparation preparation)
{
    DevelopmentAgent agent;
    agent.models = {{u"gpt"_s, u"GPT"_s}, {u"other"_s, u"Other"_s}};
    agent.defaultModel = u"gpt"_s;
    Q_UNUSED(preparation);
    co_return agent;
}

} // namespace

// Qt Test calls init and cleanup around every test function and around every data row, so rows do
// not share a session, a clock or scripted calls.
class TestAiDevelopmentTurns : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void onlyAttachments();
    void quickSendsMerge();
    void anotherAccessLevelRunsAfterwards();
    void fullAccessWaitsForOtherChats();
    void organisationSwitchFailsTheQueuedTurn();
    void reviewsFollowTheAccessLevel();
    void noChangesAndNoReply();
    void failureRestoresAnEmptyDraftOnly_data();
    void failureRestoresAnEmptyDraftOnly();
    void otherFailureEndsTheLoop();
    void contextLimits();
    void recordLimits_data();
    void recordLimits();
    void recordReplacesByOrder();
    void signOutInterruptsAndWritesHistory();
    void closingInterruptsAndWritesHistory();
    void approvalWithdrawnWhenTheTurnEnds();
    void approvalAllowedOnce();
    void systemAccess_data();
    void systemAccess();
    void hintOncePerTurn();
    void terminalFromTheHint_data();
    void terminalFromTheHint();
    void approvalScreenshots_data();
    void approvalScreenshots();

private:
    std::unique_ptr<AiDevelopmentPageState> makeState();
    std::shared_ptr<ProjectWorkspace> openChat(AiDevelopmentPageState &state, const QString &name);
    void send(AiDevelopmentPageState &state, const QString &text);
    void release(int call);

    // Lives for the whole class, because the environment variable set in initTestCase keeps
    // pointing at its path.
    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<QTemporaryDir> m_folders;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<SessionFixture> m_session;
    // Holds plain pointers to the clock and the folders above, so it is only usable between init
    // and cleanup. The object itself stays in place, which keeps the pointer captured in makeState
    // valid.
    ScriptedProject m_project;
};

void TestAiDevelopmentTurns::initTestCase()
{
    // Redirects the data directory to a temporary one before any test creates a page state, so
    // history is never written to the real user's data.
    m_data = std::make_unique<QTemporaryDir>();
    qputenv("XDG_DATA_HOME", m_data->path().toUtf8());
}

void TestAiDevelopmentTurns::init()
{
    // Empties the directory but keeps its path, since the environment variable still names it.
    // Without this, history saved by one test would be found by the next.
    QDir(m_data->path()).removeRecursively();
    QDir().mkpath(m_data->path());
    m_folders = std::make_unique<QTemporaryDir>();
    m_clock = std::make_unique<ManualClock>();
    // Drops the steps, calls and reviews of the previous test. The pointers must be set again
    // afterwards, because the fresh object has null ones.
    m_project = ScriptedProject{};
    m_project.clock = m_clock.get();
    m_project.scratch = m_folders.get();
    m_session = signedInSession();
}

void TestAiDevelopmentTurns::cleanup()
{
    // The toast is reached through static functions and not through the page state, so one left
    // showing would be seen by the next test's check for no toast.
    AppToast::hide();
    m_session.reset();
    m_clock.reset();
    m_folders.reset();
}

std::unique_ptr<AiDevelopmentPageState> TestAiDevelopmentTurns::makeState()
{
    // The state is built on the session's controller and preferences and on the clock. Each test
    // keeps it in a local, so it is destroyed before cleanup resets them.
    auto state = std::make_unique<AiDevelopmentPageState>(
        *m_session->controller, *m_session->preferences, *m_clock);
    state->setPrepare(catalogue);
    // Only the script's address is captured. The project argument is ignored, since the scripted
    // run needs nothing but the turn and its cancellation.
    ScriptedProject *project = &m_project;
    state->setRunProject([project](LocalDevelopmentProject,
                                   LocalDevelopmentProject::Turn turn,
                                   std::shared_ptr<DevelopmentRunCancellation> cancellation) {
        return ScriptedProject::run(project, std::move(turn), std::move(cancellation));
    });
    // The catalogue load of the first frame.
    m_clock->advance(0ms);
    // The QTest macros leave with a bare return, which a function returning a value cannot do. The
    // failure is recorded by hand instead, and the state is still handed back to the caller.
    if (!QTest::qWaitFor([&state] { return !state->loadingModels(); }))
        QTest::qFail("the model catalogue never loaded", __FILE__, __LINE__);
    return state;
}

std::shared_ptr<ProjectWorkspace> TestAiDevelopmentTurns::openChat(AiDevelopmentPageState &state,
                                                                   const QString &name)
{
    // Each name becomes a real folder under the per-test directory. The workspace returned is the
    // one current after opening, which later chat selections on the same state can change.
    const QString path = m_folders->filePath(name);
    QDir().mkpath(path);
    awaitTask(state.perform([&state, path]() { return state.openProject(path); }));
    return state.workspace();
}

void TestAiDevelopmentTurns::send(AiDevelopmentPageState &state, const QString &text)
{
    // Types into the current chat, sends, and waits for the input to clear. That shows the message
    // was accepted, not that its run started: it may be queued or waiting for another chat, so
    // callers check the calls separately.
    state.workspace()->input = text;
    state.run();
    QTRY_VERIFY(state.workspace()->input.isEmpty());
}

void TestAiDevelopmentTurns::release(int call)
{
    // Waits for the run to exist first, so a test may release a call right after sending.
    // Returning means that the hold has ended; the page may still be handling the result.
    QTRY_VERIFY(m_project.calls.size() > call);
    m_project.calls.at(call)->release->cancel();
    QTRY_VERIFY(m_project.calls.at(call)->ended);
}

void TestAiDevelopmentTurns::onlyAttachments()
{
    const std::unique_ptr<AiDevelopmentPageState> state = makeState();
    const std::shared_ptr<ProjectWorkspace> chat = openChat(*state, u"p"_s);
    const QString file = m_folders->filePath(u"notes.txt"_s);
    QFile(file).open(QIODevice::WriteOnly);
    chat->attachments = {{.path = file, .name = u"notes.txt"_s}};
    state->run();
    QTRY_COMPARE(m_project.calls.size(), 1);
    // With no text typed, the task is expected to be a standard sentence, so the agent still
    // receives an instruction along with the file.
    QCOMPARE(m_project.calls.first()->turn.task, u"Review the attached files."_s);
    QCOMPARE(m_project.calls.first()->turn.attachments.size(), 1);
    QVERIFY(chat->attachments.isEmpty());
    QCOMPARE(state->project()->chats.size(), 1);
    release(0);
    QTRY_VERIFY(!chat->cancellation);
    QVERIFY(chat->turns.first()->done);
    // A finished turn is expected to let go of the attachments and keep only their names, which is
    // enough to show them in the chat.
    QVERIFY(chat->turns.first()->attachments.isEmpty());
    QCOMPARE(chat->turns.first()->attachmentNames, QStringList{u"notes.txt"_s});
    QCOMPARE(chat->turns.first()->gatewayModel, std::optional<QString>(u"GPT"_s));
}

void TestAiDevelopmentTurns::quickSendsMerge()
{
    m_project.steps = {{.reply = u"both done"_s, .offerSteer = true}};
    const std::unique_ptr<AiDevelopmentPageState> state = makeState();
    const std::shared_ptr<ProjectWorkspace> chat = openChat(*state, u"p"_s);
    send(*state, u"first"_s);
    QTRY_COMPARE(m_project.calls.size(), 1);
    // The call is listed before its agent is prepared and steering is offered afterwards, so the
    // call count alone would be too early for the second message to join.
    QTRY_VERIFY(chat->steer.has_value());
    send(*state, u"second"_s);
    // Moves no time, but lets work that is due at the current instant run, here the delivery of
    // the queued message to the running agent.
    m_clock->advance(0ms);
    QTRY_COMPARE(m_project.calls.first()->steered, QStringList{u"second"_s});
    QTRY_VERIFY(chat->turns.at(1)->steered);
    QVERIFY(chat->turns.at(1)->done);
    QVERIFY(chat->queue.isEmpty());
    QCOMPARE(chat->steeredTurn, chat->turns.at(1));

    release(0);
    QTRY_VERIFY(!chat->cancellation);
    QCOMPARE(m_project.calls.size(), 1);
    // One run answers both messages. The reply belongs to the last message that joined, so the
    // first turn stays without one.
    QCOMPARE(chat->turns.at(0)->reply, QString());
    QCOMPARE(chat->turns.at(1)->reply, u"both done"_s);
    QVERIFY(!chat->steeredTurn);
    QVERIFY(!chat->steer);
}

void TestAiDevelopmentTurns::anotherAccessLevelRunsAfterwards()
{
    m_project.steps = {{.reply = u"one"_s, .offerSteer = true}, {.reply = u"two"_s}};
    const std::unique_ptr<AiDevelopmentPageState> state = makeState();
    const std::shared_ptr<ProjectWorkspace> chat = openChat(*state, u"p"_s);
    send(*state, u"first"_s);
    QTRY_VERIFY(chat->steer.has_value());
    // The running turn has the access level it started with. A message sent under a different
    // level must not join it, even though steering is on offer.
    state->selectAccess(DevelopmentAccess::readOnly);
    send(*state, u"second"_s);
    m_clock->advance(0ms);
    // Waiting on a condition cannot show that something never happens. Settling first gives the
    // page its chance to steer the message wrongly before the checks.
    ManualClock::settle();
    QVERIFY(m_project.calls.first()->steered.isEmpty());
    QCOMPARE(chat->queue.size(), 1);
    release(0);
    QTRY_COMPARE(m_project.calls.size(), 2);
    QVERIFY(m_project.calls.at(1)->turn.access == DevelopmentAccess::readOnly);
    release(1);
    QTRY_VERIFY(!chat->cancellation);
    QCOMPARE(chat->turns.at(0)->reply, u"one"_s);
    QCOMPARE(chat->turns.at(1)->reply, u"two"_s);
    QVERIFY(!chat->turns.at(1)->steered);
}

void TestAiDevelopmentTurns::fullAccessWaitsForOtherChats()
{
    const std::unique_ptr<AiDevelopmentPageState> state = makeState();
    const std::shared_ptr<ProjectWorkspace> first = openChat(*state, u"p"_s);
    send(*state, u"write"_s);
    QTRY_COMPARE(m_project.calls.size(), 1);
    // A second chat of the project, with full access.
    const std::shared_ptr<ProjectChats> chats = state->project();
    // Selecting the project's draft opens a fresh chat beside the running one, so the two chats
    // compete for the same folder.
    state->selectChat(chats, chats->draft());
    state->selectAccess(DevelopmentAccess::fullAccess);
    const std::shared_ptr<ProjectWorkspace> second = state->workspace();
    QVERIFY(second != first);
    send(*state, u"everything"_s);
    ManualClock::settle();
    QCOMPARE(m_project.calls.size(), 1);
    // The turn has left the queue and is current although its run has not started: it is waiting
    // for the first chat to finish.
    QVERIFY(second->currentTurn);

    // A third chat, workspace write again: it waits for the full-access one.
    state->selectChat(chats, chats->draft());
    state->selectAccess(DevelopmentAccess::workspaceWrite);
    send(*state, u"later"_s);
    ManualClock::settle();
    QCOMPARE(m_project.calls.size(), 1);

    release(0);
    QTRY_COMPARE(m_project.calls.size(), 2);
    QCOMPARE(m_project.calls.at(1)->turn.task, u"everything"_s);
    // The full access run is now active, so the third chat must still be held back. Exclusion
    // works both ways: full access waits for others, and others wait for it.
    ManualClock::settle();
    QCOMPARE(m_project.calls.size(), 2);
    release(1);
    QTRY_COMPARE(m_project.calls.size(), 3);
    QCOMPARE(m_project.calls.at(2)->turn.task, u"later"_s);
    QCOMPARE(second->notice,
             std::optional<QString>(u"Full access task finished in the original project."_s));
    release(2);
}

void TestAiDevelopmentTurns::organisationSwitchFailsTheQueuedTurn()
{
    const std::unique_ptr<AiDevelopmentPageState> state = makeState();
    const std::shared_ptr<ProjectWorkspace> chat = openChat(*state, u"p"_s);
    send(*state, u"first"_s);
    QTRY_COMPARE(m_project.calls.size(), 1);
    send(*state, u"queued"_s);
    QCOMPARE(chat->queue.size(), 1);
    // The switch happens while the second message is still queued. The running turn may finish;
    // the queued one belongs to the former organisation and must fail without starting a run,
    // which is why the call count stays at 1.
    awaitTask(m_session->controller->switchOrg(kOrgB));
    release(0);
    QTRY_VERIFY(!chat->cancellation);
    QCOMPARE(m_project.calls.size(), 1);
    QCOMPARE(chat->turns.at(1)->reply, u"This message could not be completed."_s);
    QCOMPARE(chat->error,
             std::optional<QString>(u"Your workspace changed. Send the message again."_s));
    // The draft was empty, so the text of the failed message is put back for the user to send
    // again.
    QCOMPARE(chat->input, u"queued"_s);
}

void TestAiDevelopmentTurns::reviewsFollowTheAccessLevel()
{
    m_project.steps = {{.reply = u"a"_s, .review = true},
                       {.reply = u"b"_s, .review = true},
                       {.reply = u"c"_s, .review = true}};
    const std::unique_ptr<AiDevelopmentPageState> state = makeState();
    const std::shared_ptr<ProjectWorkspace> chat = openChat(*state, u"p"_s);
    send(*state, u"write"_s);
    release(0);
    QTRY_VERIFY(!chat->cancellation);
    QTRY_COMPARE(m_project.reviews.size(), 1);
    QCOMPARE(chat->review, m_project.reviews.at(0));

    state->selectAccess(DevelopmentAccess::readOnly);
    send(*state, u"read"_s);
    QTRY_COMPARE(m_project.calls.size(), 2);
    // The open review is passed to the next run even under read-only access, so the agent can
    // refer to the earlier changes.
    QCOMPARE(m_project.calls.at(1)->turn.previousReview, m_project.reviews.at(0));
    release(1);
    QTRY_VERIFY(!chat->cancellation);
    // The read-only run returned a review too, reviews.at(1), but it must not replace the one from
    // the writing run.
    QCOMPARE(chat->review, m_project.reviews.at(0));
    QVERIFY(!m_project.reviews.at(0)->isDiscarded());

    state->selectAccess(DevelopmentAccess::workspaceWrite);
    send(*state, u"write again"_s);
    release(2);
    QTRY_VERIFY(!chat->cancellation);
    // A writing run does replace the review. The old one is discarded, its directory included, and
    // that happens after the new one is in place, hence the wait below.
    QCOMPARE(chat->review, m_project.reviews.at(2));
    QTRY_VERIFY(m_project.reviews.at(0)->isDiscarded());
    QVERIFY(!QFileInfo::exists(m_project.reviews.at(0)->directory()));
}

void TestAiDevelopmentTurns::noChangesAndNoReply()
{
    const std::unique_ptr<AiDevelopmentPageState> state = makeState();
    const std::shared_ptr<ProjectWorkspace> chat = openChat(*state, u"p"_s);
    send(*state, u"nothing"_s);
    release(0);
    QTRY_VERIFY(!chat->cancellation);
    QCOMPARE(chat->notice, std::optional<QString>(u"The task produced no code changes."_s));

    // The first run used the default step, without reply or review. This one has a reply, so a
    // missing review is no longer worth a notice, and the earlier notice must go.
    m_project.steps = {{.reply = u"explained"_s}};
    send(*state, u"explain"_s);
    release(1);
    QTRY_VERIFY(!chat->cancellation);
    QVERIFY(!chat->notice);
}

void TestAiDevelopmentTurns::failureRestoresAnEmptyDraftOnly_data()
{
    QTest::addColumn<QString>("draft");
    QTest::addColumn<QString>("after");
    QTest::newRow("empty draft") << QString() << u"broken task"_s;
    QTest::newRow("draft written meanwhile") << u"new words"_s << u"new words"_s;
}

void TestAiDevelopmentTurns::failureRestoresAnEmptyDraftOnly()
{
    QFETCH(QString, draft);
    QFETCH(QString, after);
    m_project.steps = {{.failWithText = true}, {.reply = u"next"_s}};
    const std::unique_ptr<AiDevelopmentPageState> state = makeState();
    const std::shared_ptr<ProjectWorkspace> chat = openChat(*state, u"p"_s);
    send(*state, u"broken task"_s);
    QTRY_COMPARE(m_project.calls.size(), 1);
    // Written after sending cleared the input and while the run is still held, like a user typing
    // during the turn. Only an empty draft may be replaced by the failed task.
    chat->input = draft;
    release(0);
    QTRY_VERIFY(!chat->cancellation);
    QCOMPARE(chat->input, after);
    QCOMPARE(chat->turns.first()->reply, u"This message could not be completed."_s);
    QCOMPARE(
        chat->error,
        std::optional<QString>(u"Codex did not complete the task. See the run log for details."_s));
}

void TestAiDevelopmentTurns::otherFailureEndsTheLoop()
{
    m_project.steps = {{.failOtherwise = true}, {.reply = u"later"_s}};
    const std::unique_ptr<AiDevelopmentPageState> state = makeState();
    const std::shared_ptr<ProjectWorkspace> chat = openChat(*state, u"p"_s);
    send(*state, u"first"_s);
    QTRY_COMPARE(m_project.calls.size(), 1);
    send(*state, u"second"_s);
    release(0);
    QTRY_VERIFY(!chat->cancellation);
    // Unlike a failure with a text, this one stops the loop: the second message stays queued, no
    // error is shown, and the chat becomes idle.
    QCOMPARE(m_project.calls.size(), 1);
    QCOMPARE(chat->queue.size(), 1);
    QVERIFY(!chat->error);
    QCOMPARE(chat->turns.first()->reply, u"This message could not be completed."_s);
    // Something else was queued: the draft stays empty.
    QVERIFY(chat->input.isEmpty());

    // Sending again restarts the loop, which takes the queue in order: "second" runs as call 1,
    // and "third" follows as call 2.
    send(*state, u"third"_s);
    QTRY_COMPARE(m_project.calls.size(), 2);
    QCOMPARE(m_project.calls.at(1)->turn.task, u"second"_s);
    release(1);
    QTRY_COMPARE(m_project.calls.size(), 3);
    release(2);
    QTRY_VERIFY(!chat->cancellation);
}

void TestAiDevelopmentTurns::contextLimits()
{
    ProjectWorkspace chat;
    // Builds turns directly in a workspace, without page or session, so each combination of done
    // and interrupted can be set by hand.
    const auto add =
        [this, &chat](const QString &task, const QString &reply, bool done, bool interrupted) {
            auto turn = std::make_shared<DevelopmentTurn>(task,
                                                          QList<DevelopmentAttachment>(),
                                                          DevelopmentAccess::workspaceWrite,
                                                          std::nullopt,
                                                          kOrgA,
                                                          *m_clock);
            turn->reply = reply;
            turn->done = done;
            turn->interrupted = interrupted;
            chat.turns.append(turn);
            return turn;
        };
    // Each text is 2500 characters with a change of letter at the cut, so the result shows which
    // end was kept: the first 2000 of a task, but the last 2000 of a reply.
    const QString longTask = QString(2000, u'a') + QString(500, u'b');
    const QString longReply = QString(500, u'c') + QString(2000, u'd');
    add(u"oldest"_s, u"r0"_s, true, false);
    add(longTask, longReply, true, false);
    add(u"stopped"_s, u"r"_s, true, true);
    add(u"failed"_s, u"This message could not be completed."_s, true, false);
    add(u"queued"_s, QString(), false, false);
    add(u"third"_s, u"r3"_s, true, false);
    const std::shared_ptr<DevelopmentTurn> now = add(u"now"_s, QString(), false, false);
    add(u"after"_s, u"r"_s, true, false);

    // Of the turns before "now", the interrupted and the unfinished one are left out, while a
    // failed one counts. That leaves oldest, the long one, failed and third; the last three are
    // used, so oldest drops out. The turn after "now" is ignored.
    QCOMPARE(chat.recentContext(*now),
             u"User: "_s + QString(2000, u'a') + u"\nAssistant: "_s + QString(2000, u'd') +
                 u"\n\nUser: failed\nAssistant: This message could not be completed."_s +
                 u"\n\nUser: third\nAssistant: r3"_s);
    QCOMPARE(chat.recentContext(*chat.turns.first()), QString());
}

void TestAiDevelopmentTurns::recordLimits_data()
{
    QTest::addColumn<int>("titleLength");
    QTest::addColumn<int>("detailsLength");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("kept");
    QTest::addColumn<bool>("trimmed");
    // The rows sit in pairs, on a limit and one past it: 4000 characters for a title, 8000 for
    // details, 100 entries, and 48000 characters in total, which four entries of 4000 + 8000 reach
    // exactly.
    QTest::newRow("title at the limit") << 4000 << 0 << 1 << 1 << false;
    QTest::newRow("title one over") << 4001 << 0 << 1 << 1 << true;
    QTest::newRow("details at the limit") << 1 << 8000 << 1 << 1 << false;
    QTest::newRow("details one over") << 1 << 8001 << 1 << 1 << true;
    QTest::newRow("total at the limit") << 4000 << 8000 << 4 << 4 << false;
    QTest::newRow("total one over") << 4000 << 8000 << 4 << 3 << true;
    QTest::newRow("100 entries") << 1 << 0 << 100 << 100 << false;
    QTest::newRow("101 entries") << 1 << 0 << 101 << 100 << true;
}

void TestAiDevelopmentTurns::recordLimits()
{
    QFETCH(int, titleLength);
    QFETCH(int, detailsLength);
    QFETCH(int, entries);
    QFETCH(int, kept);
    QFETCH(bool, trimmed);
    DevelopmentTurn turn(
        u"t"_s, {}, DevelopmentAccess::workspaceWrite, std::nullopt, kOrgA, *m_clock);
    for (int order = 0; order < entries; ++order) {
        // The last entry of the total rows carries one unit more.
        const int extra =
            QTest::currentDataTag() == QByteArray("total one over") && order == entries - 1 ? 1 : 0;
        turn.record({.order = order,
                     .kind = DevelopmentActivityKind::command,
                     .title = QString(titleLength, u'x'),
                     .details = QString(detailsLength - extra, u'y') + QString(extra * 2, u'z')});
    }
    QCOMPARE(turn.activities().size(), kept);
    QCOMPARE(turn.activityTrimmed, trimmed);
    // Room is made by dropping the entries with the lowest order, so order 0 is the first to go.
    if (kept < entries)
        QVERIFY(!turn.activities().contains(0));
    const DevelopmentActivity &last = turn.activities().last();
    // A title is cut at its end and details at their start: 4001 characters of title keep the
    // first 4000, while 8001 of details keep the last 8000, where a command's final output stands.
    if (titleLength > DevelopmentTurn::kTitleLimit)
        QCOMPARE(last.title, QString(4000, u'x') + u"…"_s);
    if (detailsLength > DevelopmentTurn::kDetailsLimit)
        QCOMPARE(last.details, u"…\n"_s + QString(8000, u'y'));
}

void TestAiDevelopmentTurns::recordReplacesByOrder()
{
    DevelopmentTurn turn(
        u"t"_s, {}, DevelopmentAccess::workspaceWrite, std::nullopt, kOrgA, *m_clock);
    const QString title(4000, u't');
    const QString details(8000, u'd');
    // Four full entries of 12000 characters bring the total to exactly 48000 with nothing trimmed.
    for (int order = 1; order <= 4; ++order)
        turn.record({.order = order, .title = title, .details = details, .running = true});
    QCOMPARE(turn.activities().size(), 4);
    // The running entry completes with less text: the total follows the replacement.
    turn.record({.order = 4, .title = u"d"_s, .failed = true});
    QCOMPARE(turn.activities().size(), 4);
    QVERIFY(!turn.activities().value(4).running);
    QVERIFY(turn.activities().value(4).failed);
    // The replacement left 3 x 12000 + 1 = 36001 characters, and these 11999 bring the total back
    // to 48000. Had the old text of order 4 still been counted, this entry would already cause
    // trimming.
    turn.record({.order = 5, .title = title, .details = QString(7999, u'e')});
    QCOMPARE(turn.activities().size(), 5);
    QVERIFY(!turn.activityTrimmed);
    // One more character makes 48001, so the oldest entry, order 1, is dropped as a whole.
    turn.record({.order = 6, .title = u"!"_s});
    QCOMPARE(turn.activities().keys(), (QList<qint64>{2, 3, 4, 5, 6}));
    QVERIFY(turn.activityTrimmed);
}

void TestAiDevelopmentTurns::signOutInterruptsAndWritesHistory()
{
    const std::unique_ptr<AiDevelopmentPageState> state = makeState();
    const std::shared_ptr<ProjectWorkspace> chat = openChat(*state, u"p"_s);
    // Worked out while the user is still signed in, because the directory depends on the state's
    // key for recent projects.
    const QString file =
        DevelopmentHistoryStore::directoryFor(developmentDataRoot(), state->recentKey()) + u'/' +
        DevelopmentHistoryStore::fileNameFor(state->project()->path());
    send(*state, u"hanging"_s);
    QTRY_COMPARE(m_project.calls.size(), 1);
    send(*state, u"waiting"_s);
    awaitTask(m_session->controller->signOut());
    QTRY_VERIFY(m_project.calls.first()->ended);
    QTRY_VERIFY(!chat->cancellation);
    QVERIFY(chat->turns.first()->interrupted);
    // The sign-out interrupts the running turn only. The waiting message stays queued and must not
    // start a run.
    QCOMPARE(chat->queue.size(), 1);
    QCOMPARE(m_project.calls.size(), 1);
    // Reading the file before the save has finished could find it missing or out of date.
    awaitTask(state->saving().result());
    const std::optional<Json> written = parseJson([&file] {
        QFile stored(file);
        return stored.open(QIODevice::ReadOnly) ? stored.readAll() : QByteArray();
    }());
    QVERIFY(written);
    // The indexes pick the first chat and its first turn. An interrupted turn is stored with its
    // task but marked as not finished.
    QVERIFY((*written)["chats"][0][0]["task"] == Json("hanging"));
    QVERIFY((*written)["chats"][0][0]["finished"] == Json(false));
}

void TestAiDevelopmentTurns::closingInterruptsAndWritesHistory()
{
    std::unique_ptr<AiDevelopmentPageState> state = makeState();
    const std::shared_ptr<ProjectWorkspace> chat = openChat(*state, u"p"_s);
    const QString file =
        DevelopmentHistoryStore::directoryFor(developmentDataRoot(), state->recentKey()) + u'/' +
        DevelopmentHistoryStore::fileNameFor(state->project()->path());
    m_project.steps = {{.review = true}};
    send(*state, u"hanging"_s);
    QTRY_COMPARE(m_project.calls.size(), 1);
    // Destroys the page state in the middle of a run. The test's own shared pointer keeps the chat
    // alive, so the turn can still be examined afterwards.
    state.reset();
    QTRY_VERIFY(m_project.calls.first()->ended);
    QTRY_VERIFY(chat->turns.first()->done);
    QVERIFY(chat->turns.first()->interrupted);
    // The state that could be asked about the save is gone, so the file is polled until the task's
    // text appears in it.
    QTRY_VERIFY([&file] {
        QFile stored(file);
        return stored.open(QIODevice::ReadOnly) && stored.readAll().contains("hanging");
    }());
}

void TestAiDevelopmentTurns::approvalWithdrawnWhenTheTurnEnds()
{
    // Declared before the state, so the window outlives it; the dialog is looked up through the
    // page's window.
    const PageWindow window;
    QWidget *page = window.page;

    m_project.steps = {{.askApproval = true}};
    const std::unique_ptr<AiDevelopmentPageState> state = makeState();
    state->setAskApproval(DevelopmentCommandApprovalDialog::askerFor(page));
    const std::shared_ptr<ProjectWorkspace> chat = openChat(*state, u"p"_s);
    send(*state, u"clean"_s);
    QTRY_VERIFY(page->window()->findChild<DevelopmentCommandApprovalDialog *>());
    auto *dialog = page->window()->findChild<DevelopmentCommandApprovalDialog *>();
    QCOMPARE(dialog->findChild<QLabel *>(u"development-approval-command"_s)->text(),
             u"rm -rf build"_s);
    QCOMPARE(dialog->findChild<QLabel *>(u"development-approval-directory"_s)->text(), u"/work"_s);
    QCOMPARE(dialog->findChild<QLabel *>(u"development-approval-reason"_s)->text(), u"clean"_s);
    // The command must be selectable, so the user can copy it before deciding.
    QVERIFY(dialog->findChild<QLabel *>(u"development-approval-command"_s)->textInteractionFlags() &
            Qt::TextSelectableByMouse);
    // The turn ends (closing the page cancels it) before the user answers.
    m_project.calls.first()->end->cancel();
    QTRY_VERIFY(m_project.calls.first()->approved.has_value());
    QCOMPARE(*m_project.calls.first()->approved, false);
    QTRY_VERIFY(!page->window()->findChild<DevelopmentCommandApprovalDialog *>());
    // Only the question was withdrawn. The run has moved on to its hold and still needs releasing.
    release(0);
    QTRY_VERIFY(!chat->cancellation);
}

void TestAiDevelopmentTurns::approvalAllowedOnce()
{
    const PageWindow window;
    QWidget *page = window.page;

    m_project.steps = {{.askApproval = true}, {.askApproval = true}, {.askApproval = true}};
    const std::unique_ptr<AiDevelopmentPageState> state = makeState();
    state->setAskApproval(DevelopmentCommandApprovalDialog::askerFor(page));
    const std::shared_ptr<ProjectWorkspace> chat = openChat(*state, u"p"_s);

    // Waits for a dialog before pressing, because the question appears only once the run has
    // reached it.
    const auto answerWith = [page](const QString &button) {
        QTRY_VERIFY(page->window()->findChild<DevelopmentCommandApprovalDialog *>());
        auto *dialog = page->window()->findChild<DevelopmentCommandApprovalDialog *>();
        auto *push = dialog->findChild<QPushButton *>(button);
        QVERIFY(ButtonDrive::drive(push, u"press action"_s));
    };
    send(*state, u"allow"_s);
    answerWith(u"development-approval-allow"_s);
    QTRY_VERIFY(m_project.calls.at(0)->approved.has_value());
    QCOMPARE(*m_project.calls.at(0)->approved, true);
    release(0);

    send(*state, u"decline"_s);
    answerWith(u"development-approval-decline"_s);
    QTRY_VERIFY(m_project.calls.at(1)->approved.has_value());
    QCOMPARE(*m_project.calls.at(1)->approved, false);
    release(1);

    // Allowed after the organisation changed: declined.
    send(*state, u"moved"_s);
    QTRY_VERIFY(page->window()->findChild<DevelopmentCommandApprovalDialog *>());
    // The dialog is already open when the organisation changes. Pressing Allow afterwards must
    // still come back as declined, so an approval counts only in the organisation in which it was
    // asked.
    awaitTask(m_session->controller->switchOrg(kOrgB));
    answerWith(u"development-approval-allow"_s);
    QTRY_VERIFY(m_project.calls.at(2)->approved.has_value());
    QCOMPARE(*m_project.calls.at(2)->approved, false);
    release(2);
    QTRY_VERIFY(!chat->cancellation);
}

void TestAiDevelopmentTurns::systemAccess_data()
{
    QTest::addColumn<QString>("details");
    QTest::addColumn<bool>("needed");
    // The complete message, from which the rows below each take away or alter one part. The lock
    // file case must match only when all its parts are present.
    const QString lock =
        u"Flutter failed to open a file at \"/Users/ada/flutter/bin/cache/lockfile\""
        u"\nPlease ensure that the SDK and/or project is installed in a location "
        u"that has read/write permissions for the current user."_s;
    // The sudo rows show the rule: the message must start a line, though not necessarily the
    // first; letter case does not matter; and "password" must be a whole word, so "passwords" does
    // not count.
    QTest::newRow("sudo password") << u"sudo: a password is required"_s << true;
    QTest::newRow("later line, upper case")
        << u"{\"exit\":1}\nSUDO: A TERMINAL IS REQUIRED to read the password"_s << true;
    QTest::newRow("sudo authentication") << u"sudo: 3 incorrect authentication attempts"_s << true;
    QTest::newRow("not at the line start") << u"echo sudo: a password is required"_s << false;
    QTest::newRow("part of a word") << u"sudo: passwords"_s << false;
    QTest::newRow("lock file") << lock << true;
    QTest::newRow("without the first part")
        << QString(lock).replace(u"Flutter failed to open a file"_s, u"Failed"_s) << false;
    QTest::newRow("without the quote after the path")
        << QString(lock).replace(u"lockfile\""_s, u"lockfile"_s) << false;
    QTest::newRow("another lock path")
        << QString(lock).replace(u"/bin/cache/lockfile"_s, u"/cache/lockfile"_s) << false;
    QTest::newRow("without the permissions")
        << QString(lock).replace(u"read/write permissions for the current user"_s, u"access"_s)
        << false;
    QTest::newRow("plain failure") << u"make: *** [all] Error 2"_s << false;
}

void TestAiDevelopmentTurns::systemAccess()
{
    QFETCH(QString, details);
    QFETCH(bool, needed);
    QCOMPARE(AiDevelopmentPageState::needsMacSystemAccess(details), needed);
}

void TestAiDevelopmentTurns::hintOncePerTurn()
{
    const PageWindow window;
    QWidget *page = window.page;

    // The one combination that should raise the hint: a command, failed, with details that ask for
    // system access. The copies below change one property each.
    const DevelopmentActivity sudo{.order = 0,
                                   .kind = DevelopmentActivityKind::command,
                                   .title = u"sudo make install"_s,
                                   .details = u"sudo: a password is required"_s,
                                   .failed = true};
    DevelopmentActivity again = sudo;
    // A new order makes this a second activity instead of an update of the first, so it tests the
    // limit of one hint per turn.
    again.order = 1;
    DevelopmentActivity passed = sudo;
    passed.failed = false;
    DevelopmentActivity tool = sudo;
    tool.kind = DevelopmentActivityKind::tool;
    m_project.steps = {{.activities = {passed, tool}}, {.activities = {sudo}}};
    const std::unique_ptr<AiDevelopmentPageState> state = makeState();
    state->setViewContext(page);
    const std::shared_ptr<ProjectWorkspace> chat = openChat(*state, u"p"_s);

    send(*state, u"no hint"_s);
    QTRY_COMPARE(m_project.calls.size(), 1);
    QVERIFY(!AppToast::current());
    release(0);
    QTRY_VERIFY(!chat->cancellation);

    send(*state, u"hint"_s);
    QTRY_VERIFY(AppToast::current());
    QCOMPARE(
        AppToast::current()->message(),
        u"Check the failed command in Terminal. If macOS asks for an administrator password, enter it there."_s);
    QVERIFY(AppToast::current()->actionButton());
    AppToast::hide();
    // Sent through the recorded turn, because the script reported its own activities before the
    // hold. The toast was hidden just above, so a second hint would show up as a new one.
    m_project.calls.at(1)->turn.onActivity(again);
    ManualClock::settle();
    QVERIFY(!AppToast::current());
    release(1);
    QTRY_VERIFY(!chat->cancellation);

    // After an organisation change, no hint.
    m_project.steps = {{}};
    send(*state, u"moving"_s);
    QTRY_COMPARE(m_project.calls.size(), 3);
    awaitTask(m_session->controller->switchOrg(kOrgB));
    // The same activity that raised the hint before, now in a new turn, so only the organisation
    // change can be what suppresses it.
    m_project.calls.at(2)->turn.onActivity(sudo);
    ManualClock::settle();
    QVERIFY(!AppToast::current());
    release(2);
}

void TestAiDevelopmentTurns::terminalFromTheHint_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("installed");
    QTest::newRow("click") << u"click"_s << true;
    QTest::newRow("press action") << u"press action"_s << true;
    QTest::newRow("no terminal") << u"click"_s << false;
}

void TestAiDevelopmentTurns::terminalFromTheHint()
{
    QFETCH(QString, way);
    QFETCH(bool, installed);
    // A recording terminal first on the search path.
    const QString bin = m_folders->filePath(u"bin"_s);
    QDir().mkpath(bin);
    const QString record = m_folders->filePath(u"terminal.log"_s);
    if (installed) {
        QFile script(bin + u"/x-terminal-emulator"_s);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script appends its working directory to the log, which shows that the terminal was
        // started in the project folder. It relies only on /bin/sh by full path and the shell's
        // pwd, so it works with the reduced PATH below.
        script.write("#!/bin/sh\npwd >> '" + record.toUtf8() + "'\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    // Replaces the whole PATH instead of extending it, so a terminal installed on the machine
    // cannot be picked up in either case.
    qputenv("PATH", installed ? bin.toUtf8() : QByteArray("/nonexistent"));
    // The search path is computed ahead of use, so a changed PATH takes effect only after this
    // call; the same holds when it is restored.
    recomputeDevelopmentSearchPathForTests();

    const PageWindow window;
    QWidget *page = window.page;
    const std::unique_ptr<AiDevelopmentPageState> state = makeState();
    state->setViewContext(page);
    openChat(*state, u"folder"_s);
    // Shows the hint directly, without a run, since only its button matters here.
    state->showMacSystemAccessNotice();
    QVERIFY(AppToast::current());
    AppToastActionButton *button = AppToast::current()->actionButton();
    QVERIFY(button);
    QCOMPARE(button->text(), u"Open Terminal"_s);
    QVERIFY(ButtonDrive::drive(button, way));
    const auto restorePath = qScopeGuard([&path] {
        qputenv("PATH", path);
        recomputeDevelopmentSearchPathForTests();
    });
    if (installed) {
        QTRY_VERIFY(QFileInfo::exists(record));
        // The shell creates the log before pwd writes to it, so existence is not enough. The full
        // size is the path in UTF-8 plus one byte for the line end: a path of 20 bytes gives 21.
        QTRY_COMPARE(QFile(record).size(), qint64(state->projectPath()->toUtf8().size() + 1));
        QFile log(record);
        QVERIFY(log.open(QIODevice::ReadOnly));
        QCOMPARE(log.readAll().trimmed(), state->projectPath()->toUtf8());
        QVERIFY(!state->error());
    } else {
        // With no terminal to start, the page falls back to telling the user which folder to open
        // one in.
        QTRY_COMPARE(
            state->error(),
            std::optional<QString>(u"Open a terminal in "_s + *state->projectPath() + u"."_s));
    }
}

void TestAiDevelopmentTurns::approvalScreenshots_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("chinese");
    QTest::newRow("light en") << false << false;
    QTest::newRow("dark en") << true << false;
    QTest::newRow("light zh") << false << true;
    QTest::newRow("dark zh") << true << true;
}

// Renders the approval dialog in both themes and both languages and saves each as a picture.
// Nothing is compared with a reference, so the rows pass as long as the dialog opens and closes
// again.
void TestAiDevelopmentTurns::approvalScreenshots()
{
    QFETCH(bool, dark);
    QFETCH(bool, chinese);
    auto *strings = new AppStringsScope(chinese ? AppStrings::chinese() : AppStrings::english());
    PageWindow window(strings, dark ? VantleBrightness::Dark : VantleBrightness::Light);
    strings->setChild(window.navigator);
    QWidget *page = window.page;
    const std::shared_ptr<CancelToken> end = CancelToken::create();
    // The question is left running on its own, since its answer does not matter; awaiting it here
    // would block until the dialog closes.
    runDetached(DevelopmentCommandApprovalDialog::ask(
        page,
        {.command = u"sudo rm -rf /usr/local/lib/node_modules/.cache"_s,
         .directory = u"/Users/ada/projects/kestrin-demo"_s,
         .reason = u"Clearing the package cache needs administrator rights."_s,
         .end = end}));
    QTRY_VERIFY(page->window()->findChild<DevelopmentCommandApprovalDialog *>());
    // Real time with the event loop running, not the manual clock, so the dialog can lay itself
    // out and paint before it is grabbed.
    QTest::qWait(300);
    QDir().mkpath(u"/tmp/shots/dev_agent"_s);
    window.scope.grab().save(u"/tmp/shots/dev_agent/approval-%1-%2.png"_s.arg(
        dark ? u"dark"_s : u"light"_s, chinese ? u"zh"_s : u"en"_s));
    // Closes the dialog the way a finished turn does, which also lets the detached question finish
    // before the window and the strings go away.
    end->cancel();
    QTRY_VERIFY(!page->window()->findChild<DevelopmentCommandApprovalDialog *>());
}

// Supplies main with the application object the widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestAiDevelopmentTurns)
#include "tst_ai_development_turns.moc"
