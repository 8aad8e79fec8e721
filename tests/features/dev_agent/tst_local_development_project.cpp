/*
 * Runs LocalDevelopmentProject from end to end under Qt Test, with git, a scripted fake agent on
 * Node.js and throwaway project folders. A typical test writes project files, lets runTurn() open
 * the project and run one turn, then inspects the resulting proposal, the error text, the project
 * and the folders left behind. A proposal leaves the project alone until apply() is awaited, and
 * discard() ends its life. One temporary base folder serves the whole run and TMPDIR points into
 * it, while init() and cleanup() give each test a fresh project and agent. Proposals are also kept
 * in a shared list, so that cleanup can discard them before their test's folders go.
 */
#include "core/app_clock.h"
#include "core/json.h"
#include "fake_agent.h"
#include "features/dev_agent/engine/development_exception.h"
#include "features/dev_agent/engine/development_file_system_exception.h"
#include "features/dev_agent/engine/development_review.h"
#include "features/dev_agent/engine/development_run_cancellation.h"
#include "features/dev_agent/engine/development_search_path.h"
#include "features/dev_agent/engine/local_development_project.h"
#include "support/await_task.h"
#include "support/test_paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

Json add(const char *path, const QString &content)
{
    return Json{{"op", "add"}, {"path", path}, {"content", content}};
}

// Turns run through runTurn() all end with this same single event, so scenarios differ only in
// what the agent does to the files.
Json agentOutput()
{
    return Json::array({Json{{"out", {{"type", "turn.completed"}}}}});
}

// Creates missing parent folders first, so a nested path needs no preparation. The file closes
// when the helper returns, which puts the content on disk before any git process reads it. A
// failed QVERIFY leaves only this helper: the test is marked as failed, but its caller carries on.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// The marker keeps a file that cannot be opened distinct from an empty one, so comparing against
// expected content fails clearly when the file is absent.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Flattens a change to one comparable string: "hello.txt 1 0" for one added line, "blob.bin - -"
// where git has no line counts.
QString describe(const DevelopmentFileChange &change)
{
    const auto count = [](const std::optional<qint64> &value) {
        return value ? QString::number(*value) : u"-"_s;
    };
    return change.path + u' ' + count(change.added) + u' ' + count(change.removed);
}

} // namespace

class TestLocalDevelopmentProject : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void openResolvesAndRefuses();
    void emptyProjectThenCreatedFile();
    void noChangeGivesNoneAndLeavesNothing();
    void readOnlyTurns();
    void patchSizeBoundary();
    void nestedRepositoriesAreRefused();
    void binaryFileAndTabInName();
    void applyChecksTouchedFiles();
    void concurrentAppliesShareOne();
    void discardOnceThenApplyRefused();
    void secondTurnContinuesFromProposal();
    void rootFolderNeedsFullAccess();
    void preparationFolderIsOutsideTheAgentsReach();
    void hostileProjectRunsNothing();

private:
    // Both members empty is a valid result: the turn succeeded and proposed nothing. Tests
    // therefore check failure as well as review, since a null review alone does not tell success
    // from refusal.
    struct Outcome
    {
        std::shared_ptr<DevelopmentReview> review;
        QString failure;
    };
    Outcome runTurn(const Json &files,
                    DevelopmentAccess access = DevelopmentAccess::workspaceWrite,
                    std::shared_ptr<DevelopmentReview> previous = {},
                    const QString &projectPath = {});
    // What the turns' git calls and the agent get from "the application".
    QProcessEnvironment m_application;
    QStringList runRoots() const;
    QString project(const QString &relative = {}) const;

    // Outlives the single tests: the per-test folders and the private tmp folder are both created
    // inside it.
    QTemporaryDir m_base;
    QByteArray m_savedTemp;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeAgent> m_fake;
    // Folders passed to the prepareAgent callback, in call order.
    QStringList m_prepared;
    // Shares ownership of the proposals runTurn() returned, so they live until cleanup() even when
    // a test returns early on a failed check.
    QList<std::shared_ptr<DevelopmentReview>> m_reviews;
};

void TestLocalDevelopmentProject::initTestCase()
{
    if (FakeAgent::node().isEmpty())
        QFAIL("Node.js is needed for the fake agent");
    // Run roots go to a temporary folder of this test alone, so they can be counted.
    m_savedTemp = qgetenv("TMPDIR");
    // The folder has to exist before TMPDIR names it: temporary folders are created inside that
    // location, which is not itself created on demand.
    QDir().mkpath(m_base.filePath(u"tmp"_s));
    qputenv("TMPDIR", m_base.filePath(u"tmp"_s).toUtf8());
}

void TestLocalDevelopmentProject::cleanupTestCase()
{
    qputenv("TMPDIR", m_savedTemp);
}

// The order matters: project() and the fake agent's folder are both resolved inside m_dir, so it
// must exist first. Resetting m_application keeps variables inserted by one test from reaching the
// next.
void TestLocalDevelopmentProject::init()
{
    m_dir = std::make_unique<QTemporaryDir>(m_base.filePath(u"case-XXXXXX"_s));
    QDir().mkpath(project());
    m_fake = std::make_unique<FakeAgent>(m_dir->filePath(u"agent"_s));
    m_prepared.clear();
    m_application = QProcessEnvironment();
}

// Discards proposals while the agent and the project folder still exist, then removes the agent
// before the folder that holds its files. Some tests have already discarded their proposal, so the
// loop relies on a repeated discard() finishing without an error.
void TestLocalDevelopmentProject::cleanup()
{
    for (const std::shared_ptr<DevelopmentReview> &review : std::as_const(m_reviews))
        awaitTask(review->discard());
    m_reviews.clear();
    m_fake.reset();
    m_dir.reset();
}

// Gives an absolute path but does not resolve symbolic links, which is why the comparison in
// openResolvesAndRefuses() asks for the canonical path itself.
QString TestLocalDevelopmentProject::project(const QString &relative) const
{
    const QString root = QFileInfo(m_dir->filePath(u"project"_s)).absoluteFilePath();
    return relative.isEmpty() ? root : root + u'/' + relative;
}

// TMPDIR belongs to this test program alone, so a non-empty list after a turn means that turn left
// its run folder behind or that its proposal still needs it.
QStringList TestLocalDevelopmentProject::runRoots() const
{
    return QDir(m_base.filePath(u"tmp"_s)).entryList({u"kestrin-dev-*"_s}, QDir::Dirs);
}

// Runs one complete turn and turns a DevelopmentException into its English text; other exceptions
// pass through to the test. An empty projectPath selects the test's own project. Passing a
// previous review makes the turn continue from that proposal.
TestLocalDevelopmentProject::Outcome
TestLocalDevelopmentProject::runTurn(const Json &files,
                                     DevelopmentAccess access,
                                     std::shared_ptr<DevelopmentReview> previous,
                                     const QString &projectPath)
{
    // The scenario must be in place before the turn starts, because the agent is only fetched
    // later, inside the prepareAgent callback.
    m_fake->setScenario({{"files", files}, {"output", agentOutput()}});
    Outcome outcome;
    try {
        const LocalDevelopmentProject opened = awaitTask(
            LocalDevelopmentProject::open(projectPath.isEmpty() ? project() : projectPath));
        LocalDevelopmentProject::Turn turn;
        turn.task = u"Change things"_s;
        turn.access = access;
        turn.previousReview = std::move(previous);
        turn.application = m_application;
        // Records the folder before handing out the agent, so a test can check both where
        // preparation happened and how often. Capturing this is fine because the turn is awaited
        // before runTurn() returns.
        turn.prepareAgent = [this](QString directory) -> QCoro::Task<DevelopmentAgent> {
            m_prepared.append(directory);
            co_return m_fake->agent();
        };
        const DevelopmentRunCancellation cancellation;
        outcome.review =
            awaitTask(opened.run(std::move(turn), cancellation, AppClock::system()), 30000);
        // Null results stay out of the list, since cleanup() dereferences each entry.
        if (outcome.review)
            m_reviews.append(outcome.review);
    } catch (const DevelopmentException &error) {
        outcome.failure = error.english();
    }
    return outcome;
}

// Covers three kinds of path: a symbolic link opens as its canonical target, a plain file is
// refused with a message for the user, and a missing path raises the file system exception
// instead.
void TestLocalDevelopmentProject::openResolvesAndRefuses()
{
    QVERIFY(QFile::link(project(), m_dir->filePath(u"link"_s)));
    const LocalDevelopmentProject opened =
        awaitTask(LocalDevelopmentProject::open(m_dir->filePath(u"link"_s)));
    QCOMPARE(opened.path(), QFileInfo(project()).canonicalFilePath());
    writeFile(m_dir->filePath(u"plain.txt"_s), "x");
    try {
        awaitTask(LocalDevelopmentProject::open(m_dir->filePath(u"plain.txt"_s)));
        QFAIL("a file opened as a project");
    } catch (const DevelopmentException &error) {
        QCOMPARE(error.english(), u"Choose an existing project folder."_s);
    }
    QVERIFY_THROWS_EXCEPTION(DevelopmentFileSystemException,
                             awaitTask(LocalDevelopmentProject::open(m_dir->filePath(u"gone"_s))));
}

// Follows a proposal through its whole life in a project without files: the new file is absent
// from the project after the turn and appears only once apply() has finished. Using value(0) makes
// an empty change list fail the comparison instead of reading out of range.
void TestLocalDevelopmentProject::emptyProjectThenCreatedFile()
{
    const Outcome outcome = runTurn(Json::array({add("hello.txt", u"hi\n"_s)}));
    QCOMPARE(outcome.failure, QString());
    QVERIFY(outcome.review);
    QCOMPARE(describe(outcome.review->changes().value(0)), u"hello.txt 1 0"_s);
    QVERIFY(outcome.review->diff().contains(u"+hi"_s));
    // The copy, the scratch folder and the preparation folder are gone; the git folder stays.
    const QString root = outcome.review->directory();
    QVERIFY(!QFileInfo::exists(root + u"/workspace"_s));
    QVERIFY(!QFileInfo::exists(root + u"/tmp"_s));
    QVERIFY(!QFileInfo::exists(root + u"/runtime"_s));
    QVERIFY(QFileInfo::exists(root + u"/git"_s));
    QVERIFY(!QFileInfo::exists(project(u"hello.txt"_s)));
    awaitTask(outcome.review->apply());
    QCOMPARE(readFile(project(u"hello.txt"_s)), QByteArray("hi\n"));
}

void TestLocalDevelopmentProject::noChangeGivesNoneAndLeavesNothing()
{
    writeFile(project(u"a.txt"_s), "a\n");
    const Outcome outcome = runTurn(Json::array());
    QCOMPARE(outcome.failure, QString());
    QVERIFY(!outcome.review);
    QVERIFY(runRoots().isEmpty());
}

// The same access level is tried twice. A turn without edits succeeds with no proposal; one that
// adds b.txt fails, and neither the project nor the temporary folder keeps a trace of it.
void TestLocalDevelopmentProject::readOnlyTurns()
{
    writeFile(project(u"a.txt"_s), "a\n");
    Outcome outcome = runTurn(Json::array(), DevelopmentAccess::readOnly);
    QCOMPARE(outcome.failure, QString());
    QVERIFY(!outcome.review);
    outcome = runTurn(Json::array({add("b.txt", u"b"_s)}), DevelopmentAccess::readOnly);
    QCOMPARE(outcome.failure, u"The read-only task produced changes. They were discarded."_s);
    QVERIFY(runRoots().isEmpty());
    QVERIFY(!QFileInfo::exists(project(u"b.txt"_s)));
}

// Finds the limit by measuring instead of hard-coding git's header size. If the 1000-character
// probe gave a patch of 1200 bytes, the overhead would be 200 and exact would be 1048576 - 200 =
// 1048376. This works because the file name and the line count stay the same in all three turns,
// so only the line's length varies.
void TestLocalDevelopmentProject::patchSizeBoundary()
{
    // One added line without a line end: the patch grows byte for byte with the line.
    const int probe = 1000;
    Outcome measured = runTurn(Json::array({add("big.txt", QString(probe, u'x'))}));
    QVERIFY(measured.review);
    const qsizetype overhead = measured.review->patchBytes().size() - probe;
    const int exact = 1048576 - int(overhead);
    awaitTask(measured.review->discard());

    Outcome accepted = runTurn(Json::array({add("big.txt", QString(exact, u'x'))}));
    QCOMPARE(accepted.failure, QString());
    QVERIFY(accepted.review);
    QCOMPARE(accepted.review->patchBytes().size(), 1048576);

    // One more character makes the patch 1048577 bytes, the smallest size that must be refused.
    const Outcome refused = runTurn(Json::array({add("big.txt", QString(exact + 1, u'x'))}));
    QCOMPARE(refused.failure, u"The patch exceeds 1 MB. Break the task into smaller changes."_s);
}

// Checks both moments at which an embedded repository can appear. One that is there beforehand
// stops the turn before the agent is called; one the agent makes is found afterwards, so exactly
// one call is recorded. Both give the same message, and no run folder remains.
void TestLocalDevelopmentProject::nestedRepositoriesAreRefused()
{
    // A repository of its own with a commit, as a cloned dependency would be.
    for (const QStringList &arguments : {QStringList{u"init"_s, u"-q"_s, project(u"sub"_s)},
                                         QStringList{u"-C"_s,
                                                     project(u"sub"_s),
                                                     u"-c"_s,
                                                     u"user.name=T"_s,
                                                     u"-c"_s,
                                                     u"user.email=t@invalid"_s,
                                                     u"commit"_s,
                                                     u"-q"_s,
                                                     u"--allow-empty"_s,
                                                     u"-m"_s,
                                                     u"i"_s}}) {
        // The first pass creates the repository and the second commits to it. The identity comes
        // from the command line, so no configured git user is needed, and the commit has to allow
        // emptiness because no file exists yet.
        QProcess git;
        git.start(u"git"_s, arguments);
        QVERIFY(git.waitForFinished());
        QCOMPARE(git.exitCode(), 0);
    }
    writeFile(project(u"sub/file.txt"_s), "x\n");
    Outcome outcome = runTurn(Json::array());
    QCOMPARE(outcome.failure, u"A project snapshot cannot include embedded Git repositories."_s);
    QVERIFY(m_fake->calls().isEmpty());
    // With this repository gone, the next refusal can only come from the one the agent makes.
    QDir(project(u"sub"_s)).removeRecursively();

    outcome = runTurn(Json::array({Json{{"op", "repository"}, {"path", "made"}}}));
    QCOMPARE(outcome.failure, u"A project snapshot cannot include embedded Git repositories."_s);
    QCOMPARE(m_fake->calls().size(), 1);
    QVERIFY(runRoots().isEmpty());
}

// Binary files have no line counts, so both come back unset. The tab matters because git quotes
// such names in its ordinary output, while the change list must carry the real name.
void TestLocalDevelopmentProject::binaryFileAndTabInName()
{
    const Outcome outcome = runTurn(Json::array(
        {Json{{"op", "binary"}, {"path", "blob.bin"}}, add("tab\there.txt", u"t\n"_s)}));
    QVERIFY(outcome.review);
    QStringList changes;
    for (const DevelopmentFileChange &change : outcome.review->changes())
        changes.append(describe(change));
    QCOMPARE(changes, (QStringList{u"blob.bin - -"_s, u"tab\there.txt 1 0"_s}));
}

// Only files named in the patch count when applying. An edit to touched.txt blocks the proposal
// and survives unchanged; an edit to other.txt neither blocks it nor gets lost.
void TestLocalDevelopmentProject::applyChecksTouchedFiles()
{
    writeFile(project(u"touched.txt"_s), "one\n");
    writeFile(project(u"other.txt"_s), "other\n");
    Outcome outcome = runTurn(
        Json::array({Json{{"op", "change"}, {"path", "touched.txt"}, {"content", "two\n"}}}));
    QVERIFY(outcome.review);
    writeFile(project(u"touched.txt"_s), "mine\n");
    try {
        awaitTask(outcome.review->apply());
        QFAIL("applied over the user's edit");
    } catch (const DevelopmentException &error) {
        QCOMPARE(error.english(),
                 u"The patch no longer matches the project files. Run the task again from the "
                 "latest files."_s);
        QVERIFY(!error.details().isEmpty());
    }
    QCOMPARE(readFile(project(u"touched.txt"_s)), QByteArray("mine\n"));

    // Restoring the original content makes the same proposal fit again, which also shows that a
    // refused apply() does not use it up.
    writeFile(project(u"touched.txt"_s), "one\n");
    writeFile(project(u"other.txt"_s), "changed by the user\n");
    awaitTask(outcome.review->apply());
    QCOMPARE(readFile(project(u"touched.txt"_s)), QByteArray("two\n"));
    QCOMPARE(readFile(project(u"other.txt"_s)), QByteArray("changed by the user\n"));
}

void TestLocalDevelopmentProject::concurrentAppliesShareOne()
{
    const Outcome outcome = runTurn(Json::array({add("new.txt", u"n\n"_s)}));
    QVERIFY(outcome.review);
    // A second application of the same patch would fail its check: sharing one succeeds twice.
    QCoro::Task<> first = outcome.review->apply();
    // Both calls are made before either is awaited, so that they overlap. Awaiting the first one
    // here would turn this into the sequential case at the end of the test.
    QCoro::Task<> second = outcome.review->apply();
    awaitTask(std::move(first));
    awaitTask(std::move(second));
    QCOMPARE(readFile(project(u"new.txt"_s)), QByteArray("n\n"));
    // Once it has ended, a new call applies again, which the project now refuses.
    QVERIFY_THROWS_EXCEPTION(DevelopmentException, awaitTask(outcome.review->apply()));
}

// Two overlapping discards must both complete and remove the whole run folder, including the git
// folder that outlives a turn. A later apply() then gets its own message instead of a git error.
void TestLocalDevelopmentProject::discardOnceThenApplyRefused()
{
    const Outcome outcome = runTurn(Json::array({add("new.txt", u"n\n"_s)}));
    QVERIFY(outcome.review);
    // Read before discarding, so the check below does not depend on what a discarded proposal
    // reports.
    const QString root = outcome.review->directory();
    QCoro::Task<> first = outcome.review->discard();
    QCoro::Task<> second = outcome.review->discard();
    awaitTask(std::move(first));
    awaitTask(std::move(second));
    QVERIFY(!QFileInfo::exists(root));
    try {
        awaitTask(outcome.review->apply());
        QFAIL("applied a discarded proposal");
    } catch (const DevelopmentException &error) {
        QCOMPARE(error.english(), u"This proposal has been discarded."_s);
    }
}

// The first proposal is never applied, yet the second one lists both files: a continued turn
// yields one combined proposal against the project, not just the latest step.
void TestLocalDevelopmentProject::secondTurnContinuesFromProposal()
{
    writeFile(project(u"base.txt"_s), "base\n");
    const Outcome first = runTurn(Json::array({add("first.txt", u"1\n"_s)}));
    QVERIFY(first.review);
    const Outcome second = runTurn(Json::array({add("second.txt", u"2\n"_s)}),
                                   DevelopmentAccess::workspaceWrite,
                                   first.review);
    QVERIFY(second.review);
    QStringList paths;
    for (const DevelopmentFileChange &change : second.review->changes())
        paths.append(change.path);
    QCOMPARE(paths, (QStringList{u"first.txt"_s, u"second.txt"_s}));
    // A read-only turn after a proposal checks only its own changes.
    const Outcome reading = runTurn(Json::array(), DevelopmentAccess::readOnly, first.review);
    QCOMPARE(reading.failure, QString());

    // The user changed a file the first proposal touches: git refuses before the agent runs.
    writeFile(project(u"first.txt"_s), "user\n");
    // The agent keeps a running list of calls, so the count taken here is compared afterwards to
    // show that the clashing turn never reached it.
    const int calls = m_fake->calls().size();
    const Outcome clashing =
        runTurn(Json::array(), DevelopmentAccess::workspaceWrite, first.review);
    QCOMPARE(clashing.failure, u"Git could not complete the operation."_s);
    QCOMPARE(m_fake->calls().size(), calls);
    // Removes the clash, so that the last refusal comes from the discarded proposal and not from
    // the user's file.
    QFile::remove(project(u"first.txt"_s));

    awaitTask(first.review->discard());
    const Outcome gone = runTurn(Json::array(), DevelopmentAccess::workspaceWrite, first.review);
    QCOMPARE(gone.failure, u"The previous proposal is unavailable. Run the task again."_s);
}

// The root folder contains the temporary directory, so a workspace turn there is refused. With
// full access the agent works in the folder itself: its recorded working directory is "/", and the
// turn ends without a proposal or a run folder.
void TestLocalDevelopmentProject::rootFolderNeedsFullAccess()
{
    const Outcome refused = runTurn(Json::array(), DevelopmentAccess::workspaceWrite, {}, u"/"_s);
    QCOMPARE(refused.failure,
             u"Choose a project folder that does not contain the system temporary directory."_s);
    const Outcome full = runTurn(Json::array(), DevelopmentAccess::fullAccess, {}, u"/"_s);
    QCOMPARE(full.failure, QString());
    QVERIFY(!full.review);
    QCOMPARE(JsonRead::string(m_fake->calls().value(0), "cwd"), u"/"_s);
    QVERIFY(runRoots().isEmpty());
}

// Compares the preparation folder with the two places the agent was given, its working directory
// and its TMPDIR, both read from the recorded call. The slash added to each prefix stops a sibling
// such as /a/tmp2 from counting as inside /a/tmp; the separate inequality check covers the scratch
// folder itself.
void TestLocalDevelopmentProject::preparationFolderIsOutsideTheAgentsReach()
{
    for (const DevelopmentAccess access :
         {DevelopmentAccess::workspaceWrite, DevelopmentAccess::readOnly}) {
        // Both access levels run within one test, so without this the second size check would
        // count two entries.
        m_prepared.clear();
        runTurn(Json::array(), access);
        QCOMPARE(m_prepared.size(), 1);
        const Json call = m_fake->calls().last();
        const QString cwd = JsonRead::string(call, "cwd");
        const QString scratch = JsonRead::string(JsonRead::object(call, "env"), "TMPDIR");
        QVERIFY(!scratch.isEmpty());
        QVERIFY(!m_prepared.first().startsWith(cwd + u'/'));
        QVERIFY(!m_prepared.first().startsWith(scratch + u'/'));
        QVERIFY(m_prepared.first() != scratch);
        QVERIFY(m_prepared.first().endsWith(u"/runtime"_s));
    }
}

namespace {

// Every file below folder with its content's hash.
QStringList fingerprint(const QString &folder)
{
    // Entries are relative to the folder and sorted, because QDirIterator promises no order.
    // Directories cannot be opened as files, so they hash the marker from readFile() and are
    // compared by name alone.
    QStringList entries;
    QDirIterator it(folder,
                    QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QByteArray hash =
            QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256).toHex();
        entries.append(path.mid(folder.size()) + u' ' + QString::fromLatin1(hash));
    }
    entries.sort();
    return entries;
}

} // namespace

// Runs turns at each access level in a project whose own git setup starts commands, with a hostile
// application environment on top. Three things are checked at the end: the markers folder is
// empty, the project's .git is unchanged, and the log written by the git wrappers shows the
// expected arguments and variables for each call.
void TestLocalDevelopmentProject::hostileProjectRunsNothing()
{
    const QString markers = m_dir->filePath(u"markers"_s);
    const QString home = m_dir->filePath(u"home"_s);
    const QString wrappers = m_dir->filePath(u"wrappers"_s);
    QProcess maker;
    maker.start(u"/bin/sh"_s,
                {TestPaths::source(KESTRIN_AI_DEVELOPMENT_FIXTURES) + u"/hostile_project.sh"_s,
                 project(),
                 markers,
                 home,
                 wrappers});
    QVERIFY(maker.waitForFinished(20000));
    QCOMPARE(maker.exitCode(), 0);
    // Plain git in this project does run its commands: the fixture bites.
    QProcess plain;
    QProcessEnvironment plainEnvironment = QProcessEnvironment::systemEnvironment();
    plainEnvironment.insert(u"HOME"_s, home);
    plain.setProcessEnvironment(plainEnvironment);
    plain.setWorkingDirectory(project());
    plain.start(u"git"_s, {u"status"_s});
    QVERIFY(plain.waitForFinished(20000));
    QVERIFY(!QDir(markers).isEmpty());
    // Clears what plain git has just triggered, so that anything found here later must come from
    // the turns.
    QDir(markers).removeRecursively();
    QDir().mkpath(markers);
    // Taken after the plain git status, which may itself refresh the index; an earlier fingerprint
    // could differ for that reason alone.
    const QStringList repositoryBefore = fingerprint(project(u".git"_s));

    // The wrapper folder goes first, so a lookup of git finds the wrapper before the real program.
    // The search path has to be recomputed after each change to PATH, and the guard does both
    // steps even when a failed check returns early.
    const QByteArray savedPath = qgetenv("PATH");
    qputenv("PATH", wrappers.toUtf8() + ':' + savedPath);
    recomputeDevelopmentSearchPathForTests();
    const auto restore = qScopeGuard([savedPath] {
        qputenv("PATH", savedPath);
        recomputeDevelopmentSearchPathForTests();
    });
    // Variables that could redirect git or Node.js if they were passed on: another repository,
    // extra configuration, an external diff command, a different program folder, a preloaded
    // script. Several would leave a file in markers; GIT_CONFIG_COUNT with its key and value, for
    // example, would make git run a touch command as its file system monitor.
    m_application.insert(u"HOME"_s, home);
    m_application.insert(u"XDG_CONFIG_HOME"_s, home + u"/.config"_s);
    m_application.insert(u"GIT_DIR"_s, project(u".git"_s));
    m_application.insert(u"GIT_WORK_TREE"_s, project());
    m_application.insert(u"GIT_CONFIG_PARAMETERS"_s, u"'core.hooksPath'='"_s + markers + u"'"_s);
    m_application.insert(u"GIT_CONFIG_COUNT"_s, u"1"_s);
    m_application.insert(u"GIT_CONFIG_KEY_0"_s, u"core.fsmonitor"_s);
    m_application.insert(u"GIT_CONFIG_VALUE_0"_s, u"touch "_s + markers + u"/config-count"_s);
    m_application.insert(u"GIT_EXTERNAL_DIFF"_s, u"touch "_s + markers + u"/external-diff"_s);
    m_application.insert(u"GIT_EXEC_PATH"_s, markers);
    m_application.insert(u"NODE_OPTIONS"_s, u"--require "_s + markers + u"/evil.js"_s);

    // Names chosen to trip command lines and parsing: "-n" looks like an option, and git by
    // default prints non-ASCII names as quoted octal escapes.
    const Json edits =
        Json::array({Json{{"op", "change"}, {"path", "-n"}, {"content", "uno\n"}},
                     Json{{"op", "change"}, {"path", "中文.txt"}, {"content", "四\n"}}});
    Outcome outcome = runTurn(Json::array(), DevelopmentAccess::readOnly);
    QCOMPARE(outcome.failure, QString());
    outcome = runTurn(Json::array(), DevelopmentAccess::fullAccess);
    QCOMPARE(outcome.failure, QString());
    outcome = runTurn(edits);
    QCOMPARE(outcome.failure, QString());
    QVERIFY(outcome.review);
    QStringList paths;
    for (const DevelopmentFileChange &change : outcome.review->changes())
        paths.append(change.path);
    QCOMPARE(paths, (QStringList{u"-n"_s, u"中文.txt"_s}));
    awaitTask(outcome.review->apply());
    QCOMPARE(readFile(project(u"中文.txt"_s)), QByteArray("四\n"));
    awaitTask(outcome.review->discard());
    // As a bare argument this file name would be taken for git diff's output option and write to
    // x.txt.
    const Outcome second = runTurn(
        Json::array({Json{{"op", "change"}, {"path", "--output=x.txt"}, {"content", "dos\n"}}}));
    QVERIFY(second.review);
    awaitTask(second.review->discard());

    // The applied proposal did change project files, so these comparisons cover just the two
    // places that must stay as they were.
    QCOMPARE(QDir(markers).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    QCOMPARE(fingerprint(project(u".git"_s)), repositoryBefore);

    // HOME may reach git, but the redirecting variables set above, such as GIT_DIR and
    // GIT_EXTERNAL_DIFF, are absent from this list and fail the check if they get through.
    const QSet<QString> allowed{u"HOME"_s,
                                u"USER"_s,
                                u"LOGNAME"_s,
                                u"SHELL"_s,
                                u"LANG"_s,
                                u"LC_ALL"_s,
                                u"TMPDIR"_s,
                                u"PATH"_s,
                                u"GIT_CONFIG_NOSYSTEM"_s,
                                u"GIT_CONFIG_GLOBAL"_s,
                                u"GIT_OPTIONAL_LOCKS"_s,
                                // Set by the wrapper's own shell.
                                u"PWD"_s,
                                u"OLDPWD"_s,
                                u"SHLVL"_s,
                                u"_"_s};
    const QStringList log =
        QString::fromUtf8(readFile(wrappers + u"/git-calls.log"_s)).split(u'\n');
    int calls = 0;
    for (const QString &line : log) {
        if (line.startsWith(u"CALL\t"_s)) {
            ++calls;
            // Skips the five characters of "CALL" and its tab, then splits the arguments at tabs.
            // The two configuration overrides must come first, ahead of the git command.
            const QStringList arguments = line.mid(5).split(u'\t');
            QCOMPARE(arguments.mid(0, 4),
                     (QStringList{
                         u"-c"_s, u"core.fsmonitor=false"_s, u"-c"_s, u"core.quotePath=false"_s}));
            // Each call has to name a run folder's repository explicitly. An argument like
            // --git-dir=/tmp/kestrin-dev-ab/git passes; --git-dir=/p/.git does not, as it has no
            // run folder in it and ends in "/.git".
            const bool namesSnapshot =
                std::any_of(arguments.cbegin(), arguments.cend(), [](const QString &argument) {
                    return (argument.startsWith(u"--git-dir="_s) ||
                            argument.startsWith(u"--separate-git-dir="_s)) &&
                           argument.contains(u"/kestrin-dev-"_s) && argument.endsWith(u"/git"_s);
                });
            QVERIFY2(namesSnapshot, qPrintable(line));
        } else if (line.startsWith(u"ENV\t"_s)) {
            // Keeps the text between the "ENV" prefix and the first equals sign: a line with
            // LC_TIME=C gives LC_TIME, which the LC_ prefix admits although the list lacks it.
            const QString name = line.mid(4).section(u'=', 0, 0);
            QVERIFY2(allowed.contains(name) || name.startsWith(u"LC_"_s), qPrintable(name));
        }
    }
    // Keeps the loop from passing on nothing: an absent log would read as the marker text, match
    // neither prefix and check no call at all.
    QVERIFY(calls >= 20);
}

// Needs no display, as it creates a QCoreApplication. The moc output is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestLocalDevelopmentProject)
#include "tst_local_development_project.moc"
