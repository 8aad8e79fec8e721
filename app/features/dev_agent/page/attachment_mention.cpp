#include "features/dev_agent/page/attachment_mention.h"

#include "features/dev_agent/page/project_workspace.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

struct Ranked
{
    int rank;
    const MentionEntry *entry;
};

// -1 when the entry does not match.
int rankOf(const MentionEntry &entry, const QString &query)
{
    if (entry.lowerPath == query)
        return 0;
    if (entry.lowerName == query)
        return 1;
    if (entry.lowerName.startsWith(query) || entry.lowerPath.startsWith(query))
        return 2;
    if (entry.lowerPath.contains(query))
        return 3;
    return -1;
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
    std::vector<Ranked> ranked;
    for (const MentionEntry &entry : std::as_const(*paths)) {
        const int rank = rankOf(entry, query);
        if (rank >= 0)
            ranked.push_back({rank, &entry});
    }
    // Only the best few are shown: a partial sort keeps a keystroke linear in the index.
    const auto shown = std::min<std::size_t>(ranked.size(), kMatchLimit);
    std::partial_sort(ranked.begin(),
                      ranked.begin() + static_cast<std::ptrdiff_t>(shown),
                      ranked.end(),
                      [](const Ranked &a, const Ranked &b) {
                          if (a.rank != b.rank)
                              return a.rank < b.rank;
                          // Code units, as stored.
                          return a.entry->relativePath < b.entry->relativePath;
                      });
    for (std::size_t i = 0; i < shown; ++i)
        matches.append(*ranked[i].entry);
}

int AttachmentMention::rowCount() const
{
    return query.isEmpty() ? kKindRows : static_cast<int>(matches.size());
}
