/*
 * Turns referral actions into calls of the API client and parses the JSON replies into the models.
 * The other loading methods go through loadSummary(int), while redeemAvailablePoints() sends its
 * own request with a key from buildIdempotencyKey(). No exception is caught here, so request and
 * parsing errors surface where the task is awaited.
 */
#include "features/referral/referral_service.h"

#include "core/api/api_client.h"
#include "core/app_clock.h"

#include <QRandomGenerator>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

ReferralService::ReferralService(ApiClient &apiClient, AppClock &clock, RandomSource random)
    : m_apiClient(apiClient), m_clock(clock), m_random(std::move(random))
{
    // Calling an empty std::function throws, so a missing source is replaced here once and
    // m_random can be called unchecked.
    if (!m_random)
        m_random = [] {
            return QRandomGenerator::system()->generate();
        };
}

QCoro::Task<ReferralSummary> ReferralService::loadSummary()
{
    QCoro::Task<ReferralSummary> load = loadSummary(1);
    ReferralSummary summary = co_await std::move(load);
    co_return summary;
}

// The page is sent as given; keeping it at 1 or above is up to the caller.
QCoro::Task<ReferralSummary> ReferralService::loadSummary(int page)
{
    ApiCallOptions options;
    options.queryParameters["page"] = page;
    options.queryParameters["pageSize"] = kSummaryPageSize;
    QCoro::Task<HttpResponse> request = m_apiClient.get(u"/api/referral/me"_s, std::move(options));
    const HttpResponse response = co_await std::move(request);
    ReferralSummary summary = ReferralSummary::fromJson(response.json());
    co_return summary;
}

QCoro::Task<QString> ReferralService::loadReferralUrl()
{
    QCoro::Task<ReferralSummary> load = loadSummary();
    const ReferralSummary summary = co_await std::move(load);
    QString url = summary.referralUrl;
    co_return url;
}

QCoro::Task<ReferralRedemption> ReferralService::redeemAvailablePoints(qint64 points, QString seed)
{
    ApiCallOptions options;
    options.data = Json{{"points", points}};
    options.headers = HttpHeaders{{u"idempotency-key"_s, buildIdempotencyKey(seed)}};
    QCoro::Task<HttpResponse> request =
        m_apiClient.post(u"/api/referral/redeem"_s, std::move(options));
    const HttpResponse response = co_await std::move(request);
    ReferralRedemption redemption = ReferralRedemption::fromJson(response.json());
    co_return redemption;
}

// Seed "ab c" at 1700000000000 ms with the random number 255 gives
// "referral-redeem-ab-c-1700000000000-ff". Time and random part keep two redemptions of the same
// code apart.
QString ReferralService::buildIdempotencyKey(const QString &seed) const
{
    const qint64 milliseconds = m_clock.wallTime().toMSecsSinceEpoch();
    return u"referral-redeem-%1-%2-%3"_s.arg(
        cleanedSeed(seed), QString::number(milliseconds), QString::number(m_random(), 16));
}

QString ReferralService::cleanedSeed(const QString &seed)
{
    static const QRegularExpression unsafe(u"[^A-Za-z0-9_-]+"_s);
    static const QRegularExpression edges(u"^-+|-+$"_s);
    QString cleaned = seed;
    // Replacing comes before trimming, since it can itself leave a "-" at an end: "!A b?" becomes
    // "-A-b-" and then "A-b". Hyphens already in the seed are allowed characters, so "a--b" stays
    // as it is.
    cleaned.replace(unsafe, u"-"_s);
    cleaned.remove(edges);
    return cleaned.isEmpty() ? u"code"_s : cleaned;
}

// A body of {"error": "x"} gives "x"; one that is no object, lacks "error" or holds a number there
// gives none.
std::optional<QString> ReferralService::payloadErrorCode(const std::optional<Json> &body)
{
    if (!body || !body->is_object())
        return std::nullopt;
    const Json *error = JsonRead::find(*body, "error");
    if (!error)
        return std::nullopt;
    if (error->is_string())
        return error->get<QString>();
    if (!error->is_object())
        return std::nullopt;
    const Json *code = JsonValueRead::member(*error, "code", "error");
    if (code && code->is_string())
        return code->get<QString>();
    return std::nullopt;
}
