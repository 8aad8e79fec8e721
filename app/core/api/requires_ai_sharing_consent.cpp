/*
 * Decides from the verb and path alone, in order: a writing verb, no exempt last segment, then an
 * AI path prefix.
 */
#include "core/api/requires_ai_sharing_consent.h"

#include <QRegularExpression>
#include <QUrl>

bool requiresAiSharingConsent(const QByteArray &method, const QString &path)
{
    const QByteArray verb = method.toUpper();
    if (verb != "POST" && verb != "PUT" && verb != "PATCH")
        return false;
    // The query is dropped, so "/api/chat/1/stop?x=1" still ends in an exempt segment.
    const QString component = QUrl(path).path();
    static const QRegularExpression exempt(
        QStringLiteral("/(cancel|stop|feedback|reports|read|archive)$"));
    if (exempt.match(component).hasMatch())
        return false;
    // The (?:/|$) endings match whole segments: "/api/chat" and "/api/chat/1" count,
    // "/api/chatter" does not.
    static const QRegularExpression aiWrite(
        QStringLiteral("^/api/(chat(?:/|$)|assistant(?:/|$)|media(?:/|$)|studio(?:/|$)|"
                       "livekit(?:/|$)|agents(?:/|$)|marketplace(?:/|$)|"
                       "marketing/poster-design(?:/|$))"));
    return aiWrite.match(component).hasMatch();
}
