/*
 * Turns a stored failure into the text a page shows. failureMessage rethrows the exception to sort
 * it by type and hands API failures to apiFailureMessage, which tries the rejected session, then
 * the answer's own words, then the failure's message. An empty optional means the failure has no
 * wording here.
 */
#include "core/strings/failure_message.h"

#include "core/api/api_request_exception.h"
#include "core/auth/hosted_auth_exception.h"
#include "core/strings/app_strings.h"

using namespace Qt::StringLiterals;

std::optional<QString> failureMessage(const std::exception_ptr &failure,
                                      const AppStrings &texts,
                                      const QString &fallback,
                                      const FailureMessageOptions &options)
{
    // rethrow_exception needs a non-null pointer, so an empty one is answered before the try.
    if (!failure)
        return std::nullopt;
    try {
        std::rethrow_exception(failure);
    } catch (const ApiRequestException &api) {
        return apiFailureMessage(api, texts, options);
    } catch (const HostedAuthException &hosted) {
        return options.showHostedAuthMessage ? hosted.message() : fallback;
    } catch (const AppException &) {
        // Handlers are tried in order, so this general type has to stay below the more specific
        // ones.
        return fallback;
    } catch (...) {
        return std::nullopt;
    }
}

QString apiFailureMessage(const ApiRequestException &failure,
                          const AppStrings &texts,
                          const FailureMessageOptions &options)
{
    if (options.explainRejectedSession && dynamic_cast<const ApiLoginRequiredException *>(&failure))
        return rejectedSessionMessage(texts, failure.message());
    const std::optional<Json> &answer = failure.body();
    if (options.readAnswer && answer && answer->is_object()) {
        if (asksForCaptcha(answer))
            return options.captchaRequired;
        const Json *reason = JsonRead::find(*answer, "reason");
        // A missing, empty or non-text reason falls through to the failure's own message.
        if (reason && reason->is_string() && !reason->get<std::string>().empty())
            return utf8Text(reason->get_ref<const std::string &>());
    }
    return failure.message();
}

bool isConnectionFailure(const ApiRequestException &failure)
{
    // A status code means the server did answer; without a cause there is no transport kind to
    // read.
    if (failure.statusCode() || !failure.cause())
        return false;
    const HttpFailureKind kind = failure.cause()->kind();
    return kind == HttpFailureKind::connectionError || kind == HttpFailureKind::connectionTimeout;
}

QString rejectedSessionMessage(const AppStrings &texts, const QString &detail)
{
    if (detail == u"Login required"_s)
        return texts.apiRejectedSessionWith();
    return texts.apiRejectedSessionWith(detail);
}

bool asksForCaptcha(const std::optional<Json> &answer)
{
    // Checked here too, because callers may pass an answer that is absent or not a map.
    if (!answer || !answer->is_object())
        return false;
    const Json *error = JsonRead::find(*answer, "error");
    return error && error->is_string() && error->get<std::string>() == "captcha_token_required";
}
