#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// What the challenge page sent back on the callback URL; no token means the callback came
// but carried nothing usable (an error, or an empty token).
struct CaptchaCallbackResult
{
    std::optional<QString> token;
};

// A result when url is the callback exactly (scheme and host, already lower case after
// parsing, and the path, compared as is: "/" is not the callback's empty path); none for any
// other URL. An "error" wins over a token; tokens come trimmed, never empty.
std::optional<CaptchaCallbackResult> parseCaptchaCallback(const QUrl &url, const QUrl &callbackUri);
