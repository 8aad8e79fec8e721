/*
 * Answers the referral routes from code: a summary built per request, a redemption that spends
 * points, and a background picture drawn once. Both /api/referral routes first reduce the x-org-id
 * header to a workspace with orgOf(), then refuse or go on. Balances and earlier redemption
 * answers live in one ledger per workspace, created on first use and kept until the process ends,
 * so a redemption shows in the next summary. Handlers may run on server threads, so ledgerFor()
 * must be called with ledgerLock() held.
 */
#include "dev_service/referral.h"

#include "dev_service_fixtures.h"
#include "fake_service.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <map>
#include <mutex>

using Json = nlohmann::ordered_json;

namespace {

constexpr char kTeamOrg[] = "org-kestrel-team";
// May read a summary, with 3 invites instead of 45, but redeeming is refused with 403, so its
// ledger keeps the starting balance.
constexpr char kMemberOrg[] = "org-harbor-studio";
constexpr int kInviteCount = 45;

// The redeemable points of one workspace and the answers already given, by idempotency key.
struct ReferralLedger
{
    qint64 available = 1500;
    qint64 pending = 320;
    qint64 redeemed = 4200;
    // Holds successful answers that came with a key; a refusal is not stored, so the same key may
    // be tried again.
    std::map<QByteArray, Json> answers;
};

std::mutex &ledgerLock()
{
    static std::mutex lock;
    return lock;
}

// Under ledgerLock().
ReferralLedger &ledgerFor(const QByteArray &org)
{
    // operator[] creates a ledger with the starting balance for a workspace not seen before.
    // References into a std::map survive later insertions.
    static std::map<QByteArray, ReferralLedger> ledgers;
    return ledgers[org];
}

std::string daysAgo(int days)
{
    return QDateTime::currentDateTimeUtc().addDays(-days).toString(Qt::ISODate).toStdString();
}

// One invite of every status in turn, some without dates, some with snake-case keys.
Json invite(int index)
{
    // Repeats every eight invites. reward_pending stands at positions 2 and 6, and the position
    // tells the two cases apart below.
    static const char *const statuses[] = {"signed_up",
                                           "checkout_started",
                                           "reward_pending",
                                           "rewarded",
                                           "refunded",
                                           "rejected",
                                           "reward_pending",
                                           "under_review"};
    const std::string status = statuses[index % 8];
    const std::string number = std::to_string(index + 1);
    Json entry = {{"id", "invite-" + number}, {"status", status}};
    entry["signupAt"] = daysAgo(2 + index * 2);
    if (status != "signed_up" && status != "checkout_started")
        entry["paid_at"] = daysAgo(1 + index * 2);
    // Index 2 gives daysAgo(-8), eight days ahead; index 10 gives today and index 18 eight days
    // ago. The other pending invite, at position 6, gets no date.
    if (status == "rewarded" || (status == "reward_pending" && index % 8 == 2))
        entry["rewardAvailableAt"] = daysAgo(index - 10);
    entry["referredUser"] = {{"maskedId", "usr_" + number + "***"}};
    if (index % 3 != 0)
        entry["referredUser"]["masked_email"] =
            std::string(1, char('a' + index % 26)) + "***" + number + "@example.com";
    entry["referred_org"] = {{"maskedId", "org_" + number + "***"}};
    // The second pending invite holds no points yet: it reads as processing.
    const qint64 pending = status == "reward_pending" && index % 8 == 2 ? 60 : 0;
    const qint64 available = status == "rewarded" ? 150 : 0;
    entry["points"] = {{"available", available}, {"pending", pending}, {"earned", 150}};
    return entry;
}

// Expects page and pageSize to be at least 1, which the route ensures by clamping; a pageSize of 0
// would divide by zero.
Json summaryFor(const QByteArray &org, int page, int pageSize)
{
    ReferralLedger snapshot;
    {
        // The three numbers are copied together so that they belong to the same moment, and the
        // lock is released before the JSON is built.
        std::lock_guard guard(ledgerLock());
        const ReferralLedger &ledger = ledgerFor(org);
        snapshot.available = ledger.available;
        snapshot.pending = ledger.pending;
        snapshot.redeemed = ledger.redeemed;
    }
    const bool member = org == kMemberOrg;
    const int total = member ? 3 : kInviteCount;
    // Rounds up: 45 invites at 20 a page give (45 + 19) / 20 = 3 pages.
    const int totalPages = std::max(1, (total + pageSize - 1) / pageSize);
    Json invites = Json::array();
    // Page 3 at 20 a page runs from index 40 to 44, as min() stops it at the total; page 4 yields
    // an empty list.
    for (int index = (page - 1) * pageSize; index < std::min(total, page * pageSize); ++index)
        invites.push_back(invite(index));
    return {
        {"program",
         {{"id", "program-1"},
          {"key", "default"},
          {"version", 3},
          {"referredOffer", {{"type", "percent"}, {"value", 12.5}}},
          {"referrer_reward", {{"type", "percent"}, {"value", 7.25}}}}},
        {"referralCode",
         {{"id", "code-demo 2026"}, {"code", "DEMO-2026"}, {"urlPath", "/r/DEMO-2026"}}},
        {"referralUrl", "https://kestrin.invalid/invite/DEMO-2026"},
        {"points",
         {{"available", snapshot.available},
          {"pending", snapshot.pending},
          {"lifetime_redeemed", snapshot.redeemed},
          {"capped", 0}}},
        {"cap",
         {{"usedUsd", 12.5}, {"limit_usd", 50}, {"remainingUsd", 37.5}, {"isReached", false}}},
        {"invites", invites},
        {"invitesPagination",
         {{"page", page}, {"pageSize", pageSize}, {"total", total}, {"totalPages", totalPages}}},
    };
}

FakeResponse failure(int status, const char *code, const char *message)
{
    return FakeResponse::json(
        {{"error", {{"code", code}, {"message", message}}}, {"message", message}}, status);
}

// The personal workspace unless the header names a team.
QByteArray orgOf(const RecordedRequest &request)
{
    // A missing header or an id without the org- prefix falls back to the personal workspace.
    const QByteArray org = request.header("x-org-id");
    return org.startsWith("org-") ? org : QByteArray("personal");
}

// Refusals come in a fixed order: workspace, empty balance, then amount, with the replay of a
// known key ahead of the last two. Points are taken and the answer stored under one lock, so two
// simultaneous requests with the same key cannot both spend.
FakeResponse redeem(const RecordedRequest &request)
{
    const QByteArray org = orgOf(request);
    if (org == kTeamOrg)
        return failure(404, "referral_program_unavailable", "Referral program unavailable");
    if (org == kMemberOrg)
        return failure(403,
                       "referral_redeem_admin_required",
                       "Only organization admins can redeem referral credits");
    const QByteArray key = request.header("idempotency-key");
    // With exceptions turned off, broken JSON gives a discarded value that is not an object, so
    // points becomes 0, as it does for a fraction or a string.
    const Json body = Json::parse(request.body.toStdString(), nullptr, false);
    const qint64 points =
        body.is_object() && body.contains("points") && body["points"].is_number_integer()
            ? body["points"].get<qint64>()
            : 0;
    std::lock_guard guard(ledgerLock());
    ReferralLedger &ledger = ledgerFor(org);
    // Looked up before the balance checks, because the first redemption may have emptied the
    // balance and a retry must still get its answer.
    if (!key.isEmpty()) {
        if (const auto answered = ledger.answers.find(key); answered != ledger.answers.end()) {
            Json replay = answered->second;
            replay["redemption"]["idempotent"] = true;
            return FakeResponse::json(replay);
        }
    }
    if (ledger.available <= 0)
        return failure(409, "referral_redeem_no_available_points", "No available points");
    if (points <= 0 || points > ledger.available)
        return failure(409, "referral_redeem_insufficient_points", "Insufficient points");
    // Redeeming all 1500 points leaves 0 available, raises redeemed from 4200 to 5700 and credits
    // 1500 / 100 = 15 dollars; a further request with a new key then gets 409.
    ledger.available -= points;
    ledger.redeemed += points;
    Json answer = {{"redemption",
                    {{"points", points},
                     {"creditAmountUsd", double(points) / 100.0},
                     {"creditsPerUsd", 100},
                     {"transactionId", "txn-" + std::to_string(ledger.answers.size() + 1)},
                     {"idempotent", false}}}};
    if (!key.isEmpty())
        ledger.answers[key] = answer;
    return FakeResponse::json(answer);
}

// The path the fixture design gives as its background image.
constexpr char kBackgroundPath[] = "/files/referral/poster-background.png";

// Soft light over a dark violet field, drawn here rather than shipped as a binary file.
QByteArray drawBackground()
{
    QImage image(540, 720, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient base(0, 0, 540, 720);
    base.setColorAt(0, QColor(0x1e, 0x1b, 0x4b));
    base.setColorAt(1, QColor(0x3b, 0x07, 0x64));
    painter.fillRect(image.rect(), base);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const struct
    {
        QPointF centre;
        qreal radius;
        QColor colour;
    } lights[] = {
        {{420, 120}, 260, QColor(0xc0, 0x84, 0xfc, 150)},
        {{90, 560}, 300, QColor(0x22, 0xd3, 0xee, 90)},
        {{300, 380}, 180, QColor(0xfd, 0xe0, 0x47, 60)},
    };
    // Each light fades to full transparency at the radius of its ellipse, so no hard edge shows
    // where the shape ends.
    for (const auto &light : lights) {
        QRadialGradient glow(light.centre, light.radius);
        glow.setColorAt(0, light.colour);
        glow.setColorAt(1, QColor(0, 0, 0, 0));
        painter.setBrush(glow);
        painter.drawEllipse(light.centre, light.radius, light.radius);
    }
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

void registerReferralDevService(FakeService &service, const DevServiceFixtures &fixtures)
{
    fixtures.serve(service);
    service.route("GET", kBackgroundPath, [](const RecordedRequest &) {
        // Drawn on the first request, on a server thread; a function-local static is safe there.
        static const QByteArray png = drawBackground();
        return FakeResponse::bytes(png, "image/png");
    });
    service.route("GET", "/api/referral/me", [](const RecordedRequest &request) {
        const QByteArray org = orgOf(request);
        if (org == kTeamOrg)
            return failure(404, "referral_program_unavailable", "Referral program unavailable");
        // Text that is not a number reads as 0, which gives page 1 and a page size of 1; a size of
        // 500 is cut to 100.
        const int page = std::max(1, request.queryValue(u"page").toInt());
        const int pageSize = std::clamp(request.queryValue(u"pageSize").toInt(), 1, 100);
        return FakeResponse::json(summaryFor(org, page, pageSize));
    });
    service.route("POST", "/api/referral/redeem", [](const RecordedRequest &request) {
        return redeem(request);
    });
}
