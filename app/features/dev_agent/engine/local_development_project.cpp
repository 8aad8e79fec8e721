/*
 * Runs the coding agent on a project and turns its changes into a reviewable patch. With full
 * access the agent works in the project itself and no review results. Otherwise the project is
 * snapshotted into a private git directory under a temporary run root, checked out into a separate
 * workspace, changed there by the agent and compared with the snapshot. The git steps build on one
 * another through a shared index, so their order matters. A failed or unchanged run removes its
 * root; a proposal hands the root over to the review.
 */
#include "features/dev_agent/engine/local_development_project.h"

#include "features/dev_agent/engine/development_agent_runner.h"
#include "features/dev_agent/engine/development_attachment_staging.h"
#include "features/dev_agent/engine/development_exception.h"
#include "features/dev_agent/engine/development_file_system_exception.h"
#include "features/dev_agent/engine/development_git.h"
#include "features/dev_agent/engine/development_review.h"
#include "features/dev_agent/engine/development_run_cancellation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// In bytes, so 1 MiB; a patch of exactly this size is still accepted.
constexpr qint64 kPatchLimit = 1024 * 1024;

QString resolved(const QString &path)
{
    // canonicalFilePath() gives an empty string for a path that does not exist.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        throw DevelopmentFileSystemException(path, u"No such file or directory"_s);
    return canonical;
}

QString createRunRoot()
{
    QTemporaryDir directory(QDir::tempPath() + u"/kestrin-dev-XXXXXX"_s);
    if (!directory.isValid())
        throw DevelopmentFileSystemException(QDir::tempPath(), directory.errorString());
    // The folder has to outlive this object. From here on run() removes it, or the review that
    // takes it over.
    directory.setAutoRemove(false);
    // TMPDIR may point through a link; the inside-the-project check compares resolved paths.
    return resolved(directory.path());
}

void makeDirectory(const QString &path, bool ownerOnly = false)
{
    if (!QDir().mkpath(path))
        throw DevelopmentFileSystemException(path, u"Cannot create the folder"_s);
    if (ownerOnly &&
        !QFile::setPermissions(
            path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        throw DevelopmentFileSystemException(path, u"Cannot restrict the folder"_s);
}

void removeTree(const QString &path)
{
    if (QFileInfo::exists(path))
        QDir(path).removeRecursively();
}

// The state of one run that every step reads.
struct RunState
{
    QString project;
    QString root;
    QString workspace;
    // Two views of one git directory: the same index and objects, with either the workspace or the
    // project as work tree.
    QStringList workspacePair;
    QStringList projectPair;
    QProcessEnvironment application;
    // Whether the run root may hold an attachments folder that has to be cleaned up.
    bool staged = false;
};

// pair goes in front because git accepts --git-dir and --work-tree only before the subcommand. It
// is empty for init, which creates the git directory.
QCoro::Task<DevelopmentGit::Result>
git(const RunState &state, const QString &directory, const QStringList &pair, QStringList arguments)
{
    QCoro::Task<DevelopmentGit::Result> running =
        DevelopmentGit::run(directory, pair + arguments, false, state.application);
    const DevelopmentGit::Result result = co_await std::move(running);
    co_return result;
}

// Refuses nested repositories. Git records one as a single entry of mode 160000 that holds only a
// commit id, so its files would be missing from the snapshot or the patch.
QCoro::Task<> checkNoGitlinks(const RunState &state)
{
    QCoro::Task<DevelopmentGit::Result> listing =
        git(state, state.workspace, state.workspacePair, {u"ls-files"_s, u"--stage"_s, u"-z"_s});
    const DevelopmentGit::Result result = co_await std::move(listing);
    const QList<QStringView> records = QStringView(result.output).split(u'\0');
    for (const QStringView record : records) {
        if (record.startsWith(u"160000 "))
            throw DevelopmentException(&DevAgentTexts::nestedRepository);
    }
}

// Steps 1 to 6 of the agent in workingDirectory.
QCoro::Task<> runAgent(LocalDevelopmentProject::Turn &turn,
                       RunState &state,
                       const QString &workingDirectory,
                       const DevelopmentRunCancellation &cancellation,
                       AppClock &clock)
{
    cancellation.check();
    const QString scratch = state.root + u"/tmp"_s;
    makeDirectory(scratch);
    state.staged = !turn.attachments.isEmpty();
    const QList<DevelopmentAttachment> staged =
        stageDevelopmentAttachments(state.root, turn.attachments);
    cancellation.check();
    // The preparation writes the credential script the agent runs outside its sandbox: not
    // into the scratch folder, which the agent may write.
    const QString runtime = state.root + u"/runtime"_s;
    makeDirectory(runtime, true);
    QCoro::Task<DevelopmentAgent> preparing = turn.prepareAgent(runtime);
    const DevelopmentAgent agent = co_await std::move(preparing);
    cancellation.check();
    // Without a chosen model this check is skipped; a chosen one must equal the first half of an
    // entry in the agent's list.
    if (turn.model && std::none_of(agent.models.cbegin(),
                                   agent.models.cend(),
                                   [&turn](const QPair<QString, QString> &entry) {
                                       return entry.first == *turn.model;
                                   }))
        throw DevelopmentException(&DevAgentTexts::modelUnavailable);
    DevelopmentAgentRun run{.agent = agent,
                            .workingDirectory = workingDirectory,
                            .scratchDirectory = scratch,
                            .task = turn.task,
                            .onActivity = turn.onActivity,
                            .onReply = turn.onReply,
                            .context = turn.context,
                            .access = turn.access,
                            .approveCommand = turn.approveCommand,
                            .attachments = staged,
                            .model = turn.model,
                            .onSteer = turn.onSteer,
                            .application = turn.application};
    QCoro::Task<> running = DevelopmentAgentRunner::run(std::move(run), cancellation, clock);
    co_await std::move(running);
    // A run cancelled in its last moments may still return normally; this check makes it end as
    // interrupted.
    cancellation.check();
}

} // namespace

QCoro::Task<LocalDevelopmentProject> LocalDevelopmentProject::open(QString path)
{
    const QString canonical = resolved(path);
    if (!QFileInfo(canonical).isDir())
        throw DevelopmentException(&DevAgentTexts::projectMissing);
    co_return LocalDevelopmentProject(canonical);
}

QCoro::Task<std::shared_ptr<DevelopmentReview>> LocalDevelopmentProject::run(
    Turn turn, const DevelopmentRunCancellation &cancellation, AppClock &clock) const
{
    // The project may go before its run ends: the run keeps its own copy of the path.
    RunState state;
    state.project = m_path;
    state.root = createRunRoot();
    state.application = turn.application;
    try {
        cancellation.check();
        // The run root serves only for scratch, runtime and attachment files here, and a previous
        // review is not looked at.
        if (turn.access == DevelopmentAccess::fullAccess) {
            QCoro::Task<> agent = runAgent(turn, state, state.project, cancellation, clock);
            co_await std::move(agent);
            removeTree(state.root);
            const std::shared_ptr<DevelopmentReview> none;
            co_return none;
        }
        // The closing slash keeps siblings apart: /work/app must not match /work/app-tmp. A
        // project at "/" already ends in one.
        const QString projectPrefix =
            state.project.endsWith(u'/') ? state.project : state.project + u'/';
        // Inside the project, the run's own files would be picked up by the snapshot.
        if (state.root.startsWith(projectPrefix))
            throw DevelopmentException(&DevAgentTexts::projectHoldsTemporary);
        state.workspace = state.root + u"/workspace"_s;
        makeDirectory(state.workspace);
        const QString gitDirectory = u"--git-dir="_s + state.root + u"/git"_s;
        state.workspacePair = {gitDirectory, u"--work-tree="_s + state.workspace};
        state.projectPair = {gitDirectory, u"--work-tree="_s + state.project};
        QCoro::Task<DevelopmentGit::Result> step =
            git(state,
                state.workspace,
                {},
                {u"init"_s, u"--template="_s, u"--separate-git-dir="_s + state.root + u"/git"_s});
        co_await std::move(step);
        // Reads the project's files into the private index; a git directory of the project's own
        // is not used. Files ignored by .gitignore are left out, so the agent's workspace lacks
        // them as well.
        step =
            git(state, state.project, state.projectPair, {u"add"_s, u"--all"_s, u"--"_s, u"."_s});
        co_await std::move(step);
        QCoro::Task<> checking = checkNoGitlinks(state);
        co_await std::move(checking);
        // The identity is given on the command line, so the commit works without a configured git
        // user. --allow-empty gives even an empty project a HEAD to compare with. Only the index
        // is committed, so the still empty workspace does no harm.
        step = git(state,
                   state.workspace,
                   state.workspacePair,
                   {u"-c"_s,
                    u"user.name=Kestrin"_s,
                    u"-c"_s,
                    u"user.email=snapshot@kestrin.invalid"_s,
                    u"commit"_s,
                    u"--allow-empty"_s,
                    u"-m"_s,
                    u"Project snapshot"_s});
        co_await std::move(step);
        step = git(state, state.workspace, state.workspacePair, {u"rev-parse"_s, u"HEAD"_s});
        const DevelopmentGit::Result head = co_await std::move(step);
        QString base = head.trimmedOutput();
        // Fills the workspace from the index and records the stats of the written files.
        step = git(state,
                   state.workspace,
                   state.workspacePair,
                   {u"checkout-index"_s, u"--index"_s, u"--force"_s, u"--all"_s});
        co_await std::move(step);

        if (const std::shared_ptr<DevelopmentReview> previous = turn.previousReview) {
            if (previous->projectPath() != state.project || previous->isDiscarded())
                throw DevelopmentException(&DevAgentTexts::previousProposalUnavailable);
            // The earlier proposal is put on top of the fresh snapshot while base stays at HEAD,
            // so the new patch holds the earlier changes together with the new ones.
            step = git(state,
                       state.workspace,
                       state.workspacePair,
                       {u"apply"_s,
                        u"--index"_s,
                        u"--binary"_s,
                        u"--whitespace=nowarn"_s,
                        u"--"_s,
                        previous->patchFile()});
            co_await std::move(step);
            // A read-only turn must yield an empty diff. With the earlier proposal applied, HEAD
            // as base would show its changes as the agent's, so the tree that includes them
            // becomes the base.
            if (turn.access == DevelopmentAccess::readOnly) {
                step = git(state, state.workspace, state.workspacePair, {u"write-tree"_s});
                const DevelopmentGit::Result tree = co_await std::move(step);
                base = tree.trimmedOutput();
            }
        }

        QCoro::Task<> agent = runAgent(turn, state, state.workspace, cancellation, clock);
        co_await std::move(agent);

        // The diff below reads the index only, so new, changed and deleted files have to be staged
        // first.
        step = git(
            state, state.workspace, state.workspacePair, {u"add"_s, u"--all"_s, u"--"_s, u"."_s});
        co_await std::move(step);
        // Checked again because the agent may have created or cloned a repository in the
        // workspace.
        checking = checkNoGitlinks(state);
        co_await std::move(checking);
        const QString patchFile = state.root + u"/review.patch"_s;
        // The options make the patch independent of the user's diff settings and fit for git
        // apply, including binary files. --no-renames turns a rename into a deletion and an
        // addition.
        step = git(state,
                   state.workspace,
                   state.workspacePair,
                   {u"diff"_s,
                    u"--cached"_s,
                    u"--no-renames"_s,
                    u"--binary"_s,
                    u"--full-index"_s,
                    u"--no-ext-diff"_s,
                    u"--no-textconv"_s,
                    u"--no-color"_s,
                    u"--src-prefix=a/"_s,
                    u"--dst-prefix=b/"_s,
                    u"--output="_s + patchFile,
                    base,
                    u"--"_s});
        co_await std::move(step);
        const qint64 length = QFileInfo(patchFile).size();
        // Tested before the access mode, so a read-only turn that changed nothing ends normally,
        // without a review.
        if (length == 0) {
            removeTree(state.root);
            const std::shared_ptr<DevelopmentReview> none;
            co_return none;
        }
        if (turn.access == DevelopmentAccess::readOnly)
            throw DevelopmentException(&DevAgentTexts::readOnlyChanged);
        if (length > kPatchLimit)
            throw DevelopmentException(&DevAgentTexts::patchTooLarge);
        // --no-renames matters here as well: with -z, a rename would be printed with its two paths
        // in separate records, which parseNumstat() cannot read.
        step = git(
            state,
            state.workspace,
            state.workspacePair,
            {u"diff"_s, u"--cached"_s, u"--no-renames"_s, u"--numstat"_s, u"-z"_s, base, u"--"_s});
        const DevelopmentGit::Result numstat = co_await std::move(step);
        const QList<DevelopmentFileChange> changes =
            DevelopmentReview::parseNumstat(numstat.output);
        // Puts the index back to the snapshot, since the review later applies its patch with
        // --index against the project's files. base is HEAD at this point, as a read-only turn has
        // already returned or thrown.
        step = git(state, state.workspace, state.workspacePair, {u"read-tree"_s, base});
        co_await std::move(step);
        // The review needs only the git directory and the patch file, so the rest of the run root
        // goes now.
        removeTree(state.workspace);
        removeTree(state.root + u"/tmp"_s);
        removeTree(state.root + u"/runtime"_s);
        if (state.staged)
            removeTree(state.root + u"/attachments"_s);
        QFile patch(patchFile);
        if (!patch.open(QIODevice::ReadOnly))
            throw DevelopmentFileSystemException(patchFile, patch.errorString());
        const QByteArray bytes = patch.readAll();
        auto review = std::make_shared<DevelopmentReview>(
            DevelopmentReview::Parts{.projectPath = state.project,
                                     .directory = state.root,
                                     .gitArguments = state.projectPair,
                                     .patchFile = patchFile,
                                     .patchBytes = bytes,
                                     .changes = changes,
                                     .application = turn.application});
        // Last chance to drop the proposal of a run that was cancelled during the git steps; the
        // handler below then removes the root.
        cancellation.check();
        co_return review;
    } catch (...) {
        // Covers cancellation as well as errors, so no run root stays behind without a review that
        // refers to it.
        removeTree(state.root);
        throw;
    }
}
