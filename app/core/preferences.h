#pragma once

#include "core/json.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The application's key-value preferences: one JSON object in one file, rewritten
// atomically on every change. Keys are kept exactly as given; they hold dots, colons and
// URLs ("appearance.theme", "tavvi-submit:<id>"). Reads of a missing or mistyped value
// give nullopt. Writes return false when the file could not be written; the value is then
// still held for this run and the file keeps its previous, complete content. Setting a value
// equal to the stored one writes nothing, unless an earlier write failed.
class Preferences
{
public:
    // Opens the store at filePath, reading what is there (a missing or unreadable file
    // gives an empty store).
    static std::unique_ptr<Preferences> open(const QString &filePath);
    // A store that keeps its values in memory only, for tests; its writes always succeed.
    static std::unique_ptr<Preferences> inMemory();
    // "preferences.json" in the application's configuration directory.
    static QString defaultFilePath();

    // A prefix and identifiers joined by colons: key("tavvi-submit:", {"p1", "e2"}).
    static QString key(const QString &prefix, const QStringList &identifiers);

    bool contains(const QString &key) const;
    QStringList keys() const;

    std::optional<QString> string(const QString &key) const;
    std::optional<bool> boolean(const QString &key) const;
    std::optional<qint64> integer(const QString &key) const;
    std::optional<double> number(const QString &key) const;
    std::optional<QStringList> stringList(const QString &key) const;
    // The stored value as it is, or null.
    Json value(const QString &key) const;

    bool setString(const QString &key, const QString &value);
    bool setBoolean(const QString &key, bool value);
    bool setInteger(const QString &key, qint64 value);
    bool setNumber(const QString &key, double value);
    bool setStringList(const QString &key, const QStringList &value);
    bool setValue(const QString &key, Json value);
    bool remove(const QString &key);
    bool clear();

    // Reads the file again, dropping values whose write failed; a no-op for inMemory().
    void reload();

    const QString &filePath() const { return m_filePath; }

private:
    explicit Preferences(QString filePath);

    const Json *find(const QString &key) const;
    bool save();

    QString m_filePath;
    Json m_values = Json::object();
    // The last write failed: the memory holds values the file lacks, so no write is skipped.
    bool m_unsaved = false;
};
