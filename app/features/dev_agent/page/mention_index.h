#pragma once

#include "features/dev_agent/page/mention_entry.h"

#include <QString>
#include <QStringView>

#include <deque>

// The files and folders of one mention in walk order. For ranking, the lower-cased paths and
// names are packed into large blocks of text (and the paths as stored into blocks of their own),
// so that a keystroke reads memory in order rather than chasing one string per entry. Deques:
// growing never moves what is stored, so no step of the walk copies the whole index.
class MentionIndex
{
public:
    // Ranks of a match, best first.
    enum Rank { pathEqual = 0, nameEqual = 1, startsWith = 2, contains = 3 };

    void append(MentionEntry entry);
    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    const MentionEntry &at(std::size_t index) const { return m_entries[index]; }
    std::deque<MentionEntry>::const_iterator begin() const { return m_entries.begin(); }
    std::deque<MentionEntry>::const_iterator end() const { return m_entries.end(); }

    // Calls found (rank, index, relativePath) for every entry matching query, which is
    // lower-cased: the path equal to it, else the name equal, else either starting with it,
    // else the path containing it. The view of relativePath lives as long as the index.
    template <typename Found> void rank(QStringView query, Found found) const
    {
        const qsizetype length = query.size();
        std::size_t index = 0;
        for (const Key &key : m_keys) {
            const QStringView path(m_lower.text(key.lower), key.lowerLength);
            // The name is the end of the path unless lower-casing changed its length.
            const QStringView name =
                key.nameAfter ? QStringView(path.end(), key.nameLength) : path.last(key.nameLength);
            Rank rank;
            if (path.size() == length && path == query)
                rank = pathEqual;
            else if (name.size() == length && name == query)
                rank = nameEqual;
            else if (name.startsWith(query) || path.startsWith(query))
                rank = startsWith;
            else if (path.contains(query))
                rank = contains;
            else {
                ++index;
                continue;
            }
            found(rank, index, QStringView(m_stored.text(key.stored), key.storedLength));
            ++index;
        }
    }

private:
    // Text appended to blocks of 64 Ki characters, never moved once written.
    class Blocks
    {
    public:
        struct Place
        {
            quint32 block = 0;
            quint32 offset = 0;
        };
        Place append(QStringView first, QStringView second = {});
        const QChar *text(Place place) const
        {
            return m_blocks[place.block].constData() + place.offset;
        }

    private:
        std::deque<QString> m_blocks;
    };

    struct Key
    {
        Blocks::Place lower;
        Blocks::Place stored;
        quint32 lowerLength;
        quint32 nameLength;
        quint32 storedLength;
        bool nameAfter;
    };

    std::deque<MentionEntry> m_entries;
    std::deque<Key> m_keys;
    Blocks m_lower;
    Blocks m_stored;
};
