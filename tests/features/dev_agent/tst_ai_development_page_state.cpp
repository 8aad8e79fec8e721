/*
 * Checks the page state with its history store, turns and image previews, without running an
 * agent. A scripted preparation supplies the model catalogue and a manual clock holds back timed
 * work, so restoring projects and loading models begin when a test calls advance(0ms). Tests then
 * poll for the effect, or call settle to show that nothing happened. Before each test the data
 * folder is emptied and a session is signed in to organisation A. Tests that look at files seed
 * them under the names the store itself computes, and await the save before reading them back.
 */
#include "core/cancel_token.h"
#include "core/detached_task.h"
#include "core/format_exception.h"
#include "core/json.h"
#include "core/preferences.h"
#include "core/strings/app_strings.h"
#include "development_page_fixture.h"
#include "features/dev_agent/dev_agent_texts.h"
#include "features/dev_agent/engine/development_exception.h"
#include "features/dev_agent/engine/development_run_cancellation.h"
#include "features/dev_agent/engine/local_development_project.h"
#include "features/dev_agent/page/ai_development_page_state.h"
#include "features/dev_agent/page/development_history_store.h"
#include "features/dev_agent/page/development_image_previews.h"
#include "features/dev_agent/page/development_turn.h"
#include "features/dev_agent/page/project_chats.h"
#include "features/dev_agent/page/project_workspace.h"
#include "support/await_task.h"
#include "support/manual_clock.h"
#include "support/session_fixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using namespace DevelopmentPageFixture;

// A preparation that answers with a catalogue of its organisation, optionally after the test
// releases it or with a failure.
struct ScriptedPreparation
{
    // Borrowed from the test class; it must be set before hold is used, because run waits on it.
    ManualClock *clock = nullptr;
    // Filled at the start of a call, before holding or failing, so its size counts the calls begun
    // and not the ones completed.
    QList<DevelopmentPreparation> calls;
    // Runs parallel to calls: the same index belongs to the same call. It is recorded during the
    // call because the folder is gone by the time a test looks.
    QList<bool> directoryExisted;
    // Read once near the start of a call. Clearing it later lets new calls through but doesn't
    // free one that already waits; releaseHeld does that.
    bool hold = false;
    bool fail = false;
    std::shared_ptr<CancelToken> release = CancelToken::create();

    // Puts the organisation into the ids, so a test can tell whose catalogue has landed: "org-b"
    // gives the models gpt-org-b and claude-org-b, with gpt-org-b as the default.
    static DevelopmentAgent agentFor(const QString &orgId)
    {
        DevelopmentAgent agent;
        agent.models = {{u"gpt-"_s + orgId, u"GPT "_s + orgId},
                        {u"claude-"_s + orgId, u"Claude"_s}};
        // Must repeat an id from models: usesClaude is tested with this id, both as the choice and
        // as the default.
        agent.claudeModels = {u"claude-"_s + orgId};
        agent.defaultModel = u"gpt-"_s + orgId;
        return agent;
    }

    // Static, with its arguments passed by value: they live in the coroutine's frame and stay
    // valid while it is suspended. The order is record, report progress, hold, fail, answer, so a
    // held call has already been counted and has shown its progress.
    static QCoro::Task<DevelopmentAgent> run(ScriptedPreparation *script,
                                             DevelopmentPreparation preparation)
    {
        script->calls.append(preparation);
        script->directoryExisted.append(QFileInfo(preparation.workDirectory).isDir());
        if (preparation.onProgress)
            preparation.onProgress(u"Preparing"_s, u"准备中"_s);
        if (script->hold) {
            // The hour is manual-clock time that no test lets pass; the wait ends when releaseHeld
            // cancels the token.
            QCoro::Task<> held = script->clock->wait(1h, script->release);
            co_await std::move(held);
        }
        if (script->fail)
            throw DevelopmentException(&DevAgentTexts::noDevelopmentModels);
        co_return agentFor(preparation.orgId);
    }

    // The returned function keeps a pointer to this object, so the script has to stay where it is.
    // Assigning new contents to m_script, as init does, leaves that pointer valid.
    AiDevelopmentPageState::Prepare prepare()
    {
        return [this](DevelopmentPreparation preparation) {
            return run(this, std::move(preparation));
        };
    }

    // A cancelled token stays cancelled, so a new one is put in place for later holds.
    void releaseHeld()
    {
        release->cancel();
        release = CancelToken::create();
    }
};

QByteArray pngOf(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Decodes the whole image and not just its header. Bytes that aren't a readable PNG give the size
// 0 by 0, which matches none of the expected sizes.
QSize sizeOf(const QByteArray &png)
{
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    return reader.read().size();
}

// A complete stored turn that decode accepts. Tests that need a bad or odd document start from it
// and change single keys, so a refusal can be traced to that key.
Json turnObject(const QString &task, bool finished = true)
{
    return {{"task", task},
            {"attachments", Json::array()},
            {"reply", "reply to " + task.toStdString()},
            {"gatewayModel", nullptr},
            {"seconds", 3},
            {"finished", finished},
            {"activityTrimmed", false},
            {"activity",
             Json::array({{{"order", 0},
                           {"kind", "command"},
                           {"title", "ls"},
                           {"details", "{}"},
                           {"failed", false}}})}};
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folders too, since a history folder doesn't exist before the first save. A
// failed check returns from this helper only; the calling test goes on but is still reported as
// failed.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TestAiDevelopmentPageState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void historyNamesAreSha256();
    void historyReads_data();
    void historyReads();
    void historyRefuses_data();
    void historyRefuses();
    void turnsRoundTrip();
    void previewByteBoundary_data();
    void previewByteBoundary();
    void previewSizes_data();
    void previewSizes();
    void previewsKeyedByAttachmentIndex();
    void openingTwiceReadsOnce();
    void recentListKeepsTwenty();
    void selectingAChatWrites();
    void restoreOpensRecentProjects();
    void restoreAfterUserChangeChangesNothing();
    void failedWriteKeepsTheOldFile();
    void savesLandInCallOrder();
    void unreadableHistorySurvivesOpenAndSave_data();
    void unreadableHistorySurvivesOpenAndSave();
    void runSettingsRestoreAndEarlierChoiceWins();
    void catalogueLoadsOncePerOrganisation();
    void catalogueLoadWaitsForAPageOperation();
    void modelChoiceKeptWhenTheStoreFails();
    void usesClaudeFollowsTheDefault();
    void organisationChangeDuringPreparation();
    void catalogueFolderRemoved_data();
    void catalogueFolderRemoved();

private:
    // A null pointer selects the session's own preferences; a test passes another store to see how
    // failing writes are handled.
    std::unique_ptr<AiDevelopmentPageState> makeState(Preferences *preferences = nullptr);
    QString makeProject(const QString &name);
    QString historyFile(const AiDevelopmentPageState &state, const QString &projectPath) const;
    void openProject(AiDevelopmentPageState &state, const QString &path);
    void addFinishedChat(AiDevelopmentPageState &state, const QString &path, const QString &task);

    // Kept for the whole run because the environment variable names its path. Its content is
    // cleared between tests, while m_folders is replaced.
    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<QTemporaryDir> m_folders;
    // Page states, turns and the script refer to this clock, so it has to outlive them.
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<SessionFixture> m_session;
    ScriptedPreparation m_script;
};

void TestAiDevelopmentPageState::initTestCase()
{
    m_data = std::make_unique<QTemporaryDir>();
    QVERIFY(m_data->isValid());
    qputenv("XDG_DATA_HOME", m_data->path().toUtf8());
}

// Empties the data folder but makes it again under the same path, which XDG_DATA_HOME still names.
// Without this, a history or setting left by one test could be picked up by the next.
void TestAiDevelopmentPageState::init()
{
    QDir(m_data->path()).removeRecursively();
    QDir().mkpath(m_data->path());
    m_folders = std::make_unique<QTemporaryDir>();
    m_clock = std::make_unique<ManualClock>();
    // Drops the calls and flags of the last test. This also clears the clock pointer, so it is set
    // again right after.
    m_script = ScriptedPreparation{};
    m_script.clock = m_clock.get();
    m_session = signedInSession();
    // The tests count on starting in organisation A; checking it here keeps a wrong start from
    // showing up as a puzzling failure later.
    QCOMPARE(m_session->controller->currentOrgIdValue(), std::optional<QString>(kOrgA));
}

void TestAiDevelopmentPageState::cleanup()
{
    m_session.reset();
    m_clock.reset();
    m_folders.reset();
}

// The preparation is set before the clock moves, so the first scheduled catalogue load already
// uses the script.
std::unique_ptr<AiDevelopmentPageState>
TestAiDevelopmentPageState::makeState(Preferences *preferences)
{
    auto state = std::make_unique<AiDevelopmentPageState>(
        *m_session->controller, preferences ? *preferences : *m_session->preferences, *m_clock);
    state->setPrepare(m_script.prepare());
    return state;
}

// Returns the canonical path, so comparisons with the state's paths also hold where the temporary
// folder is reached through a symbolic link. Calling it again with the same name gives the same
// path and leaves the folder as it is.
QString TestAiDevelopmentPageState::makeProject(const QString &name)
{
    const QString path = m_folders->path() + u'/' + name;
    QDir().mkpath(path);
    return QFileInfo(path).canonicalFilePath();
}

// Takes the path as an argument, so a test can seed the history of a project before it is opened.
QString TestAiDevelopmentPageState::historyFile(const AiDevelopmentPageState &state,
                                                const QString &projectPath) const
{
    return DevelopmentHistoryStore::directoryFor(developmentDataRoot(), state.recentKey()) + u'/' +
           DevelopmentHistoryStore::fileNameFor(projectPath);
}

// Goes through perform, as a page operation does, and waits for its end. That is why the lambda
// may hold the state by reference.
void TestAiDevelopmentPageState::openProject(AiDevelopmentPageState &state, const QString &path)
{
    awaitTask(state.perform([&state, path]() { return state.openProject(path); }));
}

// Gives an open project a finished chat without running a turn: the turn goes into the draft, the
// draft becomes active, and recordDraft then adds it to the recorded chats. Nothing is written to
// disk; a test that wants a file has to save or select a chat afterwards.
void TestAiDevelopmentPageState::addFinishedChat(AiDevelopmentPageState &state,
                                                 const QString &path,
                                                 const QString &task)
{
    const std::shared_ptr<ProjectChats> chats = state.projectChats(path);
    QVERIFY(chats);
    auto turn = std::make_shared<DevelopmentTurn>(task,
                                                  QList<DevelopmentAttachment>(),
                                                  DevelopmentAccess::workspaceWrite,
                                                  std::nullopt,
                                                  kOrgA,
                                                  *m_clock);
    turn->done = true;
    turn->reply = u"done"_s;
    chats->draft()->turns.append(turn);
    chats->setActive(chats->draft());
    chats->recordDraft();
}

// Pins the names on disk with written-out digests. If the hashing or its input changed, histories
// that are already stored would no longer be found, and a test that computed the names with the
// same code wouldn't notice.
void TestAiDevelopmentPageState::historyNamesAreSha256()
{
    // Computed with sha256sum over the UTF-8 bytes.
    QCOMPARE(DevelopmentHistoryStore::directoryFor(
                 u"/data"_s, u"ai_development.projects.https://auth.example.ai.u1"_s),
             u"/data/history/c2e3533ffddcb8154312f3f663ddd36abea37acf66a9bcdbba8efad50b80c075"_s);
    QCOMPARE(DevelopmentHistoryStore::fileNameFor(u"/home/ada/projects/kestrin demo"_s),
             u"12725d78987d13f09de15ac4acda2cc9333a5529db4cfeaed76b95ad71cdd3c2.json"_s);

    // The recent list belongs to a user, so its key ends with the user id. The model and access
    // keys end with a dot because the organisation id is appended to them.
    const std::unique_ptr<AiDevelopmentPageState> state = makeState();
    QCOMPARE(state->recentKey(),
             u"ai_development.projects."_s + m_session->config.supabaseUrl + u".u1"_s);
    QCOMPARE(state->modelKey(),
             u"ai_development.model."_s + m_session->config.supabaseUrl + u".u1."_s);
    QCOMPARE(state->accessKey(),
             u"ai_development.access."_s + m_session->config.supabaseUrl + u".u1."_s);
}

// Covers documents that must be accepted although a value is odd. With two chats the last index is
// 1, which is where -1, an absent value and the out-of-range 7 all end up, while 0 is kept.
void TestAiDevelopmentPageState::historyReads_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<int>("chats");
    QTest::addColumn<int>("active");
    QTest::addColumn<bool>("firstInterrupted");

    const Json two =
        Json::array({Json::array({turnObject(u"a"_s)}), Json::array({turnObject(u"b"_s)})});
    QTest::newRow("active -1 selects the last chat")
        << toJsonBytes({{"version", 1}, {"active", -1}, {"chats", two}}) << 2 << 1 << false;
    QTest::newRow("active absent selects the last chat")
        << toJsonBytes({{"version", 1}, {"chats", two}}) << 2 << 1 << false;
    QTest::newRow("active out of range")
        << toJsonBytes({{"version", 1}, {"active", 7}, {"chats", two}}) << 2 << 1 << false;
    QTest::newRow("active 0") << toJsonBytes({{"version", 1}, {"active", 0}, {"chats", two}}) << 2
                              << 0 << false;
    // Chats without turns are dropped on reading, and with none left the active index is -1.
    QTest::newRow("only empty chats")
        << toJsonBytes({{"version", 1},
                        {"active", 0},
                        {"chats", Json::array({Json::array(), Json::array()})}})
        << 0 << -1 << false;
    // Nothing can still be running after a load, so a turn stored as unfinished comes back done
    // and interrupted.
    QTest::newRow("running turn reads back interrupted")
        << toJsonBytes({{"version", 1},
                        {"active", 0},
                        {"chats", Json::array({Json::array({turnObject(u"a"_s, false)})})}})
        << 1 << 0 << true;
    // Just the boolean true counts as finished: the text "yes" is read as unfinished and doesn't
    // make the document unreadable. The empty reply and activity are accepted as well.
    Json queued = turnObject(u"q"_s, false);
    queued["reply"] = "";
    queued["activity"] = Json::array();
    queued["finished"] = "yes";
    QTest::newRow("queued turn, finished not exactly true")
        << toJsonBytes(
               {{"version", 1}, {"active", 0}, {"chats", Json::array({Json::array({queued})})}})
        << 1 << 0 << true;
}

void TestAiDevelopmentPageState::historyReads()
{
    QFETCH(QByteArray, document);
    QFETCH(int, chats);
    QFETCH(int, active);
    QFETCH(bool, firstInterrupted);

    const QString path = makeProject(u"p"_s);
    const LocalDevelopmentProject project = awaitTask(LocalDevelopmentProject::open(path));
    const std::shared_ptr<ProjectChats> read =
        DevelopmentHistoryStore::decode(project, document, *m_clock);
    QCOMPARE(read->chats.size(), chats);
    QCOMPARE(read->activeIndex(), active);
    // The row with only empty chats has no first turn to look at.
    if (chats > 0) {
        const DevelopmentTurn &first = *read->chats.first()->turns.first();
        QCOMPARE(first.interrupted, firstInterrupted);
        QVERIFY(first.done);
    }
}

// Each row breaks one thing in a document, and decode has to throw for it and not repair or skip
// the part. Version problems have their own message; the other rows share one.
void TestAiDevelopmentPageState::historyRefuses_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("message");

    // Builds a document with one valid turn in which a single key is changed. A discarded value
    // means that the key is removed: "task missing" erases the task, while "seconds text" replaces
    // the number 3 by the text "3".
    const auto with = [](const char *key, const Json &value) {
        Json turn = turnObject(u"t"_s);
        if (value.is_discarded())
            turn.erase(key);
        else
            turn[key] = value;
        return toJsonBytes({{"version", 1}, {"chats", Json::array({Json::array({turn})})}});
    };
    const QString unreadable = u"Unreadable AI development history"_s;
    QTest::newRow("version 2") << toJsonBytes({{"version", 2}, {"chats", Json::array()}})
                               << u"Unsupported AI development history version"_s;
    // An absent version is refused like an unknown one, and not taken for version 1.
    QTest::newRow("no version") << toJsonBytes({{"chats", Json::array()}})
                                << u"Unsupported AI development history version"_s;
    QTest::newRow("not json") << QByteArray("{\"version\": 1,") << unreadable;
    QTest::newRow("root list") << QByteArray("[]") << unreadable;
    QTest::newRow("chat not a list")
        << toJsonBytes({{"version", 1}, {"chats", Json::array({"x"})}}) << unreadable;
    QTest::newRow("active text") << toJsonBytes(
                                        {{"version", 1}, {"active", "0"}, {"chats", Json::array()}})
                                 << unreadable;
    QTest::newRow("task missing") << with("task", Json(Json::value_t::discarded)) << unreadable;
    QTest::newRow("seconds text") << with("seconds", "3") << unreadable;
    QTest::newRow("attachment number") << with("attachments", Json::array({1})) << unreadable;
    QTest::newRow("gateway model number") << with("gatewayModel", 5) << unreadable;
    QTest::newRow("unknown kind")
        << with("activity", Json::array({{{"order", 0}, {"kind", "shell"}, {"title", "x"}}}))
        << unreadable;
    QTest::newRow("order text")
        << with("activity", Json::array({{{"order", "0"}, {"kind", "command"}, {"title", "x"}}}))
        << unreadable;
}

void TestAiDevelopmentPageState::historyRefuses()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, message);

    const LocalDevelopmentProject project =
        awaitTask(LocalDevelopmentProject::open(makeProject(u"p"_s)));
    try {
        DevelopmentHistoryStore::decode(project, document, *m_clock);
        QFAIL("read");
    } catch (const FormatException &error) {
        // Compares the beginning only, so the message may go on with details about what was wrong.
        QVERIFY2(error.message().startsWith(message), qPrintable(error.message()));
    }
}

// Sends a turn with nearly every stored field set through toHistory and fromHistory, then encodes
// the result again. The last comparison would show a stored field that is lost or changed on the
// way, even one without a check of its own.
void TestAiDevelopmentPageState::turnsRoundTrip()
{
    DevelopmentTurn::Restored restored;
    restored.attachmentNames = QStringList{u"a.txt"_s, u"shot.png"_s};
    restored.combinedTask = u"first\n\nsecond"_s;
    // The key is the attachment's position: 1 is shot.png in the list of names above.
    restored.imagePreviews = DevelopmentTurn::Previews{{1, QByteArray("png-bytes")}};
    restored.restoredSeconds = 7;
    DevelopmentTurn turn(
        u"second"_s, {}, DevelopmentAccess::readOnly, u"m"_s, kOrgA, *m_clock, restored);
    turn.reply = u"answer"_s;
    turn.gatewayModel = u"GPT"_s;
    turn.done = true;
    turn.steered = true;
    // Recorded with the higher order first, so finding order 1 at the front of the stored list
    // shows that it is sorted by order and not by arrival.
    turn.record({.order = 2, .kind = DevelopmentActivityKind::fileEdited, .title = u"b.txt"_s});
    turn.record({.order = 1,
                 .kind = DevelopmentActivityKind::command,
                 .title = u"make"_s,
                 .details = u"{\"exit\":2}"_s,
                 .running = true,
                 .failed = true});
    // The stopwatch adds to the restored time: 7 s plus 2.5 s is 9.5 s, reported and stored as 9
    // whole seconds.
    turn.startStopwatch();
    m_clock->advance(2500ms);
    turn.stopStopwatch();
    QCOMPARE(turn.elapsedSeconds(), 9);

    const Json object = turn.toHistory();
    QVERIFY(object["seconds"] == Json(9));
    QVERIFY(object["finished"] == Json(true));
    QVERIFY(object["activity"][0]["order"] == Json(1));
    QVERIFY(!object["activity"][0].contains("running"));
    // JSON object keys are text, so index 1 becomes "1", and the image bytes are stored as base64.
    QVERIFY(object["imagePreviews"]["1"] == Json(QByteArray("png-bytes").toBase64().toStdString()));

    const std::shared_ptr<DevelopmentTurn> back = DevelopmentTurn::fromHistory(object, *m_clock);
    QCOMPARE(back->task, turn.task);
    QCOMPARE(back->combinedTask, turn.combinedTask);
    QCOMPARE(back->attachmentNames, turn.attachmentNames);
    QCOMPARE(back->reply, turn.reply);
    QCOMPARE(back->gatewayModel, turn.gatewayModel);
    QCOMPARE(back->elapsedSeconds(), 9);
    QVERIFY(back->done && !back->interrupted && back->steered && !back->activityTrimmed);
    // Access and model aren't part of the history. The turn was made with readOnly and "m", yet it
    // comes back with workspaceWrite and no model.
    QVERIFY(back->access == DevelopmentAccess::workspaceWrite);
    QCOMPARE(back->model, std::nullopt);
    QCOMPARE(back->imagePreviews, turn.imagePreviews);
    QCOMPARE(back->activities().size(), 2);
    // Activities are looked up by their order, so 1 is the make command although it was recorded
    // second. It was running when it was stored; the running mark is left out of the file, while
    // the failed mark survives.
    QVERIFY(!back->activities().value(1).running);
    QVERIFY(back->activities().value(1).failed);
    QVERIFY(back->toHistory() == object);
}

// The limit itself is still allowed: 20 MiB is 20971520 bytes, so a source of 20971521 bytes gets
// no preview. The rows test it for files on disk and for pasted bytes, which reach the code in
// different ways.
void TestAiDevelopmentPageState::previewByteBoundary_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<bool>("preview");
    QTest::newRow("file of exactly 20 MiB") << kDevelopmentPreviewSourceLimit << false << true;
    QTest::newRow("file one byte more") << kDevelopmentPreviewSourceLimit + 1 << false << false;
    QTest::newRow("pasted exactly 20 MiB") << kDevelopmentPreviewSourceLimit << true << true;
    QTest::newRow("pasted one byte more") << kDevelopmentPreviewSourceLimit + 1 << true << false;
}

void TestAiDevelopmentPageState::previewByteBoundary()
{
    QFETCH(qint64, size);
    QFETCH(bool, pasted);
    QFETCH(bool, preview);

    // A PNG padded after its end: the decoder stops at the end chunk.
    QByteArray bytes = pngOf(QSize(40, 30));
    // Pads to exactly the wanted size, counting the bytes of the PNG itself.
    bytes.append(QByteArray(size - bytes.size(), '\0'));
    DevelopmentAttachment attachment{.name = u"big.png"_s,
                                     .kind = DevelopmentAttachmentKind::image};
    // A pasted image carries its bytes and has no path; a file attachment has a path from which
    // the bytes must be read.
    if (pasted) {
        attachment.bytes = bytes;
    } else {
        attachment.path = m_folders->filePath(u"big.png"_s);
        writeAll(attachment.path, bytes);
    }
    const QMap<int, QByteArray> previews = captureDevelopmentImagePreviews({attachment});
    QCOMPARE(previews.contains(0), preview);
    // A 40 by 30 image is small enough to keep its size, which also shows that the padding did no
    // harm to decoding.
    if (preview)
        QCOMPARE(sizeOf(previews.value(0)), QSize(40, 30));
}

// Previews fit into 360 by 240 and keep their proportions, so the smaller of the two ratios
// decides. For 720 by 240 these are 0.5 and 1, giving 360 by 120; for 200 by 600 they are 1.8 and
// 0.4, giving 80 by 240. An image that already fits, such as 300 by 200, isn't enlarged.
void TestAiDevelopmentPageState::previewSizes_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("preview");
    QTest::newRow("720 by 240") << QSize(720, 240) << QSize(360, 120);
    QTest::newRow("200 by 600") << QSize(200, 600) << QSize(80, 240);
    QTest::newRow("300 by 200") << QSize(300, 200) << QSize(300, 200);
    QTest::newRow("720 by 480, both ratios equal") << QSize(720, 480) << QSize(360, 240);
}

void TestAiDevelopmentPageState::previewSizes()
{
    QFETCH(QSize, source);
    QFETCH(QSize, preview);
    const DevelopmentAttachment attachment{
        .name = u"p.png"_s, .kind = DevelopmentAttachmentKind::image, .bytes = pngOf(source)};
    const QMap<int, QByteArray> previews = captureDevelopmentImagePreviews({attachment});
    QCOMPARE(sizeOf(previews.value(0)), preview);
}

// Mixes a text file, a good image and a file that only has an image's name. The one preview keeps
// key 1, its place among the attachments; numbering the previews from 0 would show it beside the
// wrong name. The broken image is left out without an error and its name stays in the list.
void TestAiDevelopmentPageState::previewsKeyedByAttachmentIndex()
{
    const QString file = m_folders->filePath(u"notes.txt"_s);
    writeAll(file, "notes");
    const QString broken = m_folders->filePath(u"broken.png"_s);
    writeAll(broken, "not an image");
    const DevelopmentTurn turn(
        u"look"_s,
        {{.path = file, .name = u"notes.txt"_s, .kind = DevelopmentAttachmentKind::file},
         {.name = u"shot.png"_s,
          .kind = DevelopmentAttachmentKind::image,
          .bytes = pngOf({10, 10})},
         {.path = broken, .name = u"broken.png"_s, .kind = DevelopmentAttachmentKind::image}},
        DevelopmentAccess::workspaceWrite,
        std::nullopt,
        kOrgA,
        *m_clock);
    QVERIFY(turn.imagePreviews);
    QCOMPARE(turn.imagePreviews->keys(), QList<int>{1});
    QCOMPARE(turn.attachmentNames, (QStringList{u"notes.txt"_s, u"shot.png"_s, u"broken.png"_s}));
    QVERIFY(turn.toHistory()["imagePreviews"].contains("1"));

    const DevelopmentTurn plain(u"text"_s,
                                {{.path = file, .name = u"notes.txt"_s}},
                                DevelopmentAccess::workspaceWrite,
                                std::nullopt,
                                kOrgA,
                                *m_clock);
    // Without previews the member has no value at all, and the key is left out of the stored turn.
    QVERIFY(!plain.imagePreviews);
    QVERIFY(!plain.toHistory().contains("imagePreviews"));
}

// Opening a project again has to bring back the chats in memory. Reading the file a second time
// would replace them and lose what hasn't been saved yet.
void TestAiDevelopmentPageState::openingTwiceReadsOnce()
{
    const QString path = makeProject(u"twice"_s);
    const std::unique_ptr<AiDevelopmentPageState> state = makeState();
    const QString file = historyFile(*state, path);
    writeAll(file,
             toJsonBytes({{"version", 1},
                          {"active", 0},
                          {"chats", Json::array({Json::array({turnObject(u"stored"_s)})})}}));
    openProject(*state, path);
    QCOMPARE(state->projectPath(), std::optional<QString>(path));
    QCOMPARE(state->projects().size(), 1);
    QCOMPARE(state->workspace()->turns.first()->task, u"stored"_s);

    const QString other = makeProject(u"other"_s);
    openProject(*state, other);
    // The most recently opened project comes first.
    QCOMPARE(state->recentProjects(), (QStringList{other, path}));
    // Another file now: opening again must not read it.
    writeAll(file,
             toJsonBytes(
                 {{"version", 1}, {"chats", Json::array({Json::array({turnObject(u"new"_s)})})}}));
    openProject(*state, path);
    // Opening it again makes the project current and moves it to the front, but adds no second
    // entry.
    QCOMPARE(state->projects().size(), 2);
    QCOMPARE(state->projectPath(), std::optional<QString>(path));
    QCOMPARE(state->workspace()->turns.first()->task, u"stored"_s);
    QCOMPARE(state->recentProjects(), (QStringList{path, other}));
    // The stored list has to follow the one in memory, since the next page state starts from it.
    QCOMPARE(m_session->preferences->stringList(state->recentKey()), state->recentProjects());
}

// Opens p0 to p20, which is 21 projects, one more than the list holds. The newest is at the front,
// so the first 20 entries are p20 down to p1 and p0 falls off the end, in memory and in the
// preferences.
void TestAiDevelopmentPageState::recentListKeepsTwenty()
{
    const std::unique_ptr<AiDevelopmentPageState> state = makeState();
    QStringList opened;
    for (int index = 0; index < 21; ++index) {
        opened.prepend(makeProject(u"p%1"_s.arg(index)));
        openProject(*state, opened.first());
    }
    QCOMPARE(state->recentProjects().size(), 20);
    QCOMPARE(state->recentProjects(), opened.mid(0, 20));
    QVERIFY(!state->recentProjects().contains(makeProject(u"p0"_s)));
    QCOMPARE(m_session->preferences->stringList(state->recentKey()), opened.mid(0, 20));
}

void TestAiDevelopmentPageState::selectingAChatWrites()
{
    const QString path = makeProject(u"select"_s);
    const std::unique_ptr<AiDevelopmentPageState> state = makeState();
    openProject(*state, path);
    addFinishedChat(*state, path, u"one"_s);
    addFinishedChat(*state, path, u"two"_s);
    const std::shared_ptr<ProjectChats> chats = state->projectChats(path);
    const QString file = historyFile(*state, path);
    // Recording the two chats wrote nothing, so the file found below comes from the selection.
    QVERIFY(!QFileInfo::exists(file));

    // Selecting "one" stores active as 0, its place in the list. The file holds both chats, not
    // just the selected one.
    state->selectChat(chats, chats->chats.first());
    awaitTask(state->saving().result());
    const std::optional<Json> written = parseJson(readAll(file));
    QVERIFY(written);
    QVERIFY((*written)["active"] == Json(0));
    QCOMPARE((*written)["chats"].size(), 2u);
    QVERIFY((*written)["chats"][1][0]["task"] == Json("two"));

    // The draft has no turns: nothing is written for it.
    QFile::remove(file);
    // With the file removed first, a write for the draft would show as a new file. The draft still
    // becomes the current chat.
    state->selectChat(chats, chats->draft());
    awaitTask(state->saving().result());
    QVERIFY(!QFileInfo::exists(file));
    QCOMPARE(state->workspace(), chats->draft());
}

// Of four recent entries two can be restored: one folder is gone although it has a history, and
// another has a folder but no history. The first entry that can be opened becomes the current
// project and the other one is collapsed.
void TestAiDevelopmentPageState::restoreOpensRecentProjects()
{
    const QString first = makeProject(u"first"_s);
    const QString second = makeProject(u"second"_s);
    const QString missing = m_folders->filePath(u"gone"_s);
    const QString noHistory = makeProject(u"plain"_s);
    {
        // Needed only for its key and file names. It is destroyed at the end of the block, so the
        // state under test is the first to start with the filled list.
        const std::unique_ptr<AiDevelopmentPageState> writer = makeState();
        for (const QString &path : {first, second}) {
            writeAll(historyFile(*writer, path),
                     toJsonBytes({{"version", 1},
                                  {"chats", Json::array({Json::array({turnObject(path)})})}}));
        }
        writeAll(historyFile(*writer, missing),
                 toJsonBytes({{"version", 1}, {"chats", Json::array()}}));
        m_session->preferences->setStringList(writer->recentKey(),
                                              {missing, noHistory, second, first});
    }
    const std::unique_ptr<AiDevelopmentPageState> state = makeState();
    // The constructor opens nothing by itself; restoring waits for the clock.
    QVERIFY(state->projects().isEmpty());
    m_clock->advance(0ms);
    QTRY_VERIFY(state->projectPath().has_value());
    QCOMPARE(state->projectPath(), std::optional<QString>(second));
    QCOMPARE(state->projects().size(), 2);
    QCOMPARE(state->collapsedProjects(), QSet<QString>{first});
    // Entries that couldn't be restored keep their place in the list, so a folder that is back
    // later can still be found there.
    QCOMPARE(state->recentProjects(), (QStringList{missing, noHistory, second, first}));
    QCOMPARE(state->workspace()->turns.first()->task, second);
}

// Signs out between scheduling the restore and letting it start. The projects belong to the user
// who has left, so none may appear on the page afterwards.
void TestAiDevelopmentPageState::restoreAfterUserChangeChangesNothing()
{
    const QString path = makeProject(u"late"_s);
    std::unique_ptr<AiDevelopmentPageState> state = makeState();
    writeAll(
        historyFile(*state, path),
        toJsonBytes({{"version", 1}, {"chats", Json::array({Json::array({turnObject(u"x"_s)})})}}));
    m_session->preferences->setStringList(state->recentKey(), {path});
    // The first state was made before the list was filled. A second one replaces it, so that the
    // restore has something to open.
    state = makeState();
    QSignalSpy changes(state.get(), &AiDevelopmentPageState::changed);
    awaitTask(m_session->controller->signOut());
    m_clock->advance(0ms);
    // There is no effect to poll for, so the pending work is allowed to run out before the checks
    // for nothing.
    ManualClock::settle();
    QVERIFY(state->projects().isEmpty());
    QVERIFY(state->recentProjects().isEmpty());
    QVERIFY(!state->projectPath());
    QVERIFY(!state->sameAccount());
}

void TestAiDevelopmentPageState::failedWriteKeepsTheOldFile()
{
    const QString path = makeProject(u"atomic"_s);
    const std::unique_ptr<AiDevelopmentPageState> state = makeState();
    openProject(*state, path);
    addFinishedChat(*state, path, u"kept"_s);
    const std::shared_ptr<ProjectChats> chats = state->projectChats(path);
    // Puts a good file in place first: the failed save below has to leave exactly these bytes.
    awaitTask(state->saveProjectChats(chats).result());
    const QString file = historyFile(*state, path);
    const QByteArray before = readAll(file);
    QVERIFY(before.contains("kept"));
    QVERIFY(!state->notice());

    // A directory where the temporary file goes: the write fails before the rename.
    QVERIFY(QDir().mkpath(file + u".tmp/blocker"_s));
    addFinishedChat(*state, path, u"lost"_s);
    awaitTask(state->saveProjectChats(chats).result());
    // A failed save is reported as a notice and doesn't throw from the awaited result, so the test
    // goes on after it.
    QTRY_COMPARE(state->notice(), std::optional<QString>(u"Could not save project chats."_s));
    QCOMPARE(readAll(file), before);

    // The chain goes on: once the way is free the next write lands.
    QDir(file + u".tmp"_s).removeRecursively();
    // A save writes the project's chats as a whole, so the chat from the failed attempt reaches
    // the file now without being added again.
    awaitTask(state->saveProjectChats(chats).result());
    QVERIFY(readAll(file).contains("lost"));
    QVERIFY(!QFileInfo::exists(file + u".tmp"_s));
}

// Uses the store directly and starts six saves without waiting between them. They have to finish
// in the order of the calls, even across projects, so that an older state can't overwrite a newer
// one.
void TestAiDevelopmentPageState::savesLandInCallOrder()
{
    DevelopmentHistoryStore store(m_data->filePath(u"order"_s), *m_clock);
    QStringList landed;
    QList<SharedTask<DevelopmentHistoryStore::Outcome>> saves;
    for (int index = 0; index < 6; ++index) {
        // Even numbers go to /project/0 and odd ones to /project/1, so the saves alternate between
        // two files.
        const QString project = u"/project/%1"_s.arg(index % 2);
        Json big = Json::array();
        // The first document carries 20000 strings of 50 characters, about 1 MB, and the others
        // one string. If the writes overlapped, the small ones would be likely to land before it.
        for (int line = 0; line < (index == 0 ? 20000 : 1); ++line)
            big.push_back(std::string(50, 'x'));
        saves.append(store.save(project, {{"version", 1}, {"n", index}, {"pad", big}}));
        // The lambda has no captures and takes what it needs as arguments, because the lambda
        // object is gone once the call returns while its coroutine still waits. Both landed and
        // the saves live until the end of the test.
        runDetached([](SharedTask<DevelopmentHistoryStore::Outcome> save,
                       QStringList *into,
                       int index) -> QCoro::Task<> {
            co_await save;
            into->append(QString::number(index));
        }(saves.last(), &landed, index));
    }
    awaitTask(store.saving().result());
    QCOMPARE(landed, (QStringList{u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}));
    // This file received saves 1, 3 and 5, so the last one has to be what is left in it.
    const std::optional<Json> last = parseJson(readAll(store.fileOf(u"/project/1"_s)));
    QVERIFY(last);
    QVERIFY((*last)["n"] == Json(5));
}

// One document has a number where the task text belongs; the other carries a version this code
// doesn't read.
void TestAiDevelopmentPageState::unreadableHistorySurvivesOpenAndSave_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("corrupt") << QByteArray("{\"version\": 1, \"chats\": [[{\"task\": 1}]]}");
    QTest::newRow("newer build") << toJsonBytes(
        {{"version", 2}, {"chats", Json::array({Json::array({turnObject(u"v2"_s)})})}});
}

// A history that can't be read must not block the project or be lost. The project opens with no
// chats and a notice, the next save writes a new file, and the old bytes are kept beside it under
// a name with ".unreadable-" added.
void TestAiDevelopmentPageState::unreadableHistorySurvivesOpenAndSave()
{
    QFETCH(QByteArray, bytes);
    const QString path = makeProject(u"unreadable"_s);
    const std::unique_ptr<AiDevelopmentPageState> state = makeState();
    const QString file = historyFile(*state, path);
    writeAll(file, bytes);

    openProject(*state, path);
    QCOMPARE(state->notice(), std::optional<QString>(u"Could not load project chats."_s));
    QCOMPARE(state->projectPath(), std::optional<QString>(path));
    QVERIFY(state->projectChats(path)->chats.isEmpty());
    addFinishedChat(*state, path, u"after"_s);
    awaitTask(state->saveProjectChats(state->projectChats(path)).result());
    QVERIFY(readAll(file).contains("after"));

    const QStringList aside = QFileInfo(file).dir().entryList(
        {QFileInfo(file).fileName() + u".unreadable-*"_s}, QDir::Files);
    // Exactly one copy is expected, and it has to match the old file byte for byte.
    QCOMPARE(aside.size(), 1);
    QCOMPARE(readAll(QFileInfo(file).dir().filePath(aside.first())), bytes);
}

void TestAiDevelopmentPageState::runSettingsRestoreAndEarlierChoiceWins()
{
    // Made just to learn the key prefixes; the state under test is built after the preferences are
    // filled.
    const std::unique_ptr<AiDevelopmentPageState> probe = makeState();
    Preferences &preferences = *m_session->preferences;
    preferences.setString(probe->modelKey() + kOrgA, u"gpt-org-a"_s);
    preferences.setString(probe->modelKey() + kOrgB, u"claude-org-b"_s);
    preferences.setString(probe->accessKey() + kOrgA, u"fullAccess"_s);
    // Not a known access name: the entry is ignored, and organisation B later gets workspaceWrite.
    preferences.setString(probe->accessKey() + kOrgB, u"everything"_s);
    // A key of another user. It doesn't begin with this user's prefix, so the map below holds two
    // entries and not three.
    preferences.setString(u"ai_development.model.other.u2.org-a"_s, u"foreign"_s);

    const std::unique_ptr<AiDevelopmentPageState> state = makeState();
    QCOMPARE(state->modelByOrg().value(kOrgA), u"gpt-org-a"_s);
    QCOMPARE(state->modelByOrg().value(kOrgB), u"claude-org-b"_s);
    QCOMPARE(state->modelByOrg().size(), 2);
    QVERIFY(state->access() == DevelopmentAccess::fullAccess);
    QVERIFY(!state->accessByOrg().contains(kOrgB));
    QCOMPARE(state->selectedModel(), u"gpt-org-a"_s);

    // A choice made on the page replaces the restored fullAccess and is stored at once. It must
    // still hold after switching to organisation B and back, without the restored value returning.
    state->selectAccess(DevelopmentAccess::readOnly);
    QCOMPARE(preferences.string(state->accessKey() + kOrgA), std::optional<QString>(u"readOnly"_s));
    awaitTask(m_session->controller->switchOrg(kOrgB));
    QVERIFY(state->access() == DevelopmentAccess::workspaceWrite);
    QCOMPARE(state->selectedModel(), u"claude-org-b"_s);
    awaitTask(m_session->controller->switchOrg(kOrgA));
    QVERIFY(state->access() == DevelopmentAccess::readOnly);
}

void TestAiDevelopmentPageState::catalogueLoadsOncePerOrganisation()
{
    const std::unique_ptr<AiDevelopmentPageState> state = makeState();
    QSignalSpy changes(state.get(), &AiDevelopmentPageState::changed);
    // Asks for a load on top of the one the new state plans by itself. The two are merged: one
    // call is made, and not before the clock moves.
    state->scheduleModels();
    QCOMPARE(m_script.calls.size(), 0);
    m_clock->advance(0ms);
    QTRY_COMPARE(m_script.calls.size(), 1);
    QTRY_VERIFY(!state->loadingModels());
    QCOMPARE(m_script.calls.first().orgId, kOrgA);
    QVERIFY(m_script.calls.first().catalogOnly);
    QCOMPARE(m_script.calls.first().orgName, std::optional<QString>(u"Org org-a"_s));
    QCOMPARE(m_script.calls.first().userId, u"u1"_s);
    QCOMPARE(m_script.calls.first().apiBaseUrl, m_session->config.apiBaseUrl);
    QCOMPARE(state->modelsOrg(), std::optional<QString>(kOrgA));
    QCOMPARE(state->models().size(), 2);
    QVERIFY(!state->progress());

    // Neither another language nor a repeated request is a reason to load again for the same
    // organisation.
    state->setStrings(AppStrings::chinese());
    state->scheduleModels();
    m_clock->advance(0ms);
    ManualClock::settle();
    QCOMPARE(m_script.calls.size(), 1);

    // The switch schedules the load for the new organisation by itself. The last advance shows
    // that no further one follows.
    awaitTask(m_session->controller->switchOrg(kOrgB));
    m_clock->advance(0ms);
    QTRY_COMPARE(m_script.calls.size(), 2);
    QCOMPARE(m_script.calls.last().orgId, kOrgB);
    QTRY_COMPARE(state->modelsOrg(), std::optional<QString>(kOrgB));
    m_clock->advance(0ms);
    ManualClock::settle();
    QCOMPARE(m_script.calls.size(), 2);
}

// An organisation change during a page operation must not start a catalogue load beside it. The
// load is put off, and it has to come once the operation has ended.
void TestAiDevelopmentPageState::catalogueLoadWaitsForAPageOperation()
{
    const std::unique_ptr<AiDevelopmentPageState> state = makeState();
    m_clock->advance(0ms);
    QTRY_COMPARE(m_script.calls.size(), 1);
    QTRY_VERIFY(!state->loadingModels());

    ManualClock *clock = m_clock.get();
    const std::shared_ptr<CancelToken> release = CancelToken::create();
    bool ended = false;
    runDetached([](AiDevelopmentPageState *state,
                   ManualClock *clock,
                   std::shared_ptr<CancelToken> release,
                   bool *ended) -> QCoro::Task<> {
        QCoro::Task<> operation =
            state->perform([clock, release]() { return clock->wait(1h, release); });
        co_await std::move(operation);
        *ended = true;
    }(state.get(), clock, release, &ended));
    // The coroutine runs up to its first wait as soon as it is called, so the state is already
    // busy here.
    QVERIFY(state->busy());
    awaitTask(m_session->controller->switchOrg(kOrgB));
    m_clock->advance(0ms);
    ManualClock::settle();
    QCOMPARE(m_script.calls.size(), 1);
    // Organisation B isn't marked as scheduled while the page is busy. If it were, the load after
    // the operation would look as if it had been done.
    QCOMPARE(state->scheduledModelsOrg(), std::optional<QString>(kOrgA));

    release->cancel();
    QTRY_VERIFY(ended);
    QVERIFY(!state->busy());
    m_clock->advance(0ms);
    QTRY_COMPARE(m_script.calls.size(), 2);
    QCOMPARE(m_script.calls.last().orgId, kOrgB);
}

// A choice counts for the open page even when it can't be stored: the value stays and a notice
// tells that saving failed.
void TestAiDevelopmentPageState::modelChoiceKeptWhenTheStoreFails()
{
    // A store under a regular file cannot write.
    const QString blocker = m_folders->filePath(u"blocker"_s);
    writeAll(blocker, "file");
    const std::unique_ptr<Preferences> broken = Preferences::open(blocker + u"/prefs.json"_s);
    const std::unique_ptr<AiDevelopmentPageState> state = makeState(broken.get());
    state->selectModel(u"claude-org-a"_s);
    QCOMPARE(state->selectedModel(), u"claude-org-a"_s);
    QCOMPARE(state->notice(), std::optional<QString>(u"Could not save the selected model."_s));
    // The second notice is expected in Chinese, which shows that the text follows the strings set
    // at that time.
    state->setStrings(AppStrings::chinese());
    state->selectAccess(DevelopmentAccess::fullAccess);
    QVERIFY(state->access() == DevelopmentAccess::fullAccess);
    QCOMPARE(state->notice(), std::optional<QString>(u"无法保存访问权限设置。"_s));

    // The in-memory store takes both without a notice.
    const std::unique_ptr<AiDevelopmentPageState> working = makeState();
    working->selectModel(u"x"_s);
    QVERIFY(!working->notice());
}

// Whether Claude is used depends on the chosen model, or on the catalogue's default when there is
// no choice. Before a catalogue has been loaded the answer is no.
void TestAiDevelopmentPageState::usesClaudeFollowsTheDefault()
{
    const std::unique_ptr<AiDevelopmentPageState> state = makeState();
    QVERIFY(!state->usesClaude());
    m_script.calls.clear();
    m_clock->advance(0ms);
    QTRY_COMPARE(state->modelsOrg(), std::optional<QString>(kOrgA));
    QVERIFY(!state->usesClaude());
    state->selectModel(u"claude-org-a"_s);
    QVERIFY(state->usesClaude());
    state->selectModel(QString());
    QVERIFY(!state->usesClaude());

    // A default that runs with Claude Code.
    m_script = ScriptedPreparation{.clock = m_clock.get()};
    state->setPrepare([](DevelopmentPreparation) -> QCoro::Task<DevelopmentAgent> {
        DevelopmentAgent agent = ScriptedPreparation::agentFor(kOrgA);
        agent.defaultModel = u"claude-org-a"_s;
        co_return agent;
    });
    // Called directly, so it needs neither the clock nor a change of organisation, and it replaces
    // the catalogue loaded before.
    state->loadModels();
    QTRY_COMPARE(state->defaultModel(), std::optional<QString>(u"claude-org-a"_s));
    QVERIFY(state->usesClaude());
    // Another organisation: the catalogue is not its own.
    awaitTask(m_session->controller->switchOrg(kOrgB));
    QVERIFY(!state->usesClaude());
}

// Switches the organisation while a catalogue load is held and a turn's preparation waits behind
// it. Both belong to organisation A and must end with the same message, and the late answer must
// not show up as the catalogue of organisation B.
void TestAiDevelopmentPageState::organisationChangeDuringPreparation()
{
    const std::unique_ptr<AiDevelopmentPageState> state = makeState();
    m_script.hold = true;
    m_clock->advance(0ms);
    QTRY_COMPARE(m_script.calls.size(), 1);
    QVERIFY(state->loadingModels());
    QCOMPARE(state->progress(), std::optional<QString>(u"Preparing"_s));

    // A turn's preparation waits behind the catalogue load.
    QTemporaryDir run;
    const std::shared_ptr<ProjectWorkspace> chat = std::make_shared<ProjectWorkspace>();
    // The request points to this object, so it has to live until the detached coroutine has ended.
    DevelopmentRunCancellation cancellation;
    std::exception_ptr turnFailure;
    bool turnEnded = false;
    // Nobody awaits this coroutine, so its exception is handed out through a pointer and checked
    // later. The flag is set on both paths, which lets the test wait for the end whichever way it
    // comes.
    runDetached([](AiDevelopmentPageState *state,
                   AiDevelopmentPageState::AgentRequest request,
                   std::exception_ptr *failure,
                   bool *ended) -> QCoro::Task<> {
        try {
            QCoro::Task<DevelopmentAgent> preparing = state->prepareAgent(std::move(request));
            co_await std::move(preparing);
        } catch (...) {
            *failure = std::current_exception();
        }
        *ended = true;
    }(state.get(),
                                {.workDirectory = run.path(),
                                 .orgId = kOrgA,
                                 .cancellation = &cancellation,
                                 .chat = chat},
                                &turnFailure,
                                &turnEnded));
    // Still the one held call: the turn's preparation hasn't reached the script, and its chat
    // shows no progress yet.
    QCOMPARE(m_script.calls.size(), 1);
    QVERIFY(!chat->notice);

    awaitTask(m_session->controller->switchOrg(kOrgB));
    // Cleared before the release, so the load for organisation B that follows isn't held as well.
    m_script.hold = false;
    m_script.releaseHeld();
    QTRY_VERIFY(turnEnded);
    QTRY_VERIFY(!state->loadingModels());
    // Neither the held load nor the waiting turn reached the catalogue.
    QCOMPARE(m_script.calls.size(), 1);
    QVERIFY(turnFailure);
    // Only this exception type is caught; another one would leave the test function and fail it.
    try {
        std::rethrow_exception(turnFailure);
    } catch (const DevelopmentException &error) {
        QCOMPARE(error.english(), u"Your account or workspace changed. Try again."_s);
    }
    QCOMPARE(state->error(),
             std::optional<QString>(u"Your account or workspace changed. Try again."_s));
    QVERIFY(state->modelsOrg() != std::optional<QString>(kOrgA));
    QVERIFY(!chat->notice);
    QVERIFY(!state->progress());

    // The new organisation's load lands and is not written over.
    m_clock->advance(0ms);
    // The catalogue that finally lands has to be organisation B's own, which the id gpt-org-b
    // proves.
    QTRY_COMPARE(state->modelsOrg(), std::optional<QString>(kOrgB));
    QCOMPARE(state->models().first().first, u"gpt-org-b"_s);
}

void TestAiDevelopmentPageState::catalogueFolderRemoved_data()
{
    QTest::addColumn<bool>("fail");
    QTest::newRow("success") << false;
    QTest::newRow("failure") << true;
}

// The folder made for a catalogue load must exist while the preparation runs and be gone
// afterwards, whether it succeeds or throws. Otherwise failed loads would leave folders behind.
void TestAiDevelopmentPageState::catalogueFolderRemoved()
{
    QFETCH(bool, fail);
    m_script.fail = fail;
    const std::unique_ptr<AiDevelopmentPageState> state = makeState();
    m_clock->advance(0ms);
    QTRY_COMPARE(m_script.calls.size(), 1);
    QTRY_VERIFY(!state->loadingModels());
    const QString folder = m_script.calls.first().workDirectory;
    QVERIFY(QFileInfo(folder).fileName().startsWith(u"kestrin-models-"_s));
    QVERIFY(m_script.directoryExisted.first());
    QVERIFY(!QFileInfo::exists(folder));
    // An error is shown in the failing row only, so a successful load has to leave none.
    QCOMPARE(state->error().has_value(), fail);
    if (fail)
        QCOMPARE(*state->error(),
                 u"This workspace has no AI Development models on its KESTRIN plan."_s);
}

QTEST_MAIN(TestAiDevelopmentPageState)
#include "tst_ai_development_page_state.moc"
