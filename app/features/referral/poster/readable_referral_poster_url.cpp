/*
 * Rebuilds an absolute URL from its parsed host, path and query; text without a host, such as
 * "abc", returns unchanged.
 */
#include "features/referral/poster/readable_referral_poster_url.h"

#include <QUrl>

QString readableReferralPosterUrl(const QString &url)
{
    const QUrl parsed(url);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return url;
    QString readable = parsed.host() + parsed.path(QUrl::FullyEncoded);
    if (parsed.hasQuery())
        readable += u'?' + parsed.query(QUrl::FullyEncoded);
    return readable;
}
