#pragma once

#include "features/dev_agent/page/mention_entry.h"

#include <QString>
#include <QStringView>

#include <deque>
#include <vector>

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
        if (query.isEmpty()) {
            for (std::size_t index = 0; index < m_keys.size(); ++index)
                test(query, index, found);
            return;
        }
        // Every match holds the query somewhere in its packed text, so one search over each
        // block finds the few entries worth testing instead of testing every entry.
        for (std::size_t block = 0; block < m_blockKeys.size(); ++block) {
            const QStringView text = m_lower.block(block);
            const std::size_t last =
                block + 1 < m_blockKeys.size() ? m_blockKeys[block + 1] : m_keys.size();
            std::size_t index = m_blockKeys[block];
            qsizetype from = 0;
            while (index < last) {
                const qsizetype hit = text.indexOf(query, from);
                if (hit < 0)
                    break;
                index = entryEndingAfter(index, last, hit);
                const qsizetype end = textEnd(m_keys[index]);
                if (hit + query.size() <= end) {
                    // Matches come in runs (a folder's files): the entries after one are
                    // tested as they come until one fails, then the search goes on after it.
                    while (index < last && test(query, index, found))
                        ++index;
                    if (index == last)
                        break;
                    from = textEnd(m_keys[index]);
                    ++index;
                } else {
                    // Runs on into the next entry's text: no match of either.
                    from = hit + 1;
                }
            }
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
        QStringView block(std::size_t block) const { return m_blocks[block]; }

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

    // Calls found when the entry matches; false when it does not.
    template <typename Found> bool test(QStringView query, std::size_t index, Found &found) const
    {
        const Key &key = m_keys[index];
        const qsizetype length = query.size();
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
        else
            return false;
        found(rank, index, QStringView(m_stored.text(key.stored), key.storedLength));
        return true;
    }

    // Where the entry's lower-cased text ends in its block.
    static qsizetype textEnd(const Key &key)
    {
        return qsizetype(key.lower.offset) + key.lowerLength + (key.nameAfter ? key.nameLength : 0);
    }
    // The first entry from index (before last) whose text ends after offset.
    std::size_t entryEndingAfter(std::size_t index, std::size_t last, qsizetype offset) const;

    std::deque<MentionEntry> m_entries;
    std::deque<Key> m_keys;
    // Per block of m_lower, the index of the first entry whose text is in it.
    std::vector<std::size_t> m_blockKeys;
    Blocks m_lower;
    Blocks m_stored;
};
