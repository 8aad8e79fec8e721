/*
 * Reduces a URL to a canonical text and hashes that text into a file name. A parsable URL gets its
 * path, port and query normalised separately and joined again; other text only loses its fragment,
 * query and image extension. Changing a step gives the affected URLs new file names, and entries
 * stored under the old names are then no longer found.
 */
#include "core/images/image_disk_cache_key.h"

#include <QCryptographicHash>
#include <QList>
#include <QUrl>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// QUrl's tolerant parser silently turns a stray "%" into "%25"; such a text is not a URI.
bool hasBrokenPercentEscape(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != u'%')
            continue;
        // Both digits must lie inside the text: "50%" and "a%2" are broken, "a%20" is not.
        if (i + 2 >= text.size() || !isHexDigit(text.at(i + 1)) || !isHexDigit(text.at(i + 2)))
            return true;
    }
    return false;
}

QString cutBefore(const QString &text, QChar mark)
{
    const qsizetype at = text.indexOf(mark);
    return at < 0 ? text : text.left(at);
}

QString decodeQueryComponent(QString text)
{
    // The plus signs go first, so that an escaped plus survives: "a+b%2Bc" becomes "a b+c".
    text.replace(u'+', u' ');
    return QUrl::fromPercentEncoding(text.toLatin1());
}

// Everything but ALPHA, DIGIT and "-._~" percent-encoded, a space written as "+".
QString encodeQueryComponent(const QString &text)
{
    QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(text));
    encoded.replace(u"%20"_s, u"+"_s);
    return encoded;
}

QString canonicalQuery(const QString &encodedQuery)
{
    QList<std::pair<QString, QString>> parameters;
    for (const QString &part : encodedQuery.split(u'&', Qt::SkipEmptyParts)) {
        // Only the first equals sign separates, so "a=b=c" is the name "a" with the value "b=c".
        const qsizetype equals = part.indexOf(u'=');
        QString name = decodeQueryComponent(equals < 0 ? part : part.left(equals));
        QString value = equals < 0 ? QString() : decodeQueryComponent(part.mid(equals + 1));
        // Compared after decoding, so an escaped or upper-case spelling of the name is dropped
        // too.
        if (name.compare(u"session"_s, Qt::CaseInsensitive) == 0)
            continue;
        parameters.append({std::move(name), std::move(value)});
    }
    // By name, then a repeated parameter's values by value; QString compares code units.
    std::sort(parameters.begin(), parameters.end());

    QString query;
    for (const auto &[name, value] : std::as_const(parameters)) {
        if (!query.isEmpty())
            query += u'&';
        query += encodeQueryComponent(name);
        // A parameter without a value and one with an empty value come out alike:
        // "b=2&session=x&a=" gives "a&b=2".
        if (!value.isEmpty())
            query += u'=' + encodeQueryComponent(value);
    }
    return query;
}

int defaultPort(const QString &scheme)
{
    if (scheme == u"http"_s)
        return 80;
    if (scheme == u"https"_s)
        return 443;
    return -1;
}

} // namespace

ImageDiskCacheKey::ImageDiskCacheKey(QString identity, QString fileName)
    : m_identity(std::move(identity)), m_fileName(std::move(fileName))
{}

ImageDiskCacheKey ImageDiskCacheKey::fromUrl(const QString &url)
{
    QString identity = identityOf(url);
    const QByteArray digest =
        QCryptographicHash::hash(identity.toUtf8(), QCryptographicHash::Sha256).toHex();
    return ImageDiskCacheKey(std::move(identity), QString::fromLatin1(digest));
}

QString ImageDiskCacheKey::identityOf(const QString &url)
{
    const QString text = url.trimmed();
    QUrl uri(text);
    if (!uri.isValid() || hasBrokenPercentEscape(text))
        return stripImageExtension(cutBefore(cutBefore(text, u'#'), u'?'));

    uri = uri.adjusted(QUrl::NormalizePathSegments);
    // An explicit default port is dropped, so port 443 under https and no port at all give one
    // identity.
    if (uri.port() != -1 && uri.port() == defaultPort(uri.scheme()))
        uri.setPort(-1);
    // Assembled as text: handing the query back to QUrl would let it re-normalise escapes.
    // The "?" is always written, also when no parameter is left.
    const QString prefix = uri.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
                               .toString(QUrl::FullyEncoded);
    // For the path "/a/../logo.PNG" and the query "b=2&a=1" this appends "/logo?a=1&b=2" to the
    // scheme and host.
    return prefix + stripImageExtension(uri.path(QUrl::FullyEncoded)) + u'?' +
           canonicalQuery(uri.query(QUrl::FullyEncoded));
}

QString ImageDiskCacheKey::stripImageExtension(const QString &text)
{
    static const QStringList extensions{u"avif"_s,
                                        u"bmp"_s,
                                        u"gif"_s,
                                        u"heic"_s,
                                        u"heif"_s,
                                        u"jpeg"_s,
                                        u"jpg"_s,
                                        u"png"_s,
                                        u"svg"_s,
                                        u"webp"_s};
    const qsizetype dot = text.lastIndexOf(u'.');
    // A dot before the last slash belongs to a folder or host, as in "v1.2/logo", and a dot at the
    // end has no extension after it.
    if (dot < 0 || dot < text.lastIndexOf(u'/') || dot == text.size() - 1)
        return text;
    if (!extensions.contains(text.mid(dot + 1).toLower()))
        return text;
    return text.left(dot);
}
