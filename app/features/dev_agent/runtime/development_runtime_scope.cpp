/*
 * Turns the three texts that identify an account into a relative folder path.
 */
#include "features/dev_agent/runtime/development_runtime_scope.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// As JavaScript's encodeURIComponent: letters, digits and "-_.!~*'()" stay.
QString component(const QString &text)
{
    if (text == u"."_s)
        return u"%2E"_s;
    if (text == u".."_s)
        return u"%2E%2E"_s;
    return QString::fromLatin1(QUrl::toPercentEncoding(text, "!~*'()"));
}

} // namespace

QString developmentRuntimeScope(const QString &apiBaseUrl,
                                const QString &userId,
                                const QString &organizationId)
{
    return component(apiBaseUrl) + u'/' + component(userId) + u'/' + component(organizationId);
}
