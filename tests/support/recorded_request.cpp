/*
 * Looks up values in a recorded request by scanning its lists in order, so a repeated name gives
 * its first value. The methods that return bool tell an absent item from one with an empty value.
 */
#include "recorded_request.h"

QString RecordedRequest::queryValue(QStringView name) const
{
    for (const auto &[itemName, value] : query) {
        if (itemName == name)
            return value;
    }
    return {};
}

bool RecordedRequest::hasQueryItem(QStringView name) const
{
    for (const auto &item : query) {
        if (item.first == name)
            return true;
    }
    return false;
}

QByteArray RecordedRequest::header(QByteArrayView name) const
{
    // The stored names are lower-case already, so only the wanted one is converted.
    const QByteArray wanted = name.toByteArray().toLower();
    for (const auto &[headerName, value] : headers) {
        if (headerName == wanted)
            return value;
    }
    return {};
}

bool RecordedRequest::hasHeader(QByteArrayView name) const
{
    const QByteArray wanted = name.toByteArray().toLower();
    for (const auto &item : headers) {
        if (item.first == wanted)
            return true;
    }
    return false;
}

nlohmann::ordered_json RecordedRequest::json() const
{
    if (body.isEmpty())
        return nullptr;
    auto parsed = nlohmann::ordered_json::parse(body.cbegin(), body.cend(), nullptr, false);
    // With exceptions turned off, a bad body comes back as a discarded value, turned here into
    // null.
    if (parsed.is_discarded())
        return nullptr;
    return parsed;
}
