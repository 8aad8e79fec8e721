#pragma once

#include "core/json.h"

#include <QList>
#include <QString>

#include <array>
#include <functional>

// The shared functions over a Tavvi project document: a Json object kept as the server sent
// it (key order and number kinds are contract; documents are compared by their JSON text).
// A value of the wrong JSON type where a rule needs one raises TavviTypeError.

// The style of an episode that names none.
inline constexpr char kTavviDefaultStyle[] = "xianxia-live-action";

// A copy of value when it is an object, else an empty object.
Json tavviMap(const Json &value);
// The value under key of an object, else null (never operator[] on a const Json).
const Json &tavviAt(const Json &object, std::string_view key);
// Copies of the object elements of value when it is an array (others skipped, order kept).
Json tavviRows(const Json &value);

// The deep copy of a document: what a JSON text round trip gives, order and kinds kept.
Json tavviCopy(const Json &document);

// Deep equality: maps in any order, lists by position, numbers by value (2 equals 2.0);
// {"a": null} differs from {}.
bool tavviSame(const Json &a, const Json &b);

// text without the leading and trailing white space of the document rules (U+0009..U+000D,
// U+0020, U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000,
// U+FEFF).
QString tavviTrimmed(const QString &text);

// Sixteen random bytes; tests replace the source with setTavviRandomSource.
using TavviRandomSource = std::function<std::array<quint8, 16>()>;
// A random version-4 UUID, lower-case 8-4-4-4-12.
QString tavviNewId();
// Replaces the random source of tavviNewId; an empty function restores the system generator.
void setTavviRandomSource(TavviRandomSource source);

// The new selection of shot ids, in the order of current: every id of current that is
// selected or was not eligible before.
QList<qint64> reconcileTavviSelection(const QList<qint64> &selected,
                                      const QList<qint64> &previous,
                                      const QList<qint64> &current);

// The id of an asset record: its text "id", else "asset-" and 16 hexadecimal digits of the
// SHA-256 of its name's JSON text.
QString tavviAssetId(const Json &asset);
