/*
 * Keeps map entries in a vector and finds keys by scanning it from the front, so find() and
 * insert() take time linear in the size; append() skips the scan.
 */
#include "core/encodable_value.h"

#include <algorithm>

void EncodableMap::insert(EncodableValue key, EncodableValue value)
{
    for (Entry &entry : m_entries) {
        if (entry.first == key) {
            entry.second = std::move(value);
            return;
        }
    }
    m_entries.emplace_back(std::move(key), std::move(value));
}

void EncodableMap::append(EncodableValue key, EncodableValue value)
{
    m_entries.emplace_back(std::move(key), std::move(value));
}

const EncodableValue *EncodableMap::find(const EncodableValue &key) const
{
    for (const Entry &entry : m_entries) {
        if (entry.first == key)
            return &entry.second;
    }
    return nullptr;
}

bool operator==(const EncodableMap &a, const EncodableMap &b)
{
    // Without this test, a map whose entries all occur in a larger map would compare equal to it.
    if (a.size() != b.size())
        return false;
    return std::all_of(a.begin(), a.end(), [&b](const EncodableMap::Entry &entry) {
        const EncodableValue *other = b.find(entry.first);
        return other && *other == entry.second;
    });
}
