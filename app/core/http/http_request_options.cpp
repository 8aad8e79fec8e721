/*
 * Builds a request's final address and decides which statuses it accepts. The path is resolved
 * against the base, then queryParameters join the query already there and the whole query is
 * written anew.
 */
#include "core/http/http_request_options.h"

#include <QUrlQuery>

namespace {

QString parameterText(const Json &value)
{
    // Strings go in bare because dump() would put them in quotes; other values use their JSON
    // text, so true becomes "true".
    if (value.is_string())
        return utf8Text(value.get_ref<const std::string &>());
    return QString::fromStdString(value.dump());
}

} // namespace

QUrl HttpRequestOptions::uri() const
{
    QUrl url(path);
    if (url.isRelative() && !baseUrl.isEmpty()) {
        // Joined as text, so a base with a path ("https://host/v1") keeps it.
        QString base = baseUrl.toString(QUrl::FullyEncoded);
        if (base.endsWith(u'/'))
            base.chop(1);
        url = QUrl(base + (path.startsWith(u'/') ? path : u'/' + path));
    }
    if (!queryParameters.is_object() || queryParameters.empty())
        return url;
    QUrlQuery query(url);
    for (const auto &[key, value] : queryParameters.items()) {
        const QString name = QString::fromStdString(key);
        if (value.is_null())
            continue;
        if (value.is_array()) {
            // For ids, [1, null, 2] gives ids=1&ids=2, and an empty array adds nothing.
            for (const Json &entry : value) {
                if (!entry.is_null())
                    query.addQueryItem(name, parameterText(entry));
            }
            continue;
        }
        query.addQueryItem(name, parameterText(value));
    }
    // QUrlQuery leaves "+" and "&" inside values as they are; encode them so the server
    // reads the value we meant.
    QString encoded;
    // Items are read decoded so that a %20 already in the address does not become %2520.
    for (const auto &[name, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (!encoded.isEmpty())
            encoded += u'&';
        encoded += QString::fromLatin1(QUrl::toPercentEncoding(name)) + u'=' +
                   QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
    url.setQuery(encoded, QUrl::StrictMode);
    return url;
}

bool HttpRequestOptions::acceptsStatus(int status) const
{
    // A caller's check replaces the default range entirely, so it can accept a 304 or refuse a
    // 204.
    if (validateStatus)
        return validateStatus(status);
    return status >= 200 && status < 300;
}
