#pragma once

#include "core/json.h"

#include <QString>

#include <exception>
#include <optional>

class ApiRequestException;
class AppStrings;

// How a page words the failures that have their own text; each page keeps the rules its
// product asks for.
struct FailureMessageOptions
{
    // An ApiLoginRequiredException reads as rejectedSessionMessage instead of its message.
    bool explainRejectedSession = false;
    // An API failure whose decoded answer is a map speaks for itself: an "error" of
    // "captcha_token_required" gives captchaRequired, a non-empty "reason" text gives that text.
    bool readAnswer = false;
    QString captchaRequired;
    // The hosted authentication service's refusal is shown as it comes; without this it
    // reads as the fallback.
    bool showHostedAuthMessage = true;
};

// The message a page shows for failure, the first rule that applies:
//  1. an API failure (ApiRequestException and its kinds): apiFailureMessage;
//  2. a refusal of the hosted authentication service: its message (see the options);
//  3. any other failure of the exception kind (AppException): fallback.
// None for anything else: a program error, which the caller passes on.
std::optional<QString> failureMessage(const std::exception_ptr &failure,
                                      const AppStrings &texts,
                                      const QString &fallback,
                                      const FailureMessageOptions &options = {});

// The first rule alone: the session rejected, the answer's own words or the failure's message.
QString apiFailureMessage(const ApiRequestException &failure,
                          const AppStrings &texts,
                          const FailureMessageOptions &options = {});

// Whether the server could not be reached or the connection broke: refused, unreachable,
// reset, or not connected within the connect limit. Pages show cannotConnectMessage for it
// rather than the transport's own English words.
bool isConnectionFailure(const ApiRequestException &failure);

// "Signed in, but the API did not accept this session yet. ...", followed by detail unless
// it is empty or the client's default "Login required".
QString rejectedSessionMessage(const AppStrings &texts, const QString &detail);

// Whether a decoded error answer asks for a captcha: a map whose "error" is
// "captcha_token_required".
bool asksForCaptcha(const std::optional<Json> &answer);
