/*
 * Derives the keys that hide a reported item and the JSON object posted for the report, both from
 * the fields the screen filled in. payload() takes its keys from visibilityKeys(), so what is
 * posted and what is hidden locally name the item alike. contentText() feeds both the posted
 * content and the hash in the content key, but only the posted copy is ever shortened.
 */
#include "core/reporting/content_report_target.h"

#include <QCryptographicHash>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// The set only answers whether a key was seen; the list keeps the order of first appearance, so
// {b, a, b} gives {b, a}.
QStringList withoutDuplicates(const QStringList &keys)
{
    QStringList unique;
    QSet<QString> seen;
    for (const QString &key : keys) {
        if (!seen.contains(key)) {
            seen.insert(key);
            unique.append(key);
        }
    }
    return unique;
}

QStringList nonEmpty(const QStringList &keys)
{
    QStringList kept;
    for (const QString &key : keys) {
        if (!key.isEmpty())
            kept.append(key);
    }
    return kept;
}

} // namespace

bool isUnhashedContentReportSurface(const QString &surface)
{
    return surface == u"workspace_message"_s || surface == u"chat_media"_s ||
           surface == u"storage_media"_s || surface == u"video_history"_s;
}

QString ContentReportTarget::contentText() const
{
    if (content.is_string())
        return utf8Text(content.get_ref<const std::string &>());
    return QString::fromUtf8(toJsonBytes(content));
}

QStringList ContentReportTarget::visibilityKeys() const
{
    QStringList keys = extraVisibilityKeys;
    const QStringList stored = nonEmpty(storageKeys);
    for (const QString &key : stored)
        keys.append(u"media:"_s + key);
    const bool unhashed = isUnhashedContentReportSurface(surface);
    // With surface "image_result", reference "7" and storage keys {"", "a"} the result is
    // "media:a" alone; "chat_media" adds "content:chat_media:7". Without a usable storage key,
    // "image_result" gets "content:image_result:7:" and 64 hex digits.
    if (unhashed || stored.isEmpty()) {
        QString contentKey = u"content:"_s + surface + u':' + reference;
        if (!unhashed) {
            // The digest covers the whole text, so items that differ only beyond the length limit
            // still get different keys.
            const QByteArray digest =
                QCryptographicHash::hash(contentText().toUtf8(), QCryptographicHash::Sha256);
            contentKey += u':' + QString::fromLatin1(digest.toHex());
        }
        keys.append(contentKey);
    }
    return keys;
}

Json ContentReportTarget::payload(const QString &reportId,
                                  const QString &reasonCode,
                                  const QString &details) const
{
    const QString text = contentText();
    const bool truncated = text.size() > kMaxContentLength;
    QString sent = text;
    if (truncated) {
        // text.at(cut) below stays in range because a truncated text is longer than the limit. A
        // pair on units 99,999 and 100,000 moves the cut to 99,999.
        qsizetype cut = kMaxContentLength;
        // Never leave half of a surrogate pair at the end.
        if (text.at(cut - 1).isHighSurrogate() && text.at(cut).isLowSurrogate())
            --cut;
        sent = text.left(cut);
    }
    Json visibility = Json::array();
    for (const QString &key : withoutDuplicates(visibilityKeys()))
        visibility.push_back(key);
    Json storage = Json::array();
    // Empty and repeated keys go before the cap is applied, so they take none of the 20 places.
    for (const QString &key : withoutDuplicates(nonEmpty(storageKeys)).mid(0, kMaxStorageKeys))
        storage.push_back(key);
    return Json{{"id", reportId},
                {"surface", surface},
                {"reference", reference},
                {"content", sent},
                {"truncated", truncated},
                {"visibility_keys", std::move(visibility)},
                {"storage_keys", std::move(storage)},
                {"reason", reasonCode},
                {"details", details.trimmed()}};
}
