/*
 * Holds a proposed patch and either applies it to the project or deletes its run root. Applying
 * and discarding are each wrapped in a shared task, so overlapping callers wait for the same work
 * and see the same outcome. The apply task is cleared when it ends, which allows a retry, while
 * the discard task stays set and bars later applies. A discard waits for a running apply first,
 * because git still reads the patch and the git directory from the run root.
 */
#include "features/dev_agent/engine/development_review.h"

#include "core/utf8_text.h"
#include "features/dev_agent/engine/development_exception.h"
#include "features/dev_agent/engine/development_git.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace {

const QStringList kApply{u"apply"_s, u"--index"_s, u"--binary"_s, u"--whitespace=nowarn"_s};

std::optional<qint64> count(QStringView text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

DevelopmentReview::DevelopmentReview(Parts parts) : m_parts(std::move(parts))
{}

QString DevelopmentReview::diff() const
{
    return utf8Text(m_parts.patchBytes);
}

QList<DevelopmentFileChange> DevelopmentReview::parseNumstat(const QString &output)
{
    QList<DevelopmentFileChange> changes;
    const QList<QStringView> records = QStringView(output).split(u'\0', Qt::SkipEmptyParts);
    for (const QStringView record : records) {
        // Only the first two tabs separate fields, so a path may contain tabs itself. For "12",
        // tab, "3", tab, "lib/a.dart" the tabs are at 2 and 4, giving 12 added, 3 removed and the
        // path from index 5.
        const qsizetype first = record.indexOf(u'\t');
        const qsizetype second = first < 0 ? -1 : record.indexOf(u'\t', first + 1);
        if (second < 0)
            continue;
        changes.append({.path = record.sliced(second + 1).toString(),
                        .added = count(record.first(first)),
                        .removed = count(record.sliced(first + 1, second - first - 1))});
    }
    return changes;
}

QCoro::Task<> DevelopmentReview::apply()
{
    // Keeps the review alive while the coroutine is suspended, even if the caller lets go of it.
    const std::shared_ptr<DevelopmentReview> self = shared_from_this();
    if (m_discard)
        throw DevelopmentException(&DevAgentTexts::proposalDiscarded);
    if (!m_applying) {
        const SharedTask<void> started(applyOnce());
        // One that failed before its first wait has ended already.
        if (!started.isFinished())
            m_applying = started;
        co_await started;
        co_return;
    }
    // The copy is needed because applyOnce() clears m_applying when it ends, while this caller is
    // still waiting.
    const SharedTask<void> running = *m_applying;
    co_await running;
}

QCoro::Task<> DevelopmentReview::applyOnce()
{
    const std::shared_ptr<DevelopmentReview> self = shared_from_this();
    // Cleared however it ends, so a failed apply can be retried.
    const auto ended = qScopeGuard([this] { m_applying.reset(); });
    // A missing folder resolves to an empty path and so fails the comparison as well.
    const QString resolved = QFileInfo(m_parts.projectPath).canonicalFilePath();
    if (resolved != m_parts.projectPath)
        throw DevelopmentException(&DevAgentTexts::projectMoved);
    // git apply --index demands that the index matches the files. Refreshing renews the recorded
    // file stats, so files with unchanged content are not taken for modified ones.
    QCoro::Task<DevelopmentGit::Result> refreshing =
        DevelopmentGit::run(m_parts.projectPath,
                            m_parts.gitArguments + QStringList{u"update-index"_s, u"--refresh"_s},
                            true,
                            m_parts.application);
    co_await std::move(refreshing);
    // The dry run changes nothing, and its failure is reported as a mismatch between patch and
    // project, with git's details.
    try {
        QCoro::Task<DevelopmentGit::Result> checking = DevelopmentGit::run(
            m_parts.projectPath,
            m_parts.gitArguments + kApply + QStringList{u"--check"_s, u"--"_s, m_parts.patchFile},
            false,
            m_parts.application);
        co_await std::move(checking);
    } catch (const DevelopmentException &failure) {
        throw DevelopmentException(&DevAgentTexts::patchMismatch, failure.details());
    }
    QCoro::Task<DevelopmentGit::Result> applying =
        DevelopmentGit::run(m_parts.projectPath,
                            m_parts.gitArguments + kApply + QStringList{u"--"_s, m_parts.patchFile},
                            false,
                            m_parts.application);
    co_await std::move(applying);
}

QCoro::Task<> DevelopmentReview::discard()
{
    const std::shared_ptr<DevelopmentReview> self = shared_from_this();
    if (!m_discard)
        m_discard = SharedTask<void>(discardOnce());
    const SharedTask<void> discarding = *m_discard;
    co_await discarding;
}

QCoro::Task<> DevelopmentReview::discardOnce()
{
    const std::shared_ptr<DevelopmentReview> self = shared_from_this();
    if (m_applying) {
        const SharedTask<void> running = *m_applying;
        // Whether the apply succeeded does not matter here; only its end does, so its error is
        // left to the callers of apply().
        try {
            co_await running;
        } catch (...) {
        }
    }
    if (QFileInfo::exists(m_parts.directory))
        QDir(m_parts.directory).removeRecursively();
}
