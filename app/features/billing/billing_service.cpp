/*
 * Turns the billing endpoints' JSON replies into models, checked JSON or a checkout address. Each
 * load is a coroutine that awaits the API client, inspects the reply and then converts it. How
 * strict the check is depends on the use: payments drop entries they cannot use, while top-up
 * tiers, previews and checkout addresses are refused as a whole by an exception. The small helpers
 * at the top hold the shape checks shared by these calls. No call depends on an earlier one, as
 * the service keeps no state between them.
 */
#include "features/billing/billing_service.h"

#include "core/api/api_client.h"
#include "core/api/api_request_exception.h"

#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString kLoadFailed = u"billing_load_failed"_s;
const QString kPackNotReady = u"credit_pack_not_ready"_s;
const QString kUrlMissing = u"billing_topup_url_missing"_s;

// A reply without a body reads as an empty object where that is harmless.
Json objectOrEmpty(const Json &body)
{
    return body.is_null() ? Json::object() : body;
}

// The string test must precede get_ref, which throws a type error on a value of another type. A
// missing or non-string mode thus counts as another mode.
bool isCreditPackMode(const Json &body)
{
    const Json *mode = JsonRead::find(body, "mode");
    return mode && mode->is_string() && mode->get_ref<const std::string &>() == "credit_pack";
}

// A JSON number (never a numeric text) that is finite.
std::optional<double> finiteNumber(const Json &object, std::string_view key)
{
    const Json *value = JsonRead::find(object, key);
    if (!value || !value->is_number())
        return std::nullopt;
    const double number = value->get<double>();
    // Infinity would pass the comparisons made by the callers, for instance as an upper bound of a
    // tier, so it is treated like a missing number.
    if (!std::isfinite(number))
        return std::nullopt;
    return number;
}

bool isUsableTier(const Json &tier)
{
    if (!tier.is_object())
        return false;
    const std::optional<double> minUsd = finiteNumber(tier, "minUsd");
    const std::optional<double> maxUsd = finiteNumber(tier, "maxUsd");
    const std::optional<double> bonusPct = finiteNumber(tier, "bonusPct");
    // The optionals are tested before they are dereferenced. A tier from 50 to 99 with a bonus of
    // 0 passes; one from 50 to 40 fails because its range is reversed, and one starting at 0 fails
    // because the minimum must be above zero.
    return minUsd && maxUsd && bonusPct && *minUsd > 0 && *maxUsd >= *minUsd && *bonusPct >= 0;
}

bool isUsablePreview(const Json &preview)
{
    // The mode and a genuine boolean for purchasable come first; a text such as "true" is refused.
    // Points, where they are looked at, must be finite and not negative, though zero is accepted.
    if (!isCreditPackMode(preview))
        return false;
    const Json *purchasable = JsonRead::find(preview, "purchasable");
    if (!purchasable || !purchasable->is_boolean())
        return false;
    if (!purchasable->get<bool>())
        return true;
    for (const std::string_view key : {"issuedPoints", "basePoints", "bonusPoints"}) {
        const std::optional<double> points = finiteNumber(preview, key);
        if (!points || *points < 0)
            return false;
    }
    return true;
}

} // namespace

BillingService::BillingService(ApiClient &apiClient) : m_apiClient(apiClient)
{}

// The language code is taken by value because the coroutine may resume after the caller's argument
// is gone. The other calls with parameters do the same.
QCoro::Task<BillingSummary> BillingService::loadSummary(QString languageCode)
{
    // Named, not temporaries inside co_await: g++ 12 destroys those twice.
    ApiCallOptions options;
    options.headers.set(u"accept-language"_s, languageCode);
    const HttpResponse summary = co_await m_apiClient.get(u"/api/billing"_s, std::move(options));
    Json body = objectOrEmpty(summary.json());
    // The first reply decides whether a second request is made. In the credit-pack route the lots
    // are required: a reply in another mode fails the whole load instead of giving a summary
    // without lots.
    if (BillingSummary::isCreditPackRoute(body)) {
        const HttpResponse lots = co_await m_apiClient.get(u"/api/billing/credit-lots"_s);
        if (!isCreditPackMode(lots.json()))
            throw ApiRequestException(kLoadFailed);
        // Indexing by key throws on JSON that is neither an object nor null, so the lots are added
        // just to an object. They must be in place before fromJson, which receives the merged
        // body.
        if (body.is_object())
            body["creditLots"] = lots.json();
    }
    co_return BillingSummary::fromJson(body);
}

QCoro::Task<QList<PaymentRecord>> BillingService::loadPayments()
{
    const HttpResponse response = co_await m_apiClient.get(u"/api/billing/payments"_s);
    QList<PaymentRecord> payments;
    const Json *list = JsonRead::find(response.json(), "payments");
    // A reply without a payments array reads as an empty history, not as a failure.
    if (!list || !list->is_array())
        co_return payments;
    for (const Json &entry : *list) {
        if (!entry.is_object())
            continue;
        PaymentRecord payment = PaymentRecord::fromJson(entry);
        // Payments without an id are left out, so one incomplete entry does not cost the rest of
        // the history.
        if (!payment.id.isEmpty())
            payments.append(std::move(payment));
    }
    co_return payments;
}

QCoro::Task<BillingPlatformFeatures> BillingService::loadPlatformFeatures()
{
    const HttpResponse response = co_await m_apiClient.get(u"/api/platform/features"_s);
    co_return BillingPlatformFeatures::fromJson(objectOrEmpty(response.json()));
}

QCoro::Task<CouponHistory> BillingService::loadCouponHistory()
{
    const HttpResponse response = co_await m_apiClient.get(u"/api/marketing/coupons/history"_s);
    co_return CouponHistory::fromJson(objectOrEmpty(response.json()));
}

QCoro::Task<QList<Json>> BillingService::loadTopupTiers()
{
    const HttpResponse response = co_await m_apiClient.get(u"/api/billing/topup/tiers"_s);
    const Json &body = response.json();
    const Json *tiers = JsonRead::find(body, "tiers");
    if (!isCreditPackMode(body) || !tiers || !tiers->is_array())
        throw ApiRequestException(kPackNotReady);
    QList<Json> checked;
    // Unlike the payments, a single unusable tier rejects the whole reply, so callers never get a
    // partial price table. An empty array passes and gives an empty list.
    for (const Json &tier : *tiers) {
        if (!isUsableTier(tier))
            throw ApiRequestException(kPackNotReady);
        checked.append(tier);
    }
    co_return checked;
}

QString BillingService::amountQueryText(const Json &amountUsd)
{
    // The JSON type chooses the form: integer 50 becomes "50" from its own dump, real 12.5 becomes
    // "12.5". Anything that is not a number gives an empty text.
    if (amountUsd.is_number_integer())
        return QString::fromStdString(amountUsd.dump());
    if (amountUsd.is_number()) {
        // The shortest text that reads back as the same number.
        return QString::number(amountUsd.get<double>(), 'g', QLocale::FloatingPointShortest);
    }
    return QString();
}

QCoro::Task<Json> BillingService::previewTopup(Json amountUsd)
{
    ApiCallOptions options;
    options.queryParameters = Json::object({{"amount", amountQueryText(amountUsd)}});
    const HttpResponse response =
        co_await m_apiClient.get(u"/api/billing/topup/pack-preview"_s, std::move(options));
    const Json &preview = response.json();
    // The check runs before the preview is handed on, so a caller that gets a value can rely on
    // the fields tested in isUsablePreview.
    if (!isUsablePreview(preview))
        throw ApiRequestException(kPackNotReady);
    co_return preview;
}

QCoro::Task<QUrl> BillingService::createTopupCheckout(Json amountUsd,
                                                      std::optional<QString> couponCode)
{
    // An absent code and one of blanks both end up empty here, and then the coupon_code key is
    // omitted. " save10 " goes out as "SAVE10".
    const QString code = couponCode.value_or(QString()).trimmed().toUpper();
    Json body = Json::object({{"amount", amountUsd}});
    if (!code.isEmpty())
        body["coupon_code"] = code;
    ApiCallOptions options;
    options.data = std::move(body);
    options.bindToSession = true;
    const HttpResponse response =
        co_await m_apiClient.post(u"/api/billing/topup/checkout"_s, std::move(options));
    const Json *url = JsonRead::find(response.json(), "url");
    if (!url || !url->is_string())
        throw ApiRequestException(kUrlMissing);
    // Strict mode refuses malformed text that QUrl's default mode would try to repair.
    const QUrl checkout(url->get<QString>(), QUrl::StrictMode);
    if (!checkout.isValid() || checkout.scheme() != u"https" || checkout.host().isEmpty())
        throw ApiRequestException(kUrlMissing);
    co_return checkout;
}
