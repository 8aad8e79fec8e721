#pragma once

#include "core/json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// The lenient readers every field of a poster design goes through. None of them fails: a
// missing (nullptr), mistyped or out-of-range value gives the fallback.
namespace ReferralPosterRead {

// Texts and asset references longer than this (in UTF-16 units) are cut or refused.
inline constexpr qsizetype kMaxTextLength = 1'500'000;

// A JSON text cut to kMaxTextLength.
QString string(const Json *value, const QString &fallback);
// A finite JSON number clamped to min..max; the fallback is returned as it is, not clamped.
double number(const Json *value, double fallback, double min, double max);
// "#" and six hexadecimal digits, in lower case.
QString color(const Json *value, const QString &fallback);
// One of allowed, compared case-sensitively.
QString choice(const Json *value, const QStringList &allowed, const QString &fallback);
// Empty, a path starting with "/", or an image data URI, of at most kMaxTextLength.
QString asset(const Json *value, const QString &fallback);
// Only a JSON boolean.
bool boolean(const Json *value, bool fallback);
// The object itself, else an empty object.
const Json &map(const Json *value);
// The object entries of a list, in order.
QList<const Json *> list(const Json *value);
// Each single character outside "a-zA-Z0-9_-" replaced by "-"; the fallback when empty.
QString safeId(const QString &value, const QString &fallback);

// "data:image/" and one of png, jpg, jpeg, webp, gif or svg+xml, then ";", in any case.
bool isImageDataUri(QStringView text);

} // namespace ReferralPosterRead
