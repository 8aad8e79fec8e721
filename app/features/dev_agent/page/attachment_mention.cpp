/*
 * Ranks a project's paths against the typed query and keeps the best few, in order, for an open
 * mention menu. The row count follows from that list, or from the fixed kinds while the query is
 * empty. updateMatches has to run after query or paths change, because nothing else here refreshes
 * the list.
 */
#include "features/dev_agent/page/attachment_mention.h"

#include "features/dev_agent/page/project_workspace.h"

#include <array>
#include <utility>

namespace {

struct Ranked
{
    int rank;
    std::size_t index;
    QStringView path;
};

bool before(const Ranked &a, const Ranked &b)
{
    if (a.rank != b.rank)
        return a.rank < b.rank;
    // Code units, as stored.
    return a.path < b.path;
}

} // namespace

AttachmentMention::AttachmentMention(std::shared_ptr<ProjectWorkspace> chat, qsizetype start)
    : chat(std::move(chat)), start(start)
{}

void AttachmentMention::updateMatches()
{
    highlighted = 0;
    matches.clear();
    if (query.isEmpty() || !paths)
        return;
    // Only the best few are shown: a bounded insertion keeps a keystroke linear in the index
    // and stores nothing per match.
    std::array<Ranked, kMatchLimit> best{};
    std::size_t kept = 0;
    const MentionIndex &index = *paths;
    index.rank(query, [&best, &kept](MentionIndex::Rank rank, std::size_t at, QStringView path) {
        const Ranked candidate{rank, at, path};
        if (kept == best.size() && !before(candidate, best[kept - 1]))
            return;
        // The list grows while there is room; once full, the last entry is overwritten. With ranks
        // 0, 2, 2 kept, a candidate of rank 1 moves both 2s down and lands in slot 1.
        std::size_t slot = kept < best.size() ? kept++ : kept - 1;
        for (; slot > 0 && before(candidate, best[slot - 1]); --slot)
            best[slot] = best[slot - 1];
        best[slot] = candidate;
    });
    for (std::size_t i = 0; i < kept; ++i)
        matches.append(index.at(best[i].index));
}

int AttachmentMention::rowCount() const
{
    return query.isEmpty() ? kKindRows : static_cast<int>(matches.size());
}
