#include "features/auth/captcha/captcha_callback_result.h"

#include <QStringList>

namespace {

// A query value as a web page writes it with URLSearchParams: "+" stands for a blank.
QString decodedComponent(QString text)
{
    text.replace(QLatin1Char('+'), QLatin1Char(' '));
    return QUrl::fromPercentEncoding(text.toUtf8());
}

// The first value of name, none when the query does not name it.
std::optional<QString> queryValue(const QUrl &url, const QString &name)
{
    const QStringList pairs =
        url.query(QUrl::FullyEncoded).split(QLatin1Char('&'), Qt::SkipEmptyParts);
    for (const QString &pair : pairs) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        const QString key = decodedComponent(equals < 0 ? pair : pair.left(equals));
        if (key == name)
            return equals < 0 ? QString() : decodedComponent(pair.mid(equals + 1));
    }
    return std::nullopt;
}

} // namespace

std::optional<CaptchaCallbackResult> parseCaptchaCallback(const QUrl &url, const QUrl &callbackUri)
{
    if (!url.isValid() || url.scheme() != callbackUri.scheme() ||
        url.host() != callbackUri.host() || url.path() != callbackUri.path())
        return std::nullopt;
    if (const std::optional<QString> error = queryValue(url, QStringLiteral("error"));
        error && !error->trimmed().isEmpty())
        return CaptchaCallbackResult{};
    const QString token = queryValue(url, QStringLiteral("token")).value_or(QString()).trimmed();
    if (token.isEmpty())
        return CaptchaCallbackResult{};
    return CaptchaCallbackResult{token};
}
