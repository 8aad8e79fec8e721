#include "features/dev_agent/page/attachment_mention.h"

#include "features/dev_agent/page/project_workspace.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

struct Ranked
{
    int rank;
    std::size_t index;
    QStringView path;
};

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
    const MentionIndex &index = *paths;
    ranked.reserve(index.size());
    index.rank(query, [&ranked](MentionIndex::Rank rank, std::size_t at, QStringView path) {
        ranked.push_back({rank, at, path});
    });
    // Only the best few are shown: a partial sort keeps a keystroke linear in the index.
    const auto shown = std::min<std::size_t>(ranked.size(), kMatchLimit);
    std::partial_sort(ranked.begin(),
                      ranked.begin() + static_cast<std::ptrdiff_t>(shown),
                      ranked.end(),
                      [](const Ranked &a, const Ranked &b) {
                          if (a.rank != b.rank)
                              return a.rank < b.rank;
                          // Code units, as stored.
                          return a.path < b.path;
                      });
    for (std::size_t i = 0; i < shown; ++i)
        matches.append(index.at(ranked[i].index));
}

int AttachmentMention::rowCount() const
{
    return query.isEmpty() ? kKindRows : static_cast<int>(matches.size());
}
