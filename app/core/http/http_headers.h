#pragma once

#include "core/json.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// Header fields in the order they were set. Names compare without regard to case, as HTTP
// defines them; a name keeps the spelling it was first set with.
class HttpHeaders
{
public:
    using Entry = std::pair<QString, QString>;

    HttpHeaders() = default;
    HttpHeaders(std::initializer_list<Entry> entries);

    // Replaces the value of an existing field with the same name.
    void set(const QString &name, const QString &value);
    // Adds another field line, for answers that repeat a header.
    void append(const QString &name, const QString &value);
    void remove(const QString &name);
    bool contains(const QString &name) const;
    // The value (repeated fields joined with ", "), or none.
    std::optional<QString> value(const QString &name) const;

    // Every field of other replaces the one of the same name here.
    void merge(const HttpHeaders &other);

    const QList<Entry> &entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.isEmpty(); }

    // An object of name to value, repeated fields joined.
    Json toJson() const;

    bool operator==(const HttpHeaders &) const = default;

private:
    QList<Entry> m_entries;
};
