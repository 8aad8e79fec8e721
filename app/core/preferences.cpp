/*
 * Keeps one JSON object in memory and mirrors it to a file. The constructor loads the file, the
 * typed getters look a key up and check its JSON type, and the setters go through setValue(),
 * which skips unchanged values and otherwise calls save(). An empty path marks a memory-only
 * store, for which reload() and save() return early.
 */
#include "core/preferences.h"

#include "core/atomic_file.h"
#include "core/debug_printer.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

Preferences::Preferences(QString filePath) : m_filePath(std::move(filePath))
{
    reload();
}

std::unique_ptr<Preferences> Preferences::open(const QString &filePath)
{
    // std::make_unique cannot reach the private constructor, hence the plain new.
    return std::unique_ptr<Preferences>(new Preferences(filePath));
}

std::unique_ptr<Preferences> Preferences::inMemory()
{
    return std::unique_ptr<Preferences>(new Preferences(QString()));
}

QString Preferences::defaultFilePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("preferences.json"));
}

QString Preferences::key(const QString &prefix, const QStringList &identifiers)
{
    // No colon is added after the prefix, which brings its own: "tavvi-submit:" with p1 and e2
    // gives "tavvi-submit:p1:e2".
    return prefix + identifiers.join(QLatin1Char(':'));
}

const Json *Preferences::find(const QString &key) const
{
    return JsonRead::find(m_values, key.toStdString());
}

bool Preferences::contains(const QString &key) const
{
    return find(key) != nullptr;
}

QStringList Preferences::keys() const
{
    QStringList result;
    for (const auto &[key, value] : m_values.items())
        result.append(QString::fromStdString(key));
    return result;
}

std::optional<QString> Preferences::string(const QString &key) const
{
    const Json *value = find(key);
    if (!value || !value->is_string())
        return std::nullopt;
    return JsonRead::toString(*value);
}

std::optional<bool> Preferences::boolean(const QString &key) const
{
    const Json *value = find(key);
    if (!value || !value->is_boolean())
        return std::nullopt;
    return value->get<bool>();
}

std::optional<qint64> Preferences::integer(const QString &key) const
{
    const Json *value = find(key);
    // A value written as 3.0 is a floating-point number in JSON and gives nullopt here, while
    // number() accepts both 3 and 3.0.
    if (!value || !value->is_number_integer())
        return std::nullopt;
    return JsonRead::toInteger(*value);
}

std::optional<double> Preferences::number(const QString &key) const
{
    const Json *value = find(key);
    if (!value || !value->is_number())
        return std::nullopt;
    return value->get<double>();
}

std::optional<QStringList> Preferences::stringList(const QString &key) const
{
    const Json *value = find(key);
    if (!value || !value->is_array())
        return std::nullopt;
    QStringList result;
    for (const Json &entry : *value) {
        // One entry of another type rejects the whole list: ["a", 1] gives nullopt, not ["a"].
        if (!entry.is_string())
            return std::nullopt;
        result.append(JsonRead::toString(entry));
    }
    return result;
}

Json Preferences::value(const QString &key) const
{
    const Json *value = find(key);
    // A missing key and a stored null look the same here; contains() tells them apart.
    return value ? *value : Json();
}

bool Preferences::setString(const QString &key, const QString &value)
{
    return setValue(key, value);
}

bool Preferences::setBoolean(const QString &key, bool value)
{
    return setValue(key, value);
}

bool Preferences::setInteger(const QString &key, qint64 value)
{
    return setValue(key, value);
}

bool Preferences::setNumber(const QString &key, double value)
{
    return setValue(key, value);
}

bool Preferences::setStringList(const QString &key, const QStringList &value)
{
    Json list = Json::array();
    for (const QString &entry : value)
        list.push_back(entry);
    return setValue(key, std::move(list));
}

bool Preferences::setValue(const QString &key, Json value)
{
    // The lookup inserts null under a missing key. The null test below therefore keeps a null set
    // on a new key from passing as unchanged, at the price of writing again when a stored null is
    // set to null.
    Json &stored = m_values[key.toStdString()];
    // Rewriting the whole file for an unchanged value would cost a write per poll.
    if (!m_unsaved && stored == value && !stored.is_null())
        return true;
    stored = std::move(value);
    return save();
}

bool Preferences::remove(const QString &key)
{
    // Removing a key that is not there counts as success.
    if (m_values.erase(key.toStdString()) == 0)
        return true;
    return save();
}

bool Preferences::clear()
{
    m_values = Json::object();
    return save();
}

void Preferences::reload()
{
    // A memory-only store has nothing to read back, so its values stay.
    if (m_filePath.isEmpty())
        return;
    // Reset before the file is opened, so that a missing file leaves an empty store and not the
    // old values.
    m_values = Json::object();
    m_unsaved = false;
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    std::optional<Json> stored = parseJson(file.readAll());
    // Valid JSON of another kind, such as [1], is refused as well, because the key lookups need
    // m_values to be an object.
    if (stored && stored->is_object())
        m_values = std::move(*stored);
    else
        debugPrint(QStringLiteral("[preferences] ignoring unreadable file ") + m_filePath);
}

bool Preferences::save()
{
    if (m_filePath.isEmpty())
        return true;
    QString error;
    if (!writeFileAtomically(m_filePath, toJsonBytes(m_values), &error)) {
        debugPrint(QStringLiteral("[preferences] ") + error);
        // The flag makes setValue() write even an equal value next time. Since each save writes
        // the whole object, one later success also stores what failed here.
        m_unsaved = true;
        return false;
    }
    m_unsaved = false;
    return true;
}
