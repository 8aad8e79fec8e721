/*
 * Checks untyped JSON values one at a time and turns them into plain values, with a
 * caller-supplied fallback or an empty container when the type or content is wrong. The fallbacks
 * go back unchecked, so callers must pass ones that already meet the rules. The object and list
 * readers hand out references and pointers into the caller's JSON, which has to outlive them.
 */
#include "features/referral/poster/referral_poster_read.h"

#include <algorithm>
#include <cmath>

namespace ReferralPosterRead {

namespace {

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool isIdCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'_' || c == u'-';
}

// ASCII letters only: a case-insensitive match that folds "K" (Kelvin) into "k" is not wanted.
QChar asciiLower(QChar c)
{
    return c >= u'A' && c <= u'Z' ? QChar(c.unicode() + 32) : c;
}

// Only text is folded, so prefix has to be written in lower case; an upper-case letter in it would
// never match.
bool startsWithAsciiInsensitive(QStringView text, QStringView prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        if (asciiLower(text[i]) != prefix[i])
            return false;
    }
    return true;
}

} // namespace

QString string(const Json *value, const QString &fallback)
{
    if (value == nullptr || !value->is_string())
        return fallback;
    QString text = utf8Text(value->get_ref<const std::string &>());
    if (text.size() > kMaxTextLength)
        text.truncate(kMaxTextLength);
    return text;
}

double number(const Json *value, double fallback, double min, double max)
{
    if (value == nullptr || !value->is_number())
        return fallback;
    const double number = value->get<double>();
    // std::clamp would pass a NaN through unchanged, so it has to be caught before.
    if (!std::isfinite(number))
        return fallback;
    return std::clamp(number, min, max);
}

QString color(const Json *value, const QString &fallback)
{
    if (value == nullptr || !value->is_string())
        return fallback;
    const std::string &text = value->get_ref<const std::string &>();
    if (text.size() != 7 || text[0] != '#')
        return fallback;
    // Latin-1 gives one QChar per byte, so the bytes of a multi-byte UTF-8 character turn into
    // non-hex characters and fail below.
    const QString color = QString::fromLatin1(text.data(), qsizetype(text.size()));
    if (!std::all_of(color.cbegin() + 1, color.cend(), isHexDigit))
        return fallback;
    return color.toLower();
}

QString choice(const Json *value, const QStringList &allowed, const QString &fallback)
{
    if (value == nullptr || !value->is_string())
        return fallback;
    const QString text = utf8Text(value->get_ref<const std::string &>());
    return allowed.contains(text, Qt::CaseSensitive) ? text : fallback;
}

QString asset(const Json *value, const QString &fallback)
{
    if (value == nullptr || !value->is_string())
        return fallback;
    const QString text = utf8Text(value->get_ref<const std::string &>());
    // A cut path or data URI would no longer stand for the same image, so an overlong one is
    // refused where string() would shorten it.
    if (text.size() > kMaxTextLength)
        return fallback;
    if (text.isEmpty() || text.startsWith(u'/') || isImageDataUri(text))
        return text;
    return fallback;
}

bool boolean(const Json *value, bool fallback)
{
    return value != nullptr && value->is_boolean() ? value->get<bool>() : fallback;
}

const Json &map(const Json *value)
{
    // Static, so the returned reference stays valid after the call.
    static const Json empty = Json::object();
    return value != nullptr && value->is_object() ? *value : empty;
}

QList<const Json *> list(const Json *value)
{
    QList<const Json *> entries;
    if (value == nullptr || !value->is_array())
        return entries;
    for (const Json &entry : *value) {
        if (entry.is_object())
            entries.append(&entry);
    }
    return entries;
}

QString safeId(const QString &value, const QString &fallback)
{
    QString id = value;
    // "a b" and "a/b" both become "a-b", so different values can end up with the same id.
    for (QChar &c : id) {
        if (!isIdCharacter(c))
            c = u'-';
    }
    return id.isEmpty() ? fallback : id;
}

bool isImageDataUri(QStringView text)
{
    // The closing ";" is part of the match, so a longer type name that merely begins with "png"
    // fails, as does a URI with a comma right after the type.
    static const QStringView kPrefixes[] = {
        u"data:image/png;",
        u"data:image/jpg;",
        u"data:image/jpeg;",
        u"data:image/webp;",
        u"data:image/gif;",
        u"data:image/svg+xml;",
    };
    return std::any_of(std::cbegin(kPrefixes), std::cend(kPrefixes), [text](QStringView prefix) {
        return startsWithAsciiInsensitive(text, prefix);
    });
}

} // namespace ReferralPosterRead
