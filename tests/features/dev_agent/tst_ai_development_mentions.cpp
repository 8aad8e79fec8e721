/*
 * Drives AiDevelopmentPageState through the two suggestion menus of the chat draft: the "@"
 * mention, which attaches files, and the "/" menu of Claude skills. A test builds a state with
 * makeState(), opens a project folder made for it, replaces the draft with editDraft() and reads
 * the open menu back from the state. Mentions walk real files in small steps on the event loop, so
 * tests wait for the index or stop it halfway. Skills come from a scripted loader that holds each
 * load until finish() is called, which makes the loading phase testable. The fixture objects are
 * rebuilt for each test, or for each row of a data table, and the state made from them must be
 * gone before cleanup() runs.
 */
#include "core/cancel_token.h"
#include "core/preferences.h"
#include "development_page_fixture.h"
#include "features/dev_agent/engine/development_exception.h"
#include "features/dev_agent/page/ai_development_page_state.h"
#include "features/dev_agent/page/attachment_mention.h"
#include "features/dev_agent/page/claude_skill_menu.h"
#include "features/dev_agent/page/mention_path_index.h"
#include "features/dev_agent/page/project_workspace.h"
#include "platform/desktop/app_toast.h"
#include "platform/desktop/app_toast_view.h"
#include "support/await_task.h"
#include "support/manual_clock.h"
#include "support/session_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

using SuggestionKey = AiDevelopmentPageState::SuggestionKey;
using KeyPhase = AiDevelopmentPageState::KeyPhase;
using SuggestionAction = AiDevelopmentPageState::SuggestionAction;

// The data tables below carry these enums as columns, and Qt Test keeps columns as QVariant, which
// needs the types known to the meta-type system.
Q_DECLARE_METATYPE(SuggestionKey)
Q_DECLARE_METATYPE(KeyPhase)
Q_DECLARE_METATYPE(SuggestionAction)

namespace {

using namespace DevelopmentPageFixture;

// The catalogue lists both models but names just this one as a Claude model, which is what
// usesClaude() is tested with.
const QString kClaude = u"claude-model"_s;
const QString kCodex = u"gpt-model"_s;

// Answers at once, without suspending. The default is the Codex model, so a test has to call
// useClaude() before "/" can open the skill menu.
QCoro::Task<DevelopmentAgent> catalogue(DevelopmentPreparation preparation)
{
    Q_UNUSED(preparation);
    DevelopmentAgent agent;
    agent.models = {{kCodex, u"GPT"_s}, {kClaude, u"Claude"_s}};
    agent.claudeModels = {kClaude};
    agent.defaultModel = kCodex;
    co_return agent;
}

// The order and the letters count. "/" and "/re" match all three, "/k" the two of kit, "/rev" the
// first alone. The capital in the last name checks that case is ignored.
const QList<DevelopmentPluginSkill> kSkills = {
    {u"kit:review"_s, u"Reviews the change"_s},
    {u"kit:release-notes"_s, QString()},
    {u"tools:Refactor"_s, u"Tidies code"_s},
};

// Skills that arrive when the test releases them, or a failure.
struct ScriptedSkills
{
    // Must be set before the first load, which waits on it; init() does so.
    ManualClock *clock = nullptr;
    QStringList calls;
    QList<QUrl> apiBaseUrls;
    QStringList userIds;
    // Read when a load starts, not when it ends, so it must be set before the edit that opens the
    // menu.
    bool fail = false;
    // The token that loads now waiting hold. Cancelling it is the signal to go on, not an error.
    std::shared_ptr<CancelToken> release = CancelToken::create();

    // Records the call before its first suspension, so a test can check calls right after an edit.
    // The arguments are taken by value because the coroutine outlives the expression that calls
    // it.
    static QCoro::Task<QList<DevelopmentPluginSkill>>
    load(ScriptedSkills *script, QUrl apiBaseUrl, QString orgId, QString userId)
    {
        script->calls.append(orgId);
        script->apiBaseUrls.append(apiBaseUrl);
        script->userIds.append(userId);
        // Copied before the wait: a test may change the flag for the next load while this one is
        // still held.
        const bool fail = script->fail;
        // The hour is on the manual clock, which these tests advance by zero at most, so it is the
        // token that ends the wait.
        QCoro::Task<> held = script->clock->wait(1h, script->release);
        co_await std::move(held);
        if (fail)
            throw DevelopmentException(&DevAgentTexts::pluginListFailed);
        co_return kSkills;
    }

    // Lets the waiting loads end, with the list or with the failure. Tests read the menu straight
    // after this call, so it settles before it returns.
    void finish()
    {
        release->cancel();
        // A cancelled token stays cancelled, so a load started later needs a new one to be held in
        // its turn.
        release = CancelToken::create();
        ManualClock::settle();
    }
};

// An entry ending in "/" becomes an empty folder, any other an empty file with its parent folders:
// "src/main.cpp" makes "src" and then the file. With no content in the files, what the tests see
// of them comes from their names.
void makeTree(const QString &root, const QStringList &entries)
{
    for (const QString &entry : entries) {
        const QString path = root + u'/' + entry;
        if (entry.endsWith(u'/')) {
            QDir().mkpath(path);
            continue;
        }
        // Opening a QFile for writing does not create missing folders, so the parent comes first.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // qFail() records the failure but does not leave the function, unlike the QFAIL macro.
        if (!file.open(QIODevice::WriteOnly))
            QTest::qFail("could not write a fixture file", __FILE__, __LINE__);
    }
}

// Serves both the ranked matches and the whole index. The order is kept, so comparing the result
// also checks the ranking; a test for which the order does not matter sorts it first.
template <typename Entries> QStringList relativePaths(const Entries &entries)
{
    QStringList result;
    for (const MentionEntry &entry : entries)
        result.append(entry.relativePath);
    return result;
}

// A negative caret means the end of the text: "see @" with -1 puts it at 5.
DraftValue valueWithCaret(const QString &text, int caret)
{
    return DraftValue::at(text, caret < 0 ? text.size() : caret);
}

} // namespace

class TestAiDevelopmentMentions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls initTestCase() once, and init() and cleanup() around each test function. A
    // slot named like a test with _data fills its rows, and each row gets its own init() and
    // cleanup().
    void initTestCase();
    void init();
    void cleanup();

    void mentionOpens_data();
    void mentionOpens();
    void lineSeparatorOfShiftEnterCloses();
    void mentionKeptWhileItsAtStays();
    void caretMoveHidesTheMention();
    void ranking_data();
    void ranking();
    void twentyMatchesShowSix();
    void matchesInEveryBlockOfALargeIndex_data();
    void matchesInEveryBlockOfALargeIndex();
    void gitFoldersAndLinksNeverOffered();
    void onlyGitGivesNoMatches();
    void keyDecisions_data();
    void keyDecisions();
    void highlightWraps();
    void takingAMatchLeavesTheCaretAtTheAt_data();
    void takingAMatchLeavesTheCaretAtTheAt();
    void takingAMatchBeyondTheLimitKeepsTheText();
    void kindRowRemovesTheMentionAfterThePick_data();
    void kindRowRemovesTheMentionAfterThePick();
    void skillMenuOpens_data();
    void skillMenuOpens();
    void skillTrailingSpace_data();
    void skillTrailingSpace();
    void skillKeys();
    void skillLoadFailureLoadsAgain();
    void skillMenusShareOneLoad();
    void skillCacheDroppedWhenPluginsClose();
    void skillMenuClosedWhenAModelIsChosen();
    void mentionClosedWhenSent();
    void folderLostDuringTheWalk_data();
    void folderLostDuringTheWalk();
    void replacedMentionStoresNothing();
    void closedMentionStopsItsWalk();

private:
    std::unique_ptr<AiDevelopmentPageState> makeState();
    // Creates the project folder with these entries, opens it and returns the workspace the state
    // then shows.
    std::shared_ptr<ProjectWorkspace> openProject(AiDevelopmentPageState &state,
                                                  const QStringList &entries = {});
    void useClaude(AiDevelopmentPageState &state);
    // Types text with the caret at caret (-1: the end) and returns the open mention.
    std::shared_ptr<AttachmentMention>
    type(AiDevelopmentPageState &state, const QString &text, int caret = -1);
    // Types text and waits until its mention's index is stored.
    std::shared_ptr<AttachmentMention> typeIndexed(AiDevelopmentPageState &state,
                                                   const QString &text);
    // One level below the temporary folder, so a test can link from the project to a real folder
    // outside it.
    QString projectRoot() const { return m_folders->filePath(u"project"_s); }

    // Lives as long as the test object, since XDG_DATA_HOME points at it for the whole run.
    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<QTemporaryDir> m_folders;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<SessionFixture> m_session;
    std::unique_ptr<PageWindow> m_window;
    // A plain member whose address stays the same for all tests; the loader set in makeState()
    // keeps a pointer to it.
    ScriptedSkills m_skills;
};

// On Linux, Qt takes the folder for application data from XDG_DATA_HOME. Setting it before any
// state exists keeps the user's own data out of the tests.
void TestAiDevelopmentMentions::initTestCase()
{
    m_data = std::make_unique<QTemporaryDir>();
    qputenv("XDG_DATA_HOME", m_data->path().toUtf8());
}

void TestAiDevelopmentMentions::init()
{
    m_folders = std::make_unique<QTemporaryDir>();
    m_clock = std::make_unique<ManualClock>();
    m_session = signedInSession();
    m_window = std::make_unique<PageWindow>();
    // Replaces the whole script, so calls and the failure flag of the test before do not leak in.
    // It also clears the clock pointer, hence the next line.
    m_skills = ScriptedSkills();
    m_skills.clock = m_clock.get();
}

// Takes things down in the reverse order of init(), as later objects may use earlier ones.
void TestAiDevelopmentMentions::cleanup()
{
    // The toast is reached through static functions and so would outlive the test;
    // takingAMatchBeyondTheLimitKeepsTheText() reads whichever one is current.
    AppToast::hide();
    m_window.reset();
    m_session.reset();
    m_clock.reset();
    m_folders.reset();
}

// Returns a state whose models are loaded, with the Codex model as default and no project opened
// by the test yet. It refers to the fixture's session and clock, so the caller must let go of it
// before cleanup(); a local variable does.
std::unique_ptr<AiDevelopmentPageState> TestAiDevelopmentMentions::makeState()
{
    auto state = std::make_unique<AiDevelopmentPageState>(
        *m_session->controller, *m_session->preferences, *m_clock);
    state->setPrepare(catalogue);
    state->setViewContext(m_window->page);
    ScriptedSkills *skills = &m_skills;
    // The lambda is no coroutine itself: it hands on the task of load(), to which the pointer is
    // passed as an argument, so nothing reads the capture after a suspension.
    state->setLoadSkills([skills](QUrl apiBaseUrl, QString orgId, QString userId) {
        return ScriptedSkills::load(
            skills, std::move(apiBaseUrl), std::move(orgId), std::move(userId));
    });
    // Manual time stands still until a test moves it. A step of zero runs what is already due, and
    // then the real event loop gets time to finish the load.
    m_clock->advance(0ms);
    if (!QTest::qWaitFor([&state] { return !state->loadingModels(); }))
        QTest::qFail("the catalogue did not load", __FILE__, __LINE__);
    return state;
}

// The tree is complete before the project opens. With no entries the folder is still created,
// which is enough for tests that need just the draft.
std::shared_ptr<ProjectWorkspace>
TestAiDevelopmentMentions::openProject(AiDevelopmentPageState &state, const QStringList &entries)
{
    const QString path = projectRoot();
    QDir().mkpath(path);
    makeTree(path, entries);
    // Goes through perform() and waits for the task, because the workspace is read right after it.
    awaitTask(state.perform([&state, path]() { return state.openProject(path); }));
    return state.workspace();
}

// Checks the result too: without a Claude model in use, a "/" test would fail later for a reason
// hard to see.
void TestAiDevelopmentMentions::useClaude(AiDevelopmentPageState &state)
{
    state.selectModel(kClaude);
    if (!state.usesClaude())
        QTest::qFail("the Claude model is not in use", __FILE__, __LINE__);
}

// Replaces the whole draft of the current workspace rather than adding keys to it. The result is
// null when the text and caret open no mention.
std::shared_ptr<AttachmentMention>
TestAiDevelopmentMentions::type(AiDevelopmentPageState &state, const QString &text, int caret)
{
    state.editDraft(state.workspace(), valueWithCaret(text, caret));
    return state.mention();
}

// Needs some query after the "@": a bare "@" lists the kinds and indexes nothing, so the wait
// would run out.
std::shared_ptr<AttachmentMention>
TestAiDevelopmentMentions::typeIndexed(AiDevelopmentPageState &state, const QString &text)
{
    std::shared_ptr<AttachmentMention> mention = type(state, text);
    // An index that was built but is empty counts as stored; has_value() tells it from one still
    // being built.
    if (!mention || !QTest::qWaitFor([&mention] { return mention->paths.has_value(); }))
        QTest::qFail("the mention's index was not stored", __FILE__, __LINE__);
    return mention;
}

// A caret of -1 is the end of the text and a selectionStart of -1 means no selection. The expected
// start is the position of the "@", and the query is what follows it up to the caret, trimmed and
// in lower case.
void TestAiDevelopmentMentions::mentionOpens_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<bool>("composing");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("query");

    // start -1: no menu.
    QTest::newRow("at the start") << u"@"_s << -1 << -1 << false << 0 << QString();
    // "see " takes positions 0 to 3, so the "@" is at 4.
    QTest::newRow("after a space") << u"see @"_s << -1 << -1 << false << 4 << QString();
    QTest::newRow("after a tab") << u"see\t@ma"_s << -1 << -1 << false << 4 << u"ma"_s;
    QTest::newRow("after a no-break space")
        << u"see\u00a0@ma"_s << -1 << -1 << false << 4 << u"ma"_s;
    // An "@" opens a mention at the start or after white space; here it follows a letter.
    QTest::newRow("after a letter") << u"mail@"_s << -1 << -1 << false << -1 << QString();
    QTest::newRow("e-mail address") << u"me@host.com"_s << -1 << -1 << false << -1 << QString();
    // The second "@" follows a letter and cannot open a mention, and it also ends the first one.
    QTest::newRow("@ right after the query") << u"@ab@"_s << -1 << -1 << false << -1 << QString();
    QTest::newRow("@ after a space starts anew") << u"@ab @c"_s << -1 << -1 << false << 4 << u"c"_s;
    QTest::newRow("line break in the query") << u"@ab\nc"_s << -1 << -1 << false << -1 << QString();
    QTest::newRow("carriage return in the query")
        << u"@ab\rc"_s << -1 << -1 << false << -1 << QString();
    // Caret 2 lies between "a" and "b". A mention needs the end of the text or white space after
    // the caret.
    QTest::newRow("caret inside a word") << u"@abc"_s << 2 << -1 << false << -1 << QString();
    // Caret 3 has the space after it, so the query is "ab" and "cd" is left out.
    QTest::newRow("caret before white space") << u"@ab cd"_s << 3 << -1 << false << 0 << u"ab"_s;
    QTest::newRow("caret at the start") << u"@ab"_s << 0 << -1 << false << -1 << QString();
    // Selects "abc", from 1 to 4. Without the selection this same text would open a mention.
    QTest::newRow("a selection") << u"@abc"_s << 4 << 1 << false << -1 << QString();
    // The test marks everything after the "@" as text an input method is still composing.
    QTest::newRow("composing") << u"@abc"_s << -1 << -1 << true << -1 << QString();
    // The spaces go from both ends and the case is dropped: "  MaIn  " becomes "main". The "@" is
    // at 2.
    QTest::newRow("case and surrounding spaces ignored")
        << u"x @  MaIn  "_s << -1 << -1 << false << 2 << u"main"_s;
    // Spaces inside a query stay, so names that contain spaces can be found.
    QTest::newRow("space inside the query")
        << u"@read me"_s << -1 << -1 << false << 0 << u"read me"_s;
}

void TestAiDevelopmentMentions::mentionOpens()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(int, selectionStart);
    QFETCH(bool, composing);
    QFETCH(int, start);
    QFETCH(QString, query);

    auto state = makeState();
    auto chat = openProject(*state);
    DraftValue value = valueWithCaret(text, caret);
    // Moves just the start of the selection; its end stays at the caret that valueWithCaret() set.
    if (selectionStart >= 0)
        value.selectionStart = selectionStart;
    if (composing) {
        value.composingStart = 1;
        value.composingEnd = text.size();
    }
    // A menu open before the edit closes when the edit matches nothing.
    state->editDraft(chat, DraftValue::atEnd(u"@"_s));
    QVERIFY(state->mention());
    state->editDraft(chat, value);

    const std::shared_ptr<AttachmentMention> mention = state->mention();
    if (start < 0) {
        QVERIFY(!mention);
        return;
    }
    QVERIFY(mention);
    QVERIFY(mention->chat == chat);
    QCOMPARE(mention->start, start);
    QCOMPARE(mention->query, query);
    // The mention remembers the exact draft value it belongs to, caret included.
    QVERIFY(mention->value == value);
    QVERIFY(!state->claudeSkillMenu());
    // An empty query shows the three kinds at once. With a query there are no rows yet, as the
    // event loop has had no turn in which to walk the folder.
    QCOMPARE(mention->rowCount(), query.isEmpty() ? 3 : 0);
    QCOMPARE(mention->indexing, !query.isEmpty());
}

// Uses a real QTextDocument, so that the conversion of the separator is tested together with the
// rule that a line break ends the query.
void TestAiDevelopmentMentions::lineSeparatorOfShiftEnterCloses()
{
    auto state = makeState();
    auto chat = openProject(*state);
    // Shift+Enter puts U+2028 in the document; the field's plain text gives a line break.
    QTextDocument document;
    document.setPlainText(u"@ab"_s);
    QVERIFY(type(*state, document.toPlainText()));
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(u"\u2028c"_s);
    // Checks the premise first: if toPlainText() gave something else, the last check would prove
    // nothing about line breaks.
    QCOMPARE(document.toPlainText(), u"@ab\nc"_s);
    QVERIFY(!type(*state, document.toPlainText()));
}

// A mention is identified by the position of its "@". While that stays, the same object takes each
// new query; when it changes, a new object replaces it.
void TestAiDevelopmentMentions::mentionKeptWhileItsAtStays()
{
    auto state = makeState();
    openProject(*state, {u"a.txt"_s});
    const auto first = type(*state, u"see @"_s);
    QVERIFY(first);
    QCOMPARE(type(*state, u"see @a"_s), first);
    QCOMPARE(type(*state, u"see @ab"_s), first);
    QCOMPARE(first->query, u"ab"_s);
    // Another "@" is another mention.
    const auto second = type(*state, u"see @ab @"_s);
    QVERIFY(second && second != first);
    // In "see @ab @" the first "@" is at 4 and the second at 8.
    QCOMPARE(second->start, 8);
    // The earlier "@" again: a new object, walking again.
    const auto third = type(*state, u"see @ab"_s);
    // The test still holds the first object, so a new one cannot have got its address and the
    // comparison is sound.
    QVERIFY(third && third != first);
    QVERIFY(third->indexing);
}

// Moving the caret out of the query hides the mention without closing it, so it can show again
// when the caret returns.
void TestAiDevelopmentMentions::caretMoveHidesTheMention()
{
    auto state = makeState();
    auto chat = openProject(*state);
    const auto mention = type(*state, u"see @"_s);
    QVERIFY(state->showsMention(chat));
    int rebuilds = 0;
    connect(state.get(), &AiDevelopmentPageState::changed, this, [&rebuilds]() { ++rebuilds; });
    // Caret 2 is before the "@" at 4.
    state->moveDraftCaret(chat, DraftValue::at(u"see @"_s, 2));
    QCOMPARE(state->mention(), mention);
    QVERIFY(!state->showsMention(chat));
    QVERIFY(rebuilds > 0);
    // A hidden menu must not hold the keys: unhandled, Enter goes on to its usual use.
    QCOMPARE(state->suggestionKeyDecision(chat, SuggestionKey::enter, KeyPhase::press).handled,
             false);
}

// Matches come in the order: whole path equal to the query, name equal, beginning with it,
// containing it. In the first row "main" leads, "lib/main" and "src/main" follow by name, then
// "main.cpp" and "mainframe", and last "src/domain.h", which has "main" inside "domain".
void TestAiDevelopmentMentions::ranking_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("path, name, prefix, contains") << QStringList{u"src/domain.h"_s,
                                                                 u"main.cpp"_s,
                                                                 u"src/main"_s,
                                                                 u"main"_s,
                                                                 u"lib/main"_s,
                                                                 u"mainframe/"_s,
                                                                 u"other.txt"_s}
                                                  << u"@main"_s
                                                  << QStringList{u"main"_s,
                                                                 u"lib/main"_s,
                                                                 u"src/main"_s,
                                                                 u"main.cpp"_s,
                                                                 u"mainframe"_s,
                                                                 u"src/domain.h"_s};
    // "docs/readme" equals the query as a whole path. The plain "readme" does not contain the
    // query and drops out.
    QTest::newRow("a path with folders equals the query")
        << QStringList{u"docs/readme"_s, u"readme"_s, u"docs/readme.md"_s} << u"@docs/readme"_s
        << QStringList{u"docs/readme"_s, u"docs/readme.md"_s};
    // The query becomes ".txt", which all three contain. Equal ranks are sorted by code unit,
    // where "A" (65) and "C" (67) come before "b" (98).
    QTest::newRow("case ignored in matching, ties by code unit")
        << QStringList{u"b.txt"_s, u"A.TXT"_s, u"C.txt"_s} << u"@ .Txt "_s
        << QStringList{u"A.TXT"_s, u"C.txt"_s, u"b.txt"_s};
    // "src/app/x.cpp" counts as beginning with the query through its path. Were it merely
    // containing "src", it would come after "tests/src.cpp", whose name begins with it.
    QTest::newRow("prefix of the path below a folder")
        << QStringList{u"src/app/x.cpp"_s, u"tests/src.cpp"_s} << u"@src"_s
        << QStringList{u"src"_s, u"src/app"_s, u"src/app/x.cpp"_s, u"tests/src.cpp"_s};
    // Case is folded beyond ASCII as well, but accents are not dropped, so "unicode.txt" does not
    // match.
    QTest::newRow("letters beyond ASCII")
        << QStringList{u"docs/\u00dcn\u00efcode.TXT"_s, u"unicode.txt"_s} << u"@\u00dcN\u00cf"_s
        << QStringList{u"docs/\u00dcn\u00efcode.TXT"_s};
    QTest::newRow("nothing matches") << QStringList{u"a.txt"_s} << u"@zzz"_s << QStringList{};
    // Listed in either order, one of the pairs runs on from one path into the next.
    QTest::newRow("across the end of a path, one way")
        << QStringList{u"ab"_s, u"ba"_s} << u"@bb"_s << QStringList{};
    // With the paths run together, "ba" and "ab" give "baab", which has "aa"; in the other order
    // "abba" has the "bb" of the row above. No match may cross from one path into the next.
    QTest::newRow("across the end of a path, the other way")
        << QStringList{u"ab"_s, u"ba"_s} << u"@aa"_s << QStringList{};
    // "ab/ab" contains the query twice and must still give a single row. Its name equals the
    // query, so it ranks above "ab/xab".
    QTest::newRow("twice in one path, listed once")
        << QStringList{u"ab/ab"_s, u"ab/xab"_s} << u"@ab"_s
        << QStringList{u"ab"_s, u"ab/ab"_s, u"ab/xab"_s};
    // The query ends exactly where the path ends, the last place where it can fit.
    QTest::newRow("at the very end of a path")
        << QStringList{u"one.md"_s, u"two.txt"_s} << u"@.txt"_s << QStringList{u"two.txt"_s};
}

void TestAiDevelopmentMentions::ranking()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);

    auto state = makeState();
    openProject(*state, entries);
    const auto mention = typeIndexed(*state, typed);
    QCOMPARE(relativePaths(mention->matches), expected);
    // The best match starts highlighted, so Enter takes it without any arrow key.
    QCOMPARE(mention->highlighted, 0);
}

// The list shows six rows at most, though the index behind it keeps every entry.
void TestAiDevelopmentMentions::twentyMatchesShowSix()
{
    QStringList entries;
    for (int i = 0; i < 20; ++i)
        entries.append(u"notes/note-%1.md"_s.arg(i, 2, 10, QChar(u'0')));
    auto state = makeState();
    auto chat = openProject(*state, entries);
    const auto mention = typeIndexed(*state, u"@note-"_s);
    // Twenty files and the folder "notes" itself.
    QCOMPARE(mention->paths->size(), std::size_t(21));
    QCOMPARE(relativePaths(mention->matches),
             (QStringList{u"notes/note-00.md"_s,
                          u"notes/note-01.md"_s,
                          u"notes/note-02.md"_s,
                          u"notes/note-03.md"_s,
                          u"notes/note-04.md"_s,
                          u"notes/note-05.md"_s}));
    QCOMPARE(mention->rowCount(), 6);
    // A later keystroke ranks the same index again, walking nothing.
    const auto more = type(*state, u"@note-1"_s);
    QCOMPARE(more, mention);
    // "note-1" fits note-10 to note-19, ten files cut to six. The result is there without waiting,
    // which shows that the stored index was used.
    QCOMPARE(mention->matches.size(), 6);
    QCOMPARE(mention->matches.first().relativePath, u"notes/note-10.md"_s);
    Q_UNUSED(chat);
}

// The numbers are those of the files expected, in the order listed.
void TestAiDevelopmentMentions::matchesInEveryBlockOfALargeIndex_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("expected");

    // The four-digit numbers make this match 1400 to 1499, of which the first six show;
    // "entry-0014" does not contain "entry-14".
    QTest::newRow("prefix") << u"@entry-14"_s << QList<int>{1400, 1401, 1402, 1403, 1404, 1405};
    // Every tenth file matches, so hits are spread over the whole index; the first six in path
    // order must win whatever block they are in.
    QTest::newRow("contained") << u"@9-padding"_s << QList<int>{9, 19, 29, 39, 49, 59};
    // The query equals a whole file name, that of the last file by number.
    QTest::newRow("one name") << u"@entry-1499-padding-padding-padding.txt"_s << QList<int>{1499};
}

// Ranking must give the same answer when the paths fill several blocks: a path here has 83
// characters, so 1500 of them make about 124,500.
void TestAiDevelopmentMentions::matchesInEveryBlockOfALargeIndex()
{
    QFETCH(QString, typed);
    QFETCH(QList<int>, expected);

    // Far more text than one packed block holds, listed in whatever order the folder gives.
    const QString folder = u"a-folder-with-a-long-name-to-fill-the-blocks/"_s;
    // Padding to four digits makes the order of the texts the same as the order of the numbers, so
    // the expected lists can be written as numbers.
    const auto pathOf = [&folder](int i) {
        return folder + u"entry-%1-padding-padding-padding.txt"_s.arg(i, 4, 10, QChar(u'0'));
    };
    QStringList entries;
    for (int i = 0; i < 1500; ++i)
        entries.append(pathOf(i));
    auto state = makeState();
    openProject(*state, entries);
    const auto mention = typeIndexed(*state, typed);
    QStringList paths;
    for (const int i : expected)
        paths.append(pathOf(i));
    QCOMPARE(relativePaths(mention->matches), paths);
}

// Folders named ".git" are left out in any case of letters and at any depth, and so are links,
// whether to a file, a folder or a place outside the project.
void TestAiDevelopmentMentions::gitFoldersAndLinksNeverOffered()
{
    auto state = makeState();
    openProject(*state,
                {u".git/config"_s,
                 u".GIT/HEAD"_s,
                 u"sub/.Git/config"_s,
                 u"sub/code.txt"_s,
                 u"photo.PNG"_s,
                 u"real.txt"_s,
                 u".gitignore"_s});
    const QString root = projectRoot();
    QVERIFY(QFile::link(root + u"/real.txt"_s, root + u"/link.txt"_s));
    QVERIFY(QFile::link(root + u"/sub"_s, root + u"/linked-folder"_s));
    // This link leads to the folder that holds the project. Following it would come back to the
    // project again and again.
    QVERIFY(QFile::link(m_folders->path(), root + u"/outside"_s));

    const auto mention = typeIndexed(*state, u"@t"_s);
    // Folders are listed in whatever order the file system gives, so the index is sorted before it
    // is compared.
    QStringList indexed = relativePaths(*mention->paths);
    indexed.sort();
    // ".gitignore" stays: just the exact name ".git" is skipped, not names that begin with it.
    QCOMPARE(
        indexed,
        (QStringList{u".gitignore"_s, u"photo.PNG"_s, u"real.txt"_s, u"sub"_s, u"sub/code.txt"_s}));
    for (const MentionEntry &entry : std::as_const(*mention->paths)) {
        QCOMPARE(entry.attachment.path, root + u'/' + entry.relativePath);
        QCOMPARE(entry.attachment.name, entry.relativePath.section(u'/', -1));
        // The attachment refers to the file by its path and carries no content.
        QVERIFY(!entry.attachment.bytes);
        // "photo.PNG" is an empty file, so its kind comes from the ending, with case ignored.
        const DevelopmentAttachmentKind kind =
            entry.relativePath == u"sub"_s         ? DevelopmentAttachmentKind::folder
            : entry.relativePath == u"photo.PNG"_s ? DevelopmentAttachmentKind::image
                                                   : DevelopmentAttachmentKind::file;
        QVERIFY2(entry.attachment.kind == kind, qPrintable(entry.relativePath));
    }
}

void TestAiDevelopmentMentions::onlyGitGivesNoMatches()
{
    auto state = makeState();
    auto chat = openProject(*state, {u".git/config"_s, u".git/objects/ab/cdef"_s});
    // "config" would match a file inside ".git" if that folder were walked.
    const auto mention = typeIndexed(*state, u"@config"_s);
    QVERIFY(mention->paths->empty());
    QVERIFY(mention->matches.isEmpty());
    // Built and empty: Enter sends.
    QVERIFY(!state->handleSuggestionKey(chat, SuggestionKey::enter, KeyPhase::press));
}

// handled says whether the menu keeps the key from the draft field, and action what it does with
// it. The two differ: a key may be kept without doing anything.
void TestAiDevelopmentMentions::keyDecisions_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<SuggestionKey>("key");
    QTest::addColumn<KeyPhase>("phase");
    QTest::addColumn<bool>("handled");
    QTest::addColumn<SuggestionAction>("action");

    const auto row = [](const char *name,
                        const QString &setup,
                        SuggestionKey key,
                        KeyPhase phase,
                        bool handled,
                        SuggestionAction action) {
        QTest::newRow(name) << setup << key << phase << handled << action;
    };
    using K = SuggestionKey;
    using P = KeyPhase;
    using A = SuggestionAction;
    row("no menu: Enter", u"none"_s, K::enter, P::press, false, A::none);
    row("no menu: Escape", u"none"_s, K::escape, P::press, false, A::none);
    row("kinds: Escape press", u"kinds"_s, K::escape, P::press, true, A::close);
    // The release of a key the menu uses is kept as well, so the field does not see half of a key
    // stroke.
    row("kinds: Escape release", u"kinds"_s, K::escape, P::release, true, A::none);
    row("kinds: Down press", u"kinds"_s, K::down, P::press, true, A::highlightNext);
    row("kinds: Down repeat", u"kinds"_s, K::down, P::repeat, true, A::highlightNext);
    row("kinds: Up repeat", u"kinds"_s, K::up, P::repeat, true, A::highlightPrevious);
    row("kinds: Up release", u"kinds"_s, K::up, P::release, true, A::none);
    row("kinds: Enter press", u"kinds"_s, K::enter, P::press, true, A::take);
    // Holding Enter down must not take a row again, while the repeats of the arrow keys do move
    // the highlight.
    row("kinds: Enter repeat", u"kinds"_s, K::enter, P::repeat, true, A::none);
    row("kinds: Tab", u"kinds"_s, K::tab, P::press, false, A::none);
    // Enter is held back while the index is being built, so a draft with an unfinished mention is
    // not sent by accident.
    row("indexing: Enter", u"indexing"_s, K::enter, P::press, true, A::none);
    row("indexing: Down", u"indexing"_s, K::down, P::press, false, A::none);
    row("indexing: Escape", u"indexing"_s, K::escape, P::press, true, A::close);
    row("matches: Enter", u"matches"_s, K::enter, P::press, true, A::take);
    // Tab belongs to the skill menu alone; compare "skills: Tab" below.
    row("matches: Tab", u"matches"_s, K::tab, P::press, false, A::none);
    row("matches: Up", u"matches"_s, K::up, P::press, true, A::highlightPrevious);
    // With nothing to take, the menu lets Enter through but still closes on Escape.
    row("no matches: Enter sends", u"no matches"_s, K::enter, P::press, false, A::none);
    row("no matches: Down", u"no matches"_s, K::down, P::press, false, A::none);
    row("no matches: Escape", u"no matches"_s, K::escape, P::press, true, A::close);
    row("skills loading: Enter", u"skills loading"_s, K::enter, P::press, true, A::none);
    row("skills loading: Tab", u"skills loading"_s, K::tab, P::press, false, A::none);
    row("skills loading: Down", u"skills loading"_s, K::down, P::press, false, A::none);
    row("skills loading: Escape", u"skills loading"_s, K::escape, P::press, true, A::close);
    row("skills: Enter", u"skills"_s, K::enter, P::press, true, A::take);
    row("skills: Tab", u"skills"_s, K::tab, P::press, true, A::take);
    row("skills: Tab release", u"skills"_s, K::tab, P::release, true, A::none);
    row("skills: Down repeat", u"skills"_s, K::down, P::repeat, true, A::highlightNext);
    row("skills failed: Enter sends", u"skills failed"_s, K::enter, P::press, false, A::none);
    row("skills failed: Escape", u"skills failed"_s, K::escape, P::press, true, A::close);
    row("no skill matches: Enter sends", u"no skills"_s, K::enter, P::press, false, A::none);
    row("no skill matches: Tab", u"no skills"_s, K::tab, P::press, false, A::none);
    row("moved caret: Enter sends", u"moved"_s, K::enter, P::press, false, A::none);
}

void TestAiDevelopmentMentions::keyDecisions()
{
    QFETCH(QString, setup);
    QFETCH(SuggestionKey, key);
    QFETCH(KeyPhase, phase);
    QFETCH(bool, handled);
    QFETCH(SuggestionAction, action);

    auto state = makeState();
    auto chat = openProject(*state, {u"main.cpp"_s, u"util.cpp"_s});
    if (setup == u"kinds"_s) {
        type(*state, u"@"_s);
    } else if (setup == u"indexing"_s) {
        // The event loop has not run since the text was typed, so the index cannot be there yet.
        QVERIFY(!type(*state, u"@main"_s)->paths);
    } else if (setup == u"matches"_s) {
        QCOMPARE(typeIndexed(*state, u"@cpp"_s)->matches.size(), 2);
    } else if (setup == u"no matches"_s) {
        QVERIFY(typeIndexed(*state, u"@zzz"_s)->matches.isEmpty());
    } else if (setup == u"moved"_s) {
        type(*state, u"@"_s);
        // The caret goes before the "@", which hides the mention but keeps it.
        state->moveDraftCaret(chat, DraftValue::at(u"@"_s, 0));
    } else if (setup.startsWith(u"skill"_s) || setup == u"no skills"_s) {
        useClaude(*state);
        // Set before the edit, as the load reads it when it starts.
        m_skills.fail = setup == u"skills failed"_s;
        state->editDraft(chat, DraftValue::atEnd(setup == u"no skills"_s ? u"/zzz"_s : u"/"_s));
        QVERIFY(state->claudeSkillMenu());
        // Leaving the load held is what makes the "skills loading" case.
        if (setup != u"skills loading"_s)
            m_skills.finish();
    }

    // Asks for the decision without carrying it out; handleSuggestionKey() is what acts on a key.
    const AiDevelopmentPageState::SuggestionKeyDecision decision =
        state->suggestionKeyDecision(chat, key, phase);
    QCOMPARE(decision.handled, handled);
    QCOMPARE(decision.action, action);
}

// A bare "@" lists three kinds, at rows 0 to 2, which is enough to go round in both directions.
void TestAiDevelopmentMentions::highlightWraps()
{
    auto state = makeState();
    auto chat = openProject(*state);
    const auto mention = type(*state, u"@"_s);
    int moved = 0;
    connect(state.get(), &AiDevelopmentPageState::suggestionHighlightMoved, this, [&moved]() {
        ++moved;
    });
    QVERIFY(state->handleSuggestionKey(chat, SuggestionKey::up, KeyPhase::press));
    // Up from row 0 goes to the last row, 2.
    QCOMPARE(mention->highlighted, 2);
    QVERIFY(state->handleSuggestionKey(chat, SuggestionKey::down, KeyPhase::repeat));
    QCOMPARE(mention->highlighted, 0);
    QVERIFY(state->handleSuggestionKey(chat, SuggestionKey::down, KeyPhase::press));
    QVERIFY(state->handleSuggestionKey(chat, SuggestionKey::down, KeyPhase::press));
    QCOMPARE(mention->highlighted, 2);
    QVERIFY(state->handleSuggestionKey(chat, SuggestionKey::down, KeyPhase::press));
    QCOMPARE(mention->highlighted, 0);
    QVERIFY(state->handleSuggestionKey(chat, SuggestionKey::down, KeyPhase::release));
    QCOMPARE(mention->highlighted, 0);
    // One step up, one repeated step down and three presses down. The release moved nothing and
    // must not signal.
    QCOMPARE(moved, 5);

    // Skills wrap the same way over what is listed.
    useClaude(*state);
    // The "/" draft replaces the mention, so the keys now go to the skill menu.
    state->editDraft(chat, DraftValue::atEnd(u"/"_s));
    const auto menu = state->claudeSkillMenu();
    m_skills.finish();
    QCOMPARE(menu->skills->size(), 3);
    QVERIFY(state->handleSuggestionKey(chat, SuggestionKey::up, KeyPhase::press));
    QCOMPARE(menu->highlighted, 2);
    QVERIFY(state->handleSuggestionKey(chat, SuggestionKey::down, KeyPhase::press));
    QCOMPARE(menu->highlighted, 0);
}

// The "@" and the query are cut from the draft and the caret is left where the "@" was.
void TestAiDevelopmentMentions::takingAMatchLeavesTheCaretAtTheAt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("caretAfter");

    QTest::newRow("at the end") << u"see @mai"_s << -1 << u"see "_s << 4;
    // Positions 4 to 7 hold "@mai" and are removed. The spaces on both sides stay, so two are left
    // after "see".
    QTest::newRow("before more text") << u"see @mai and more"_s << 8 << u"see  and more"_s << 4;
    QTest::newRow("the whole draft") << u"@mai"_s << -1 << QString() << 0;
}

void TestAiDevelopmentMentions::takingAMatchLeavesTheCaretAtTheAt()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QString, after);
    QFETCH(int, caretAfter);

    auto state = makeState();
    auto chat = openProject(*state, {u"src/main.cpp"_s, u"other.txt"_s});
    state->editDraft(chat, valueWithCaret(text, caret));
    const auto mention = state->mention();
    QVERIFY(QTest::qWaitFor([&mention] { return mention->paths.has_value(); }));
    // The folder "src" is in the index too but does not contain "mai", which leaves one row for
    // Enter to take.
    QCOMPARE(relativePaths(mention->matches), QStringList{u"src/main.cpp"_s});
    QList<ProjectWorkspace *> replaced;
    // Connected after the typing, so that just the replacement made by taking the match is
    // recorded.
    connect(state.get(),
            &AiDevelopmentPageState::draftReplaced,
            this,
            [&replaced](ProjectWorkspace *chat) { replaced.append(chat); });

    QVERIFY(state->handleSuggestionKey(chat, SuggestionKey::enter, KeyPhase::press));
    QVERIFY(chat->draftValue() == DraftValue::at(after, caretAfter));
    // Exactly one signal, for this workspace: the state changed the text itself, and a field
    // showing the draft has to be told.
    QCOMPARE(replaced, QList<ProjectWorkspace *>{chat.get()});
    QVERIFY(!state->mention());
    QCOMPARE(chat->attachments.size(), 1);
    QCOMPARE(chat->attachments.first().path, projectRoot() + u"/src/main.cpp"_s);
    QCOMPARE(chat->attachments.first().name, u"main.cpp"_s);
    QVERIFY(chat->attachments.first().kind == DevelopmentAttachmentKind::file);
}

// With ten items attached an eleventh is refused. The text must stay then, or the user would lose
// the mention and get no attachment for it.
void TestAiDevelopmentMentions::takingAMatchBeyondTheLimitKeepsTheText()
{
    auto state = makeState();
    auto chat = openProject(*state, {u"main.cpp"_s});
    QList<DevelopmentAttachment> ten;
    for (int i = 0; i < 10; ++i) {
        DevelopmentAttachment attachment;
        attachment.path = u"/elsewhere/%1"_s.arg(i);
        attachment.name = QString::number(i);
        ten.append(attachment);
    }
    // Ten is still allowed, and the paths need not exist.
    QVERIFY(state->attach(chat, ten));
    const auto mention = typeIndexed(*state, u"see @main"_s);
    // A stale row does nothing.
    state->moveDraftCaret(chat, DraftValue::at(u"see @main"_s, 2));
    // The caret is at 2, before the "@" at 4, so the mention is hidden. A late click on its row
    // must neither attach anything nor close it.
    state->selectMention(mention, 0);
    QVERIFY(state->mention());
    QCOMPARE(chat->attachments.size(), 10);
    // With the caret back at the end the same mention shows again, and the next selection is a
    // real one.
    state->editDraft(chat, DraftValue::atEnd(u"see @main"_s));

    state->selectMention(mention, 0);
    // An empty text stands for no toast, so a missing one fails the comparison instead of
    // crashing.
    QCOMPARE(AppToast::current() ? AppToast::current()->message() : QString(),
             u"Attach up to 10 items."_s);
    QCOMPARE(chat->input, u"see @main"_s);
    QCOMPARE(chat->attachments.size(), 10);
    QVERIFY(!state->mention());
}

// The kinds are rows 0 to 2, in the order files, images, folder.
void TestAiDevelopmentMentions::kindRowRemovesTheMentionAfterThePick_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("editDuringPick");
    QTest::addColumn<DevelopmentAttachmentKind>("asked");
    QTest::addColumn<QString>("after");

    QTest::newRow("files") << 0 << false << DevelopmentAttachmentKind::file << u"see "_s;
    QTest::newRow("images") << 1 << false << DevelopmentAttachmentKind::image << u"see "_s;
    QTest::newRow("folder") << 2 << false << DevelopmentAttachmentKind::folder << u"see "_s;
    // If the draft changed while the picker was open, its text is left alone, yet the picked item
    // is still attached.
    QTest::newRow("draft changed during the pick")
        << 0 << true << DevelopmentAttachmentKind::file << u"see @ and"_s;
}

void TestAiDevelopmentMentions::kindRowRemovesTheMentionAfterThePick()
{
    QFETCH(int, row);
    QFETCH(bool, editDuringPick);
    QFETCH(DevelopmentAttachmentKind, asked);
    QFETCH(QString, after);

    auto state = makeState();
    auto chat = openProject(*state);
    std::optional<DevelopmentAttachmentKind> askedKind;
    // The picker is stored in the state and needs to reach it; a plain pointer does so without
    // owning it.
    AiDevelopmentPageState *raw = state.get();
    state->setPickAttachments(
        [&askedKind, raw, chat, editDuringPick](DevelopmentAttachmentKind kind,
                                                QString) -> QCoro::Task<QStringList> {
            askedKind = kind;
            // Stands for the user typing on while the picker is open.
            if (editDuringPick)
                raw->editDraft(chat, DraftValue::atEnd(u"see @ and"_s));
            co_return QStringList{u"/picked/thing"_s};
        });
    const auto mention = type(*state, u"see @"_s);
    // The highlight starts at row 0, so pressing Down row times reaches the row wanted.
    for (int i = 0; i < row; ++i)
        state->handleSuggestionKey(chat, SuggestionKey::down, KeyPhase::press);
    QVERIFY(state->handleSuggestionKey(chat, SuggestionKey::enter, KeyPhase::press));
    // The pick runs as a task of its own, and the draft is settled when attaching() turns false.
    QVERIFY(QTest::qWaitFor([&state] { return !state->attaching(); }));
    QVERIFY(askedKind == asked);
    QCOMPARE(chat->attachments.size(), 1);
    QCOMPARE(chat->input, after);
    if (!editDuringPick)
        QVERIFY(chat->draftValue() == DraftValue::at(u"see "_s, 4));
    Q_UNUSED(mention);
}

// The "/" must be the first thing in the draft after white space, with a Claude model in use. The
// query is the name typed so far, in lower case.
void TestAiDevelopmentMentions::skillMenuOpens_data()
{
    QTest::addColumn<bool>("claude");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("query");

    QTest::newRow("slash alone") << true << u"/"_s << -1 << true << QString();
    QTest::newRow("partial name") << true << u"/Kit:Re"_s << -1 << true << u"kit:re"_s;
    QTest::newRow("white space before") << true << u"  \n/re"_s << -1 << true << u"re"_s;
    // Caret 3 has a space after it, so what follows is not part of the name.
    QTest::newRow("before white space") << true << u"/re more"_s << 3 << true << u"re"_s;
    QTest::newRow("after other words") << true << u"please /re"_s << -1 << false << QString();
    QTest::newRow("a space in the name") << true << u"/re x"_s << -1 << false << QString();
    // A letter beyond ASCII cannot be part of a skill name and closes the menu.
    QTest::newRow("no ASCII letter") << true << u"/r\u00e9"_s << -1 << false << QString();
    QTest::newRow("with a Codex model") << false << u"/re"_s << -1 << false << QString();
}

void TestAiDevelopmentMentions::skillMenuOpens()
{
    QFETCH(bool, claude);
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(bool, opens);
    QFETCH(QString, query);

    auto state = makeState();
    auto chat = openProject(*state);
    if (claude)
        useClaude(*state);
    // An open mention gives way to the skill menu.
    type(*state, u"@"_s);
    state->editDraft(chat, valueWithCaret(text, caret));
    const auto menu = state->claudeSkillMenu();
    QCOMPARE(bool(menu), opens);
    // The load starts when the menu opens; a text that opens no menu must not cause one.
    QCOMPARE(m_skills.calls.size(), opens ? 1 : 0);
    if (!opens)
        return;
    QVERIFY(!state->mention());
    QCOMPARE(menu->query, query);
    QCOMPARE(menu->orgId, kOrgA);
    QVERIFY(menu->isLoading());
    QVERIFY(state->isCurrentSkillMenu(*menu));

    m_skills.finish();
    QVERIFY(menu->skills);
    QList<DevelopmentPluginSkill> expected;
    // Builds the expected list by the same rule, a match anywhere in the lower-case name, in the
    // order loaded. An empty query keeps all three.
    for (const DevelopmentPluginSkill &skill : kSkills) {
        if (skill.name.toLower().contains(query))
            expected.append(skill);
    }
    QCOMPARE(*menu->skills, expected);
}

// The name replaces what was typed, and a space follows it unless white space is already there.
// "/kit:review" has 11 characters, so the caret ends at 12 after an added space.
void TestAiDevelopmentMentions::skillTrailingSpace_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("caretAfter");

    QTest::newRow("at the end") << u"/rev"_s << -1 << u"/kit:review "_s << 12;
    // The space before "please" is used as it is, and the caret stops in front of it, at 11.
    QTest::newRow("white space after the caret")
        << u"/rev please"_s << 4 << u"/kit:review please"_s << 11;
    // The leading space is kept, which moves the caret on by one to 13.
    QTest::newRow("indented") << u" /rev"_s << -1 << u" /kit:review "_s << 13;
}

void TestAiDevelopmentMentions::skillTrailingSpace()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QString, after);
    QFETCH(int, caretAfter);

    auto state = makeState();
    auto chat = openProject(*state);
    useClaude(*state);
    state->editDraft(chat, valueWithCaret(text, caret));
    m_skills.finish();
    // Tab takes the highlighted skill, which is the first of the list; "rev" matches just
    // "kit:review".
    QVERIFY(state->handleSuggestionKey(chat, SuggestionKey::tab, KeyPhase::press));
    QVERIFY(chat->draftValue() == DraftValue::at(after, caretAfter));
    QVERIFY(!state->claudeSkillMenu());
}

void TestAiDevelopmentMentions::skillKeys()
{
    auto state = makeState();
    auto chat = openProject(*state);
    useClaude(*state);
    state->editDraft(chat, DraftValue::atEnd(u"/"_s));
    // Enter while loading keeps the draft as it is.
    QVERIFY(state->handleSuggestionKey(chat, SuggestionKey::enter, KeyPhase::press));
    QCOMPARE(chat->input, u"/"_s);
    m_skills.finish();
    // Moves from "kit:review" to "kit:release-notes", the second in the list.
    QVERIFY(state->handleSuggestionKey(chat, SuggestionKey::down, KeyPhase::press));
    QVERIFY(state->handleSuggestionKey(chat, SuggestionKey::enter, KeyPhase::press));
    QCOMPARE(chat->input, u"/kit:release-notes "_s);

    // A stale menu takes nothing: the draft moved on.
    state->editDraft(chat, DraftValue::atEnd(u"/re"_s));
    const auto menu = state->claudeSkillMenu();
    m_skills.finish();
    // Caret 1 is between "/" and "r", inside the word, so the menu no longer fits the draft.
    state->moveDraftCaret(chat, DraftValue::at(u"/re"_s, 1));
    QVERIFY(!state->isCurrentSkillMenu(*menu));
    // Passes the old menu, as a late click on one of its rows would.
    state->selectClaudeSkill(menu, kSkills.first());
    QCOMPARE(chat->input, u"/re"_s);
}

void TestAiDevelopmentMentions::skillLoadFailureLoadsAgain()
{
    auto state = makeState();
    auto chat = openProject(*state);
    useClaude(*state);
    m_skills.fail = true;
    state->editDraft(chat, DraftValue::atEnd(u"/"_s));
    const auto failed = state->claudeSkillMenu();
    // The cache belongs to the organisation from the moment the load starts, before there is a
    // list; this is what lets a second menu join the same load.
    QCOMPARE(state->claudeSkillCacheOrg(), std::optional<QString>(kOrgA));
    m_skills.finish();
    QVERIFY(failed->loadFailed);
    QVERIFY(!failed->skills);
    // A failed load is dropped from the cache, otherwise the next menu would get the failure
    // again.
    QVERIFY(!state->claudeSkillCacheOrg());

    m_skills.fail = false;
    state->editDraft(chat, DraftValue::atEnd(u"/k"_s));
    QCOMPARE(m_skills.calls.size(), 2);
    m_skills.finish();
    // The two skills of "kit" contain a "k"; "tools:Refactor" does not.
    QCOMPARE(state->claudeSkillMenu()->skills->size(), 2);
    QVERIFY(!state->claudeSkillMenu()->loadFailed);
    // Loaded once: the next menu takes the cached list.
    state->editDraft(chat, DraftValue::atEnd(u"/"_s));
    // Gives the new menu its turn to take the cached list, and a wrongly started load the chance
    // to show up in calls.
    ManualClock::settle();
    QCOMPARE(m_skills.calls.size(), 2);
    // All three are back after the narrower "/k", so the cache holds the full list and each menu
    // filters it for itself.
    QCOMPARE(state->claudeSkillMenu()->skills->size(), 3);
}

// Unlike a mention, the skill menu is a new object after an edit. What the menus share is the
// load, kept per organisation.
void TestAiDevelopmentMentions::skillMenusShareOneLoad()
{
    auto state = makeState();
    auto chat = openProject(*state);
    useClaude(*state);
    state->editDraft(chat, DraftValue::atEnd(u"/"_s));
    const auto first = state->claudeSkillMenu();
    // The first load is still held here, so this menu has to join it.
    state->editDraft(chat, DraftValue::atEnd(u"/kit"_s));
    const auto second = state->claudeSkillMenu();
    QVERIFY(first != second);
    QCOMPARE(m_skills.calls, QStringList{kOrgA});
    // For the configuration's service and the user the page was opened for.
    QCOMPARE(m_skills.apiBaseUrls, QList<QUrl>{m_session->controller->config().apiBaseUrl});
    QCOMPARE(m_skills.userIds, QStringList{m_session->controller->user()->id});
    QVERIFY(!m_skills.userIds.first().isEmpty());
    m_skills.finish();
    // Only the current menu is filled.
    QVERIFY(!first->skills);
    QCOMPARE(second->skills->size(), 2);

    // Another organisation loads its own.
    awaitTask(m_session->controller->switchOrg(kOrgB));
    // The models are loaded again for the new organisation, so this waits the way makeState()
    // does.
    m_clock->advance(0ms);
    QVERIFY(QTest::qWaitFor([&state] { return !state->loadingModels(); }));
    useClaude(*state);
    // Asks the state for its workspace instead of using chat, which was opened under the first
    // organisation.
    state->editDraft(state->workspace(), DraftValue::atEnd(u"/"_s));
    QCOMPARE(m_skills.calls, (QStringList{kOrgA, kOrgB}));
    QCOMPARE(state->claudeSkillCacheOrg(), std::optional<QString>(kOrgB));
}

// Managing plugins can change which skills exist, so the cached list must not survive the dialog.
void TestAiDevelopmentMentions::skillCacheDroppedWhenPluginsClose()
{
    auto state = makeState();
    auto chat = openProject(*state);
    useClaude(*state);
    state->editDraft(chat, DraftValue::atEnd(u"/"_s));
    m_skills.finish();
    QVERIFY(state->claudeSkillCacheOrg());
    bool shown = false;
    // Stands in for the dialog and closes at once.
    state->setShowPlugins([&shown](DevelopmentPluginsDialogState *) -> QCoro::Task<> {
        shown = true;
        co_return;
    });
    awaitTask(state->managePluginsNow());
    QVERIFY(shown);
    QVERIFY(!state->claudeSkillCacheOrg());
    state->editDraft(chat, DraftValue::atEnd(u"/k"_s));
    // One load before the dialog and one after it.
    QCOMPARE(m_skills.calls.size(), 2);
}

void TestAiDevelopmentMentions::skillMenuClosedWhenAModelIsChosen()
{
    auto state = makeState();
    auto chat = openProject(*state);
    useClaude(*state);
    state->editDraft(chat, DraftValue::atEnd(u"/"_s));
    QVERIFY(state->claudeSkillMenu());
    // The model is the one already in use: choosing closes the menu even when nothing changes.
    state->selectModel(kClaude);
    QVERIFY(!state->claudeSkillMenu());
    // With a Codex model nothing opens.
    state->selectModel(kCodex);
    state->editDraft(chat, DraftValue::atEnd(u"/r"_s));
    QVERIFY(!state->claudeSkillMenu());
}

void TestAiDevelopmentMentions::mentionClosedWhenSent()
{
    auto state = makeState();
    // Replaces the real run with one that ends at once and has no review, so sending starts no
    // engine.
    state->setRunProject([](LocalDevelopmentProject,
                            LocalDevelopmentProject::Turn,
                            std::shared_ptr<DevelopmentRunCancellation>)
                             -> QCoro::Task<std::shared_ptr<DevelopmentReview>> {
        std::shared_ptr<DevelopmentReview> none;
        co_return none;
    });
    auto chat = openProject(*state);
    type(*state, u"look at @"_s);
    QVERIFY(state->mention());
    // Called directly, because Enter would go to the open menu and take its first row.
    state->run();
    // The draft is emptied some turns of the event loop later, so this has to wait.
    QTRY_VERIFY(chat->input.isEmpty());
    QVERIFY(!state->mention());
    QVERIFY(!state->showsMention(chat));
}

// A folder that vanishes or cannot be read in the middle of the walk must not stop the rest from
// being indexed.
void TestAiDevelopmentMentions::folderLostDuringTheWalk_data()
{
    QTest::addColumn<bool>("removed");
    QTest::newRow("removed") << true;
    QTest::newRow("no permission") << false;
}

void TestAiDevelopmentMentions::folderLostDuringTheWalk()
{
    QFETCH(bool, removed);
    // Permissions do not hold root back, so the folder would still be listed.
    if (!removed && ::geteuid() == 0)
        QSKIP("root lists every folder");

    auto state = makeState();
    // Set before the typing that starts the walk. With one entry to a step, the test can act
    // between two steps.
    state->setMentionWalkSlice(1);
    openProject(*state, {u"locked/secret.txt"_s, u"open/note.txt"_s, u"top.txt"_s});
    const QString locked = projectRoot() + u"/locked"_s;
    const auto mention = type(*state, u"@t"_s);
    // One child of the root listed; its folders are listed only after it.
    QCoreApplication::sendPostedEvents();
    QVERIFY(!mention->paths);
    // The contents of "locked" have not been listed at this point, so the walk will run into the
    // loss.
    if (removed)
        QVERIFY(QDir(locked).removeRecursively());
    else
        QVERIFY(QFile::setPermissions(locked, QFileDevice::Permissions()));
    QTRY_VERIFY(mention->paths.has_value());
    // Gives the rights back so that the temporary folder can be deleted in cleanup().
    if (!removed)
        QFile::setPermissions(
            locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QStringList indexed = relativePaths(*mention->paths);
    indexed.sort();
    // The folder itself stays in the index, without the file inside it, and its neighbours are
    // complete.
    QCOMPARE(indexed, (QStringList{u"locked"_s, u"open"_s, u"open/note.txt"_s, u"top.txt"_s}));
    // "top.txt" begins with "t" and "open/note.txt" contains it; "locked" and "open" have no "t".
    QCOMPARE(relativePaths(mention->matches), (QStringList{u"top.txt"_s, u"open/note.txt"_s}));
}

// The walk of a mention that was replaced must not write its result into the old object, even when
// both have the same query.
void TestAiDevelopmentMentions::replacedMentionStoresNothing()
{
    auto state = makeState();
    state->setMentionWalkSlice(1);
    openProject(*state, {u"a/one.txt"_s, u"b/two.txt"_s, u"three.txt"_s});
    const auto first = type(*state, u"@t"_s);
    QCoreApplication::sendPostedEvents();
    QVERIFY(!first->paths);
    // The second "@" is at 3, so this is a new mention with the query "t" again.
    const auto second = type(*state, u"@t @t"_s);
    QVERIFY(second != first);
    QTRY_VERIFY(second->paths.has_value());
    // The folders "a" and "b", the file in each of them, and "three.txt".
    QCOMPARE(second->paths->size(), std::size_t(5));
    // Time for a late result of the first walk to arrive, if there were one.
    ManualClock::settle();
    QVERIFY(!first->paths);
    QVERIFY(first->matches.isEmpty());
}

void TestAiDevelopmentMentions::closedMentionStopsItsWalk()
{
    // Many children with a slice of one: the walk would need many turns of the loop.
    QStringList entries;
    for (int i = 0; i < 50; ++i)
        entries.append(u"f%1.txt"_s.arg(i));
    int asked = 0;
    // The callback says whether the walk is still wanted: yes for the first four times, no from
    // the fifth on.
    MentionPathIndex index(m_folders->path(), [&asked]() { return ++asked < 5; });
    // The files may come after the index is made, as the folder is read in step().
    makeTree(m_folders->path(), entries);
    QCOMPARE(index.step(2), MentionPathIndex::Progress::more);
    // The callback is asked inside a step as well, so even a large step stops early.
    QCOMPARE(index.step(100), MentionPathIndex::Progress::abandoned);
    QCOMPARE(asked, 5);
    // An abandoned walk gives up nothing it had collected, so a partial index cannot be taken for
    // a full one.
    QVERIFY(index.takeEntries().empty());
    // Abandoned is final: a further step does not start the walk again.
    QCOMPARE(index.step(1), MentionPathIndex::Progress::abandoned);

    auto state = makeState();
    state->setMentionWalkSlice(1);
    openProject(*state, entries);
    const auto mention = type(*state, u"@f"_s);
    QCoreApplication::sendPostedEvents();
    // One step has run by now and many are left, so the close falls in the middle of the walk.
    state->closeMention(state->workspace());
    QVERIFY(!state->mention());
    ManualClock::settle();
    // Real time for the event loop, in which a walk that went on could store its index.
    QTest::qWait(20);
    QVERIFY(!mention->paths);
}

// The test class is declared in a .cpp file, so the code moc generates for it has to be included
// here, after the class.
QTEST_MAIN(TestAiDevelopmentMentions)
#include "tst_ai_development_mentions.moc"
