/*
 * Holds one chat's state, turns its draft into an editor value and back, and builds the context
 * text from earlier turns. setDraftValue() stores offsets as given and draftValue() clamps them on
 * reading, so input can be changed on its own in between. dispose() takes effect once.
 */
#include "features/dev_agent/page/project_workspace.h"

#include "core/detached_task.h"
#include "features/dev_agent/engine/development_review.h"
#include "features/dev_agent/engine/development_run_cancellation.h"
#include "features/dev_agent/page/development_turn.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kContextTurns = 3;
constexpr qsizetype kContextTextLimit = 2000;

// Holds its own reference, so the review outlives the chat until discard() has ended.
QCoro::Task<> discardQuietly(std::shared_ptr<DevelopmentReview> review)
{
    try {
        co_await review->discard();
    } catch (...) {
    }
}

} // namespace

ProjectWorkspace::ProjectWorkspace() = default;

ProjectWorkspace::~ProjectWorkspace() = default;

DraftValue ProjectWorkspace::draftValue() const
{
    const qsizetype size = input.size();
    const auto inside = [size](qsizetype offset) {
        return std::clamp<qsizetype>(offset, 0, size);
    };
    DraftValue value;
    value.text = input;
    value.selectionStart = inside(selectionStart);
    // With 5 characters of input, a stored selection of 3 to 9 reads as 3 to 5, and one of 4 to 2
    // collapses at 4.
    value.selectionEnd = std::max(value.selectionStart, inside(selectionEnd));
    value.composingStart = inside(composingStart);
    value.composingEnd = std::max(value.composingStart, inside(composingEnd));
    return value;
}

void ProjectWorkspace::setDraftValue(const DraftValue &value)
{
    input = value.text;
    selectionStart = value.selectionStart;
    selectionEnd = value.selectionEnd;
    composingStart = value.composingStart;
    composingEnd = value.composingEnd;
}

void ProjectWorkspace::dispose()
{
    if (m_disposed)
        return;
    // Set before cancelling, so a call that comes back here during cancel() returns at once.
    m_disposed = true;
    if (cancellation)
        cancellation->cancel();
    if (review)
        runDetached(discardQuietly(review), u"discard development review"_s);
}

QString ProjectWorkspace::recentContext(const DevelopmentTurn &turn) const
{
    QList<const DevelopmentTurn *> earlier;
    for (const std::shared_ptr<DevelopmentTurn> &candidate : turns) {
        if (candidate.get() == &turn)
            break;
        if (candidate->done && !candidate->interrupted)
            earlier.append(candidate.get());
    }
    // Drops the oldest: of five turns the third to fifth remain, still in chat order.
    if (earlier.size() > kContextTurns)
        earlier = earlier.mid(earlier.size() - kContextTurns);
    QStringList parts;
    for (const DevelopmentTurn *previous : earlier) {
        const QString &task = previous->combinedTask ? *previous->combinedTask : previous->task;
        // A task keeps its beginning and a reply its end: of 2500 characters, the task loses its
        // last 500 and the reply its first 500. With no earlier turns the result is empty.
        parts.append(u"User: "_s + task.left(kContextTextLimit) + u"\nAssistant: "_s +
                     previous->reply.right(kContextTextLimit));
    }
    return parts.join(u"\n\n"_s);
}
