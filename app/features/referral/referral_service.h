#pragma once

#include "features/referral/models/referral_redemption.h"
#include "features/referral/models/referral_summary.h"

#include "core/json.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class ApiClient;
class AppClock;

// The client of referral links and rewards. Created once by the root; pages borrow it. It keeps
// nothing between calls; failures reach the caller as the API client raised them.
class ReferralService
{
public:
    // A uniformly random 32-bit number; the system's secure source unless a test gives one.
    using RandomSource = std::function<quint32()>;

    static constexpr int kSummaryPageSize = 20;

    ReferralService(ApiClient &apiClient, AppClock &clock, RandomSource random = {});

    // The signed-in user's referral summary ("/api/referral/me"), one page of its invites.
    QCoro::Task<ReferralSummary> loadSummary();
    QCoro::Task<ReferralSummary> loadSummary(int page);
    // The referral link of the first summary page, possibly empty; what a shared image leads to.
    QCoro::Task<QString> loadReferralUrl();
    // Redeems points into credits under a fresh idempotency key made from seed (the id of the
    // referral code).
    QCoro::Task<ReferralRedemption> redeemAvailablePoints(qint64 points, QString seed);

    // "referral-redeem-", the cleaned seed ("code" when nothing is left), the milliseconds
    // since the epoch and a random number in lower-case hexadecimal, joined by "-".
    QString buildIdempotencyKey(const QString &seed) const;
    // Runs of characters other than letters, digits, "_" and "-" become one "-", no "-" at
    // either end; "code" when nothing is left.
    static QString cleanedSeed(const QString &seed);
    // The code of a failed referral call's body: "error" when it is text, else the "code" or
    // "error" text of an "error" object; none otherwise.
    static std::optional<QString> payloadErrorCode(const std::optional<Json> &body);

private:
    ApiClient &m_apiClient;
    AppClock &m_clock;
    RandomSource m_random;
};
