#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

class EncodableValue;

using EncodableList = std::vector<EncodableValue>;

// A map of the standard message format. Entries keep the order in which they were
// inserted, so an encoded map has the same byte layout every time; equality ignores order.
class EncodableMap
{
public:
    using Entry = std::pair<EncodableValue, EncodableValue>;

    EncodableMap() = default;
    EncodableMap(std::initializer_list<Entry> entries);

    // Replaces the value of an existing key, else appends.
    void insert(EncodableValue key, EncodableValue value);
    // Appends without looking for the key, for a decoder filling a map in one pass.
    // Should the key be there already, find() keeps answering with the earlier entry.
    void append(EncodableValue key, EncodableValue value);
    const EncodableValue *find(const EncodableValue &key) const;
    bool contains(const EncodableValue &key) const;

    // Defined below EncodableValue: the entry type must be complete first.
    std::size_t size() const;
    bool empty() const;
    const std::vector<Entry> &entries() const { return m_entries; }
    std::vector<Entry>::const_iterator begin() const;
    std::vector<Entry>::const_iterator end() const;

    friend bool operator==(const EncodableMap &a, const EncodableMap &b);

private:
    std::vector<Entry> m_entries;
};

using EncodableVariant = std::variant<std::monostate,
                                      bool,
                                      std::int32_t,
                                      std::int64_t,
                                      double,
                                      QString,
                                      QByteArray,
                                      std::vector<std::int32_t>,
                                      std::vector<std::int64_t>,
                                      std::vector<float>,
                                      std::vector<double>,
                                      EncodableList,
                                      EncodableMap>;

// One value of the standard message format: null, bool, int32, int64, float64, string,
// the typed lists (bytes, int32, int64, float32, float64), list and map.
class EncodableValue : public EncodableVariant
{
public:
    using EncodableVariant::EncodableVariant;
    using EncodableVariant::operator=;

    EncodableValue() = default;
    EncodableValue(const char *text) : EncodableVariant(QString::fromUtf8(text)) {}
    EncodableValue(const char16_t *text) : EncodableVariant(QString::fromUtf16(text)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(*this); }

    template <typename T> bool is() const { return std::holds_alternative<T>(*this); }

    // The value when it holds a T, else nullptr.
    template <typename T> const T *as() const { return std::get_if<T>(this); }

    friend bool operator==(const EncodableValue &a, const EncodableValue &b)
    {
        return static_cast<const EncodableVariant &>(a) == static_cast<const EncodableVariant &>(b);
    }
    // Values have no order (maps are unordered). Deleted so that QMetaType does not reach
    // the variant's operator< and fail on EncodableMap.
    friend bool operator<(const EncodableValue &a, const EncodableValue &b) = delete;
};

inline EncodableMap::EncodableMap(std::initializer_list<Entry> entries)
{
    for (const Entry &entry : entries)
        insert(entry.first, entry.second);
}

inline bool EncodableMap::contains(const EncodableValue &key) const
{
    return find(key) != nullptr;
}

inline std::size_t EncodableMap::size() const
{
    return m_entries.size();
}

inline bool EncodableMap::empty() const
{
    return m_entries.empty();
}

inline std::vector<EncodableMap::Entry>::const_iterator EncodableMap::begin() const
{
    return m_entries.begin();
}

inline std::vector<EncodableMap::Entry>::const_iterator EncodableMap::end() const
{
    return m_entries.end();
}
