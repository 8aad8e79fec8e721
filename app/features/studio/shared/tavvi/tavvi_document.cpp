/*
 * Holds the basic operations other Tavvi code uses on JSON documents: tolerant reading,
 * comparison, trimming, ids and selections. Readers go through tavviAt, which answers a missing
 * key or a value that is not an object with one shared null, so callers can chain lookups without
 * checking each level. The only changeable state is the random source behind tavviNewId.
 */
#include "features/studio/shared/tavvi/tavvi_document.h"

#include "features/studio/shared/tavvi/tavvi_type_error.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// tavviAt returns this by reference, so it has to outlive every caller's use of the result.
const Json kNull;

std::array<quint8, 16> systemRandomBytes()
{
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    std::array<quint8, 16> bytes{};
    // Takes four bytes from each word, lowest first: byte 5 is word 1 shifted right by 8.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = quint8(words[i / 4] >> (8 * (i % 4)));
    return bytes;
}

TavviRandomSource &randomSource()
{
    static TavviRandomSource source;
    return source;
}

bool isTrimmedSpace(char16_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

} // namespace

Json tavviMap(const Json &value)
{
    return value.is_object() ? value : Json::object();
}

// The result refers into object, so it must not be kept after object is changed or destroyed.
const Json &tavviAt(const Json &object, std::string_view key)
{
    if (!object.is_object())
        return kNull;
    const auto found = object.find(key);
    return found == object.end() ? kNull : *found;
}

Json tavviRows(const Json &value)
{
    Json rows = Json::array();
    if (!value.is_array())
        return rows;
    for (const Json &element : value) {
        if (element.is_object())
            rows.push_back(element);
    }
    return rows;
}

Json tavviCopy(const Json &document)
{
    // A Json copy is already deep and keeps order and number kinds, as the text round trip.
    return tavviMap(document);
}

bool tavviSame(const Json &a, const Json &b)
{
    if (a.is_object() && b.is_object()) {
        if (a.size() != b.size())
            return false;
        // With equal sizes and unique keys, finding each key of a in b is enough; b needs no pass
        // of its own.
        for (auto entry = a.begin(); entry != a.end(); ++entry) {
            const auto other = b.find(entry.key());
            if (other == b.end() || !tavviSame(entry.value(), *other))
                return false;
        }
        return true;
    }
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i) {
            if (!tavviSame(a.at(i), b.at(i)))
                return false;
        }
        return true;
    }
    if (a.is_structured() || b.is_structured())
        return false;
    // nlohmann casts an unsigned value to signed when it meets a signed one, which would make
    // 2^64 - 1 equal -1; a negative integer never equals an unsigned one.
    if ((a.is_number_unsigned() && b.is_number_integer() && !b.is_number_unsigned()) ||
        (b.is_number_unsigned() && a.is_number_integer() && !a.is_number_unsigned())) {
        // The sign is tested before the cast, so -1 is rejected while a signed 5 equals an
        // unsigned 5.
        const Json &signedValue = a.is_number_unsigned() ? b : a;
        const Json &unsignedValue = a.is_number_unsigned() ? a : b;
        const qint64 value = signedValue.get<qint64>();
        return value >= 0 && quint64(value) == unsignedValue.get<quint64>();
    }
    // Otherwise nlohmann compares numbers of different kinds by value, the rest by kind.
    return a == b;
}

QString tavviTrimmed(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    // For a text of white space only, start reaches end, the second loop does not run and the
    // result is empty.
    while (start < end && isTrimmedSpace(text.at(start).unicode()))
        ++start;
    while (end > start && isTrimmedSpace(text.at(end - 1).unicode()))
        --end;
    return text.mid(start, end - start);
}

QString tavviNewId()
{
    std::array<quint8, 16> bytes = randomSource() ? randomSource()() : systemRandomBytes();
    // Sets the UUID's version and variant bits and leaves the rest random: 0xFF becomes 0x4F here
    // and 0xBF in byte 8.
    bytes[6] = quint8((bytes[6] & 0x0F) | 0x40);
    bytes[8] = quint8((bytes[8] & 0x3F) | 0x80);
    const QByteArray hex =
        QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())).toHex();
    const QString digits = QString::fromLatin1(hex);
    return digits.mid(0, 8) + u'-' + digits.mid(8, 4) + u'-' + digits.mid(12, 4) + u'-' +
           digits.mid(16, 4) + u'-' + digits.mid(20, 12);
}

void setTavviRandomSource(TavviRandomSource source)
{
    randomSource() = std::move(source);
}

QList<qint64> reconcileTavviSelection(const QList<qint64> &selected,
                                      const QList<qint64> &previous,
                                      const QList<qint64> &current)
{
    const QSet<qint64> chosen(selected.begin(), selected.end());
    const QSet<qint64> before(previous.begin(), previous.end());
    QList<qint64> result;
    QSet<qint64> taken;
    // With selected 1 and 3, previous 1, 2 and 3, and current 2, 3 and 4, the result is 3 and 4: 2
    // had been deselected, 4 is new and 1 is gone. A repeated id is taken once.
    for (const qint64 id : current) {
        if ((chosen.contains(id) || !before.contains(id)) && !taken.contains(id)) {
            result.append(id);
            taken.insert(id);
        }
    }
    return result;
}

QString tavviAssetId(const Json &asset)
{
    const Json &id = tavviAt(asset, "id");
    if (id.is_string())
        return id.get<QString>();
    if (!id.is_null())
        throw TavviTypeError(u"The asset id is not text."_s);
    // Without a stored id, the id follows from the name alone: records with equal names share it,
    // and renaming such a record changes it.
    const QByteArray name = toJsonBytes(tavviAt(asset, "name"));
    const QByteArray digest = QCryptographicHash::hash(name, QCryptographicHash::Sha256).toHex();
    return u"asset-"_s + QString::fromLatin1(digest.left(16));
}
