#include "features/dev_agent/page/mention_index.h"

#include <algorithm>
#include <utility>

namespace {

// Characters per block; a longer entry gets a block of its own.
constexpr qsizetype kBlockSize = 1 << 16;

} // namespace

MentionIndex::Blocks::Place MentionIndex::Blocks::append(QStringView first, QStringView second)
{
    const qsizetype needed = first.size() + second.size();
    if (m_blocks.empty() || m_blocks.back().size() + needed > m_blocks.back().capacity()) {
        QString block;
        block.reserve(std::max(kBlockSize, needed));
        m_blocks.push_back(std::move(block));
    }
    QString &block = m_blocks.back();
    const Place place{static_cast<quint32>(m_blocks.size() - 1),
                      static_cast<quint32>(block.size())};
    block.append(first);
    block.append(second);
    return place;
}

void MentionIndex::append(MentionEntry entry)
{
    const QString path = entry.relativePath.toLower();
    const QString name = entry.attachment.name.toLower();
    Key key{};
    key.nameAfter = !path.endsWith(name);
    key.lower = m_lower.append(path, key.nameAfter ? QStringView(name) : QStringView());
    key.lowerLength = static_cast<quint32>(path.size());
    key.nameLength = static_cast<quint32>(name.size());
    if (key.lower.block == m_blockKeys.size())
        m_blockKeys.push_back(m_keys.size());
    key.stored = m_stored.append(entry.relativePath);
    key.storedLength = static_cast<quint32>(entry.relativePath.size());
    m_keys.push_back(key);
    m_entries.push_back(std::move(entry));
}

std::size_t
MentionIndex::entryEndingAfter(std::size_t index, std::size_t last, qsizetype offset) const
{
    // Hits come in order, mostly in the entry at hand or soon after it: gallop, then halve.
    std::size_t step = 1;
    std::size_t below = index;
    while (index < last && textEnd(m_keys[index]) <= offset) {
        below = index + 1;
        index = std::min(index + step, last);
        step *= 2;
    }
    // The entry sought is in [below, index]; its text ends after offset, those before do not.
    while (below < index) {
        const std::size_t middle = below + (index - below) / 2;
        if (textEnd(m_keys[middle]) <= offset)
            below = middle + 1;
        else
            index = middle;
    }
    return index;
}
