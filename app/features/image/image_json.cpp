/*
 * Reads integers leniently and finds the first usable of two keys for the image records. A JSON
 * number is truncated, while anything else goes through its text form and a strict digit check;
 * the caller's fallback ends both paths.
 */
#include "features/image/image_json.h"

namespace ImageStudio::ImageJson {

namespace {

// An optional sign and decimal digits, nothing else besides surrounding spaces.
std::optional<qint64> parseDecimalInteger(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i);
        // A sign counts only in front of something: "-12" passes, while "-" alone and "1-2" are
        // refused.
        const bool sign = i == 0 && (c == u'-' || c == u'+') && trimmed.size() > 1;
        if (!sign && (c < u'0' || c > u'9'))
            return std::nullopt;
    }
    bool ok = false;
    // Digits alone can still exceed 64 bits; ok is then false and the result is nullopt.
    const qint64 parsed = trimmed.toLongLong(&ok);
    return ok ? std::optional<qint64>(parsed) : std::nullopt;
}

} // namespace

const Json *firstPresent(const Json &json, std::string_view first, std::string_view second)
{
    return JsonRead::firstPresent(json, {first, second});
}

qint64 intValue(const Json *value, qint64 fallback)
{
    if (value == nullptr)
        return fallback;
    if (value->is_number())
        return JsonValueRead::truncatedInteger(*value).value_or(fallback);
    return parseDecimalInteger(JsonValueRead::textForm(value)).value_or(fallback);
}

} // namespace ImageStudio::ImageJson
