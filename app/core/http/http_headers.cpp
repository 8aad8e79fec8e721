/*
 * Keeps header fields in a list and finds names by scanning it without regard to case. Setting a
 * field leaves one entry for its name, while appending may repeat it; lookups join the repeats,
 * and merging goes through set.
 */
#include "core/http/http_headers.h"

using namespace Qt::StringLiterals;

// A name listed twice keeps its first place and spelling but takes the last value.
HttpHeaders::HttpHeaders(std::initializer_list<Entry> entries)
{
    for (const Entry &entry : entries)
        set(entry.first, entry.second);
}

void HttpHeaders::set(const QString &name, const QString &value)
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].first.compare(name, Qt::CaseInsensitive) == 0) {
            m_entries[i].second = value;
            // Later duplicates would contradict the value just set.
            for (qsizetype j = m_entries.size() - 1; j > i; --j) {
                // Walking from the back, a removal shifts only entries already checked, and index
                // i stays valid.
                if (m_entries[j].first.compare(name, Qt::CaseInsensitive) == 0)
                    m_entries.removeAt(j);
            }
            return;
        }
    }
    m_entries.append({name, value});
}

void HttpHeaders::append(const QString &name, const QString &value)
{
    m_entries.append({name, value});
}

void HttpHeaders::remove(const QString &name)
{
    m_entries.removeIf([&name](const Entry &entry) {
        return entry.first.compare(name, Qt::CaseInsensitive) == 0;
    });
}

bool HttpHeaders::contains(const QString &name) const
{
    return value(name).has_value();
}

std::optional<QString> HttpHeaders::value(const QString &name) const
{
    std::optional<QString> result;
    for (const Entry &entry : m_entries) {
        if (entry.first.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // Fields "a" and "b" give "a, b". An empty value still counts, so the result is none only
        // when no name matched.
        result = result ? *result + u", "_s + entry.second : entry.second;
    }
    return result;
}

void HttpHeaders::merge(const HttpHeaders &other)
{
    // Repeated fields in other collapse to the last one, since each set overwrites the one before.
    for (const Entry &entry : other.m_entries)
        set(entry.first, entry.second);
}

Json HttpHeaders::toJson() const
{
    Json object = Json::object();
    for (const Entry &entry : m_entries) {
        const std::string key = entry.first.toStdString();
        // The first entry already stored the joined value of its repeats.
        if (object.contains(key))
            continue;
        object[key] = *value(entry.first);
    }
    return object;
}
