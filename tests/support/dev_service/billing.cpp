/*
 * Answers dashboard, usage and billing requests with made-up data chosen by the organisation in
 * the request. Dashboards, model analytics and usage are computed afresh per request, and usage
 * figures follow from the dates asked for, so the same range gives the same figures. Balances and
 * payments come from in-memory ledgers, shared by the billing handlers and reached under one
 * mutex. A checkout only queues its payment there; the first ledger access after a short delay
 * books it, so a client has to ask again to see the new balance. Usage never draws the balance
 * down.
 */
#include "dev_service/billing.h"

#include "dev_service_fixtures.h"
#include "fake_service.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

using Json = nlohmann::ordered_json;
using namespace Qt::StringLiterals;

namespace {

// An id that starts with "org-", such as "org-kestrel-team", gets the team data; any other value
// gets the personal data, so no organisation is refused here.
bool isTeamOrganisation(const RecordedRequest &request)
{
    return request.header("x-org-id").startsWith("org-");
}

// The time is in UTC, so the ISO text ends in Z and names the same moment in any local time zone.
std::string minutesAgo(qint64 minutes)
{
    return QDateTime::currentDateTimeUtc()
        .addSecs(-60 * minutes)
        .toString(Qt::ISODate)
        .toStdString();
}

Json trend(std::initializer_list<qint64> tokens)
{
    Json points = Json::array();
    const QDate today = QDate::currentDate();
    // The values run from oldest to newest and the last is today's: with seven values the first is
    // dated six days back. Adding a value moves the start, not the end.
    int offset = int(tokens.size()) - 1;
    for (const qint64 value : tokens) {
        points.push_back(
            {{"date", today.addDays(-offset).toString(u"M/d").toStdString()}, {"tokens", value}});
        --offset;
    }
    return points;
}

// vsYesterday is JSON rather than a number so that a scope can pass null. The average is a
// whole-number division: 1036500 / 7 gives 148071.
Json stats(qint64 today, qint64 sevenDays, Json vsYesterday, Json points)
{
    return {{"today", today},
            {"sevenDays", sevenDays},
            {"avgPerDay", sevenDays / 7},
            {"vsYesterday", std::move(vsYesterday)},
            {"trend", std::move(points)}};
}

// The token scopes agree with each other: platform and subaccount add up to combined for today
// (120000 + 62400 = 182400), for the week and for each day of the trend, and each trend sums to
// its sevenDays. When one figure changes, its counterparts have to follow. The last agent spells
// its count tokens_used where the others have tokensUsed, so a reader of this data meets both
// forms.
Json personalDashboard()
{
    Json events = Json::array();
    const char *channels[] = {"web", "slack", "api"};
    // The age grows with the square of the index: 1, 38, 149 minutes and so on up to 4478, just
    // over three days. That lists the events newest first and spreads them over several days.
    for (int index = 0; index < 12; ++index) {
        // The error test comes first, so indexes 0, 5 and 10 are errors and 3, 6 and 9 warnings;
        // the rest are info.
        Json event = {{"id", "event-" + std::to_string(index + 1)},
                      {"level", index % 5 == 0 ? "error" : (index % 3 == 0 ? "warn" : "info")},
                      {"channel", channels[index % 3]},
                      {"created_at", minutesAgo(qint64(index) * index * 37 + 1)}};
        // Even events carry a template key with its values besides the plain message; odd ones
        // have only the plain text.
        if (index % 2 == 0) {
            event["messageTemplate"] = "subAccountRequest";
            event["messageValues"] = {{"model", index % 4 == 0 ? "gpt-4o" : "claude-sonnet"},
                                      {"tokens", 1200 * (index + 1)}};
            event["scope"] = "subaccount";
            event["message"] = "Sub-account request";
        } else {
            event["message"] = index % 3 == 0 ? "Agent restarted after a failed health check"
                                              : "Channel reconnected";
            event["scope"] = "platform";
        }
        events.push_back(std::move(event));
    }
    return {
        {"agents",
         Json::array({
             {{"id", "agent-support"},
              {"name", "Support concierge"},
              {"framework", "LangGraph"},
              {"model", "gpt-4o"},
              {"status", "running"},
              {"tokensUsed", 1'284'400}},
             {{"id", "agent-research"},
              {"name", "Market research"},
              {"framework", "CrewAI"},
              {"model", "claude-sonnet"},
              {"status", "running"},
              {"tokensUsed", 356'900}},
             {{"id", "agent-onboarding"},
              {"name", "Onboarding guide"},
              {"framework", "AutoGen"},
              {"model", "qwen-max"},
              {"status", "deploying"},
              {"tokensUsed", 12'300}},
             {{"id", "agent-billing"},
              {"name", "Invoice checker"},
              {"framework", "LangGraph"},
              {"model", "gpt-4o-mini"},
              {"status", "error"},
              {"tokens_used", 820}},
         })},
        {"channels", {{"total", 5}, {"online", 3}}},
        {"tokens",
         {{"combined",
           stats(182'400,
                 1'036'500,
                 12,
                 trend({98'000, 120'500, 143'000, 151'200, 160'400, 181'000, 182'400}))},
          {"platform",
           stats(120'000,
                 700'000,
                 -5,
                 trend({80'000, 90'000, 100'000, 105'000, 95'000, 110'000, 120'000}))},
          {"subaccount",
           stats(62'400,
                 336'500,
                 nullptr,
                 trend({18'000, 30'500, 43'000, 46'200, 65'400, 71'000, 62'400}))}}},
        {"events", std::move(events)},
    };
}

// The shape differs from the personal dashboard, not just the size. The trend still sums to
// sevenDays, but the average is a literal, rounded up from 31800 / 7 = 4542.9, and the event says
// createdAt where the personal ones say created_at.
Json teamDashboard()
{
    return {
        {"agents",
         Json::array({{{"id", "agent-team-writer"},
                       {"name", "Release notes writer"},
                       {"framework", "LangGraph"},
                       {"model", "gpt-4o"},
                       {"status", "running"},
                       {"tokensUsed", 48'200}}})},
        {"channels", {{"total", 2}, {"online", 2}}},
        // Only top-level figures: the combined scope is read from them.
        {"tokens",
         {{"today", 4'300},
          {"sevenDays", 31'800},
          {"avgPerDay", 4'543},
          {"vsYesterday", 0},
          {"trend", trend({3'900, 4'100, 5'200, 4'800, 4'700, 4'800, 4'300})}}},
        {"events",
         Json::array({{{"id", "team-event-1"},
                       {"message", "Release notes writer deployed"},
                       {"level", "info"},
                       {"channel", "web"},
                       {"createdAt", minutesAgo(95)}}})},
    };
}

Json modelAnalytics(const RecordedRequest &request)
{
    const QString scope = request.queryValue(u"scope");
    // The scope matters only for the personal workspace; a team gets the same figures whichever
    // scope it asks for.
    const bool team = isTeamOrganisation(request);
    // The platform scope of the personal workspace has no usage this month.
    if (!team && scope == u"platform")
        return {{"totals", {{"value", 0}}}, {"models", Json::array()}};
    const char *names[] = {"gpt-4o",
                           "claude-sonnet",
                           "qwen-max",
                           "gpt-4o-mini",
                           "deepseek-v3",
                           "gemini-pro",
                           "llama-3-70b",
                           "mistral-large",
                           "glm-4",
                           "yi-large"};
    const qint64 base = team ? 9'000 : (scope == u"subaccount" ? 60'000 : 240'000);
    Json models = Json::array();
    qint64 total = 0;
    for (int index = 0; index < 10; ++index) {
        // Each model gets the base divided by its rank, so the list is already in descending
        // order: 240000, 120000, 80000 and on down to 24000. The total adds the truncated values
        // and therefore equals the sum of the rows exactly.
        const qint64 value = base / (index + 1);
        total += value;
        models.push_back({{"model", names[index]}, {"value", value}});
    }
    return {{"totals", {{"value", total}}}, {"models", std::move(models)}};
}

// The days of a range, at most a year of them.
QList<QDate> daysOf(const RecordedRequest &request)
{
    // A date that does not parse, or a start later than the end, gives an empty list; the callers
    // then answer with no rows instead of an error.
    QDate from = QDate::fromString(request.queryValue(u"from"), Qt::ISODate);
    const QDate to = QDate::fromString(request.queryValue(u"to"), Qt::ISODate);
    QList<QDate> days;
    if (!from.isValid() || !to.isValid())
        return days;
    // Both ends are included. A longer range keeps its first 366 days and loses the latest ones.
    for (; from <= to && days.size() < 366; from = from.addDays(1))
        days.append(from);
    return days;
}

Json usageSummary(const RecordedRequest &request)
{
    const char *models[] = {"gpt-4o", "claude-sonnet", "qwen-max", "gemini-pro"};
    Json daily = Json::array();
    double total = 0;
    for (const QDate &day : daysOf(request)) {
        // Every day of the range has spending, as the service reports it; a quiet day only
        // a little, from one model.
        const bool quiet = day.day() % 9 == 4;
        // Days 4, 13, 22 and 31 of a month are quiet and get a single row.
        for (int model = 0; model < (quiet ? 1 : 4); ++model) {
            // The + 1 keeps the spending above zero, and 4 - model makes the earlier models weigh
            // more. On the 1st the first model gets (3 + 1) * 4 * 0.37 = 5.92; on the 4th, a quiet
            // day, 13 * 4 * 0.37 * 0.1 = 1.924.
            const double spend =
                (((day.day() * (model + 3)) % 17) + 1) * (4 - model) * 0.37 * (quiet ? 0.1 : 1.0);
            total += spend;
            daily.push_back({{"day", day.toString(Qt::ISODate).toStdString()},
                             {"model", models[model]},
                             {"spendUsd", spend}});
        }
    }
    // On-demand is the remainder rather than a second percentage, so the two parts add up to the
    // total. An empty range gives zero for all three.
    const double included = total * 0.3;
    Json summary = {
        {"totals",
         {{"totalSpendUsd", total}, {"includedUsd", included}, {"onDemandUsd", total - included}}},
        {"daily", std::move(daily)}};
    if (isTeamOrganisation(request))
        summary["billingMode"] = "credit_pack";
    return summary;
}

// The rows of a range: a day aggregate per day and model, some single requests, every
// category once and one the client does not know.
QList<Json> usageRows(const RecordedRequest &request)
{
    const char *categories[] = {"LLM",
                                "Compute",
                                "Storage",
                                "Media",
                                "AppPlatform",
                                "Marketplace",
                                "Recharge",
                                "Refund",
                                "Adjustment",
                                "Quantum"};
    QList<Json> rows;
    const QList<QDate> days = daysOf(request);
    // The newest day comes first, while index still counts from the start of the range. A day's
    // figures depend on that position, so the same date in a range that starts earlier gets other
    // values.
    for (qsizetype index = days.size() - 1; index >= 0; --index) {
        const QDate &day = days[index];
        const std::string date = day.toString(Qt::ISODate).toStdString();
        // This row has camelCase keys and the next one snake_case; whatever reads the rows has to
        // accept both.
        rows.append(Json{{"createdAt", date + "T00:00:00Z"},
                         {"category", "LLM"},
                         {"resource", "gpt-4o, daily total"},
                         {"aggregationPeriod", "day"},
                         {"totalTokens", 182'400 + index * 1000},
                         {"valueUsd", 3.1415 + index},
                         {"fullyIncluded", false}});
        // It takes a range of ten days to show every category. Some rows are edge cases: category
        // 3 has a comma and quotes in its resource, 7 a negative value, and the others a tiny
        // fraction of a dollar.
        const int category = int(index % 10);
        rows.append(Json{{"created_at", date + "T09:3" + std::to_string(index % 6) + ":00Z"},
                         {"category", categories[category]},
                         {"resource", category == 3 ? "海报生成, \"夜景\"" : ""},
                         {"total_tokens", category == 0 ? 999 : 0},
                         {"value_usd", category == 7 ? -2.5 : 0.00012345},
                         {"fully_included", index % 4 == 0}});
    }
    return rows;
}

// Only fields that need it are quoted. Inner quotes are doubled before the outer pair is added, or
// that pair would be doubled too: a, "b" becomes "a, ""b""".
QString csvField(const QString &value)
{
    if (!value.contains(u',') && !value.contains(u'"') && !value.contains(u'\n') &&
        !value.contains(u'\r'))
        return value;
    QString quoted = value;
    quoted.replace(u"\""_s, u"\"\""_s);
    return u'"' + quoted + u'"';
}

QByteArray usageCsv(const QList<Json> &rows)
{
    QString csv = u"created_at,category,resource,total_tokens,value_usd,note\r\n"_s;
    int line = 0;
    for (const Json &row : rows) {
        // The key is tested first because reading a missing key of a const JSON object is
        // undefined behaviour, not null.
        const Json &created = row.contains("createdAt") ? row["createdAt"] : row["created_at"];
        const Json &tokens = row.contains("totalTokens") ? row["totalTokens"] : row["total_tokens"];
        const Json &value = row.contains("valueUsd") ? row["valueUsd"] : row["value_usd"];
        // Every fifth row has a line break inside its note, so a reader that splits on line ends
        // without minding the quotes miscounts the rows.
        const QString note = ++line % 5 == 0 ? u"two lines:\nsecond"_s : u"ok"_s;
        // dump() writes the bare JSON number, with a point as decimal separator whatever the
        // locale.
        const QStringList fields = {QString::fromStdString(created.get<std::string>()),
                                    QString::fromStdString(row["category"].get<std::string>()),
                                    QString::fromStdString(row["resource"].get<std::string>()),
                                    QString::fromStdString(tokens.dump()),
                                    QString::fromStdString(value.dump()),
                                    note};
        QStringList cells;
        for (const QString &field : fields)
            cells.append(csvField(field));
        csv += cells.join(u',') + u"\r\n"_s;
    }
    return csv.toUtf8();
}

FakeResponse usageTransactions(const RecordedRequest &request)
{
    const QList<Json> rows = usageRows(request);
    // An export covers the whole range; page and pageSize are ignored.
    if (request.queryValue(u"export") == u"csv") {
        FakeResponse csv = FakeResponse::bytes(usageCsv(rows), "text/csv");
        return csv;
    }
    // Text that is not a number converts to 0, which these bounds turn into page 1 and a page of
    // one row; sizes above 100 are cut to 100.
    const int page = std::max(1, request.queryValue(u"page").toInt());
    const int size = std::clamp(request.queryValue(u"pageSize").toInt(), 1, 100);
    Json pageRows = Json::array();
    // Widening before the multiplication keeps a large page number from overflowing int. With 62
    // rows (31 days) and 25 per page, page 3 holds rows 50 to 61 and has no next page, as 75 is
    // not below 62. A page past the end is empty.
    for (qsizetype index = qsizetype(page - 1) * size;
         index < rows.size() && index < qsizetype(page) * size;
         ++index)
        pageRows.push_back(rows[index]);
    return FakeResponse::json(
        {{"rows", std::move(pageRows)}, {"hasNextPage", qsizetype(page) * size < rows.size()}});
}

// The billing of each organisation, kept while the service runs: a checkout adds its payment
// and raises the balance a few seconds later, as a payment provider's callback would.
struct BillingLedger
{
    // A checkout that is not booked yet: usd is what the balance will gain, payment the row that
    // will join the list.
    struct Pending
    {
        QDateTime due;
        Json payment;
        double usd = 0;
    };
    double balanceUsd = 0;
    // Newest first; seeding and settling both keep that order.
    Json payments = Json::array();
    QList<Pending> pending;
};

// For this long after a checkout the balance and the payment list still show the old state.
constexpr qint64 kCheckoutSettleSeconds = 4;

std::string daysFromNow(qint64 days)
{
    return QDateTime::currentDateTimeUtc().addDays(days).toString(Qt::ISODate).toStdString();
}

// Runs once per ledger, so the dates stay fixed from its first use on. The rows differ in source
// and optional keys: only the first has an invoice link, the second has no discount, and only the
// third is refunded and in euros.
Json demoPayments(bool team)
{
    Json payments = Json::array();
    payments.push_back({{"id", team ? "pay-t1" : "pay-p1"},
                        {"amount", team ? 200 : 50},
                        {"currency", "usd"},
                        {"created", daysFromNow(-3)},
                        {"source", "stripe"},
                        {"paymentMethod", "Visa •••• 4242"},
                        {"invoiceUrl", "https://pay.kestrin.invalid/invoices/1"},
                        {"receiptUrl", "https://pay.kestrin.invalid/receipts/1"},
                        {"discount", {{"kind", "coupon"}, {"amountUsd", 5}}}});
    payments.push_back({{"id", team ? "pay-t2" : "pay-p2"},
                        {"amount", 100},
                        {"currency", "usd"},
                        {"created", daysFromNow(-20)},
                        {"source", "offline"},
                        {"paymentReference", "WIRE-2041"},
                        {"receiptUrl", "https://pay.kestrin.invalid/receipts/2"}});
    payments.push_back({{"id", team ? "pay-t3" : "pay-p3"},
                        {"amount", 30},
                        {"currency", "eur"},
                        {"created", daysFromNow(-45)},
                        {"source", "stripe"},
                        {"refunded", true},
                        {"discount", {{"kind", "referral"}, {"amountUsd", 3}}}});
    payments.push_back({{"id", team ? "pay-t4" : "pay-p4"},
                        {"amount", 500},
                        {"currency", "usd"},
                        {"created", daysFromNow(-90)},
                        {"source", "admin"},
                        {"ledgerKind", team ? "aws_ou_budget" : "credit_topup"},
                        {"discount", {{"kind", "agency"}, {"amountUsd", 25}}}});
    return payments;
}

// One mutex covers the ledgers of all organisations. It is not recursive, so ledgerFor() has to
// leave the locking to its callers.
std::mutex &ledgerLock()
{
    static std::mutex lock;
    return lock;
}

// Under ledgerLock(); settles the checkouts that are due.
BillingLedger &ledgerFor(const RecordedRequest &request)
{
    static std::map<QByteArray, BillingLedger> ledgers;
    const bool team = isTeamOrganisation(request);
    // All requests without a team share one ledger, whichever personal workspace they name.
    const QByteArray org = team ? request.header("x-org-id") : QByteArray("personal");
    // Only the first access creates and seeds an entry. Entries are never removed and std::map
    // keeps them in place, so the returned reference stays valid, but its content may be used only
    // while the lock is held.
    auto [entry, created] = ledgers.try_emplace(org);
    BillingLedger &ledger = entry->second;
    if (created) {
        ledger.balanceUsd = team ? 42.5 : 12.345;
        ledger.payments = demoPayments(team);
    }
    // No timer is involved: due checkouts are booked here, on the next access. One queued at
    // 12:00:00 is booked by the first request from 12:00:04 on.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The index moves on only past entries that stay, because removeAt() shifts the next entry
    // into the current place.
    for (qsizetype index = 0; index < ledger.pending.size();) {
        if (ledger.pending[index].due > now) {
            ++index;
            continue;
        }
        ledger.balanceUsd += ledger.pending[index].usd;
        // Goes to the front to keep the list newest first; when several are due together, the
        // latest checkout ends on top.
        ledger.payments.insert(ledger.payments.begin(), ledger.pending[index].payment);
        ledger.pending.removeAt(index);
    }
    return ledger;
}

Json billingSummary(const RecordedRequest &request)
{
    std::lock_guard guard(ledgerLock());
    // Even this read books due checkouts, so the balance can be higher than in the previous
    // answer.
    const BillingLedger &ledger = ledgerFor(request);
    Json summary = {{"balance", {{"balance", ledger.balanceUsd}}}, {"creditsPerUsd", 100}};
    if (isTeamOrganisation(request))
        summary["currentPlan"] = {{"plan", {{"key", "credit_pack_route"}}}};
    return summary;
}

Json creditLots(const RecordedRequest &request)
{
    std::lock_guard guard(ledgerLock());
    const BillingLedger &ledger = ledgerFor(request);
    // Counted at 100 points per dollar. The 1000 taken off below is what the other entries hold,
    // 500 + 250 in grants and 250 as the lot's bonus, so together they match the balance: a team's
    // starting 42.50 is 4250 points, 3250 of them paid. The debt is not part of this sum. max()
    // keeps a balance under 10 dollars from giving negative points.
    const double points = ledger.balanceUsd * 100;
    return {{"mode", "credit_pack"},
            {"totalUsd", ledger.balanceUsd},
            {"debtPoints", 150},
            {"consumptionOrder", "bonus_first"},
            {"grants",
             Json::array({{{"source", "signup_bonus"},
                           {"remainingPoints", 500},
                           {"expiresAt", daysFromNow(12)}},
                          {{"source", "platform_grant"}, {"remainingPoints", 250}}})},
            {"lots",
             Json::array({{{"source", "pack_purchase"},
                           {"remainingPaidPoints", std::max(0.0, points - 1000)},
                           {"remainingBonusPoints", 250},
                           {"expiresAt", daysFromNow(300)},
                           {"bonusExpiresAt", daysFromNow(60)}}})}};
}

// Neighbouring tiers share their limits, 100 and 1000, and packPreview() gives such an amount the
// higher bonus. It repeats the limits and percentages in code, so a change here is needed there
// too.
Json topupTiers()
{
    return Json::parse(R"({"mode":"credit_pack","tiers":[
        {"minUsd":5,"maxUsd":100,"bonusPct":0,"expiresInDays":365,"bonusExpiresInDays":90},
        {"minUsd":100,"maxUsd":1000,"bonusPct":10,"expiresInDays":365,"bonusExpiresInDays":90},
        {"minUsd":1000,"maxUsd":10000,"bonusPct":20,"expiresInDays":730,"bonusExpiresInDays":180}]})");
}

// The preview of an amount from the tiers above.
FakeResponse packPreview(const RecordedRequest &request)
{
    bool valid = false;
    const double amount = request.queryValue(u"amount").toDouble(&valid);
    // The refusal is a field of the answer, whereas checkout() refuses with status 400. Exactly 5
    // and exactly 10000 can be bought.
    if (!valid || amount < 5 || amount > 10000)
        return FakeResponse::json({{"mode", "credit_pack"}, {"purchasable", false}});
    const double bonusPct = amount >= 1000 ? 20 : (amount >= 100 ? 10 : 0);
    // Fractions of a point are dropped. 250 dollars give 25000 base points and, at 10 per cent,
    // 2500 bonus points, 27500 in all.
    const qint64 base = qint64(amount * 100);
    const qint64 bonus = qint64(base * bonusPct / 100);
    return FakeResponse::json({{"mode", "credit_pack"},
                               {"purchasable", true},
                               {"basePoints", base},
                               {"bonusPoints", bonus},
                               {"issuedPoints", base + bonus},
                               {"expiresAt", daysFromNow(365)},
                               {"bonusExpiresAt", daysFromNow(90)}});
}

FakeResponse checkout(const RecordedRequest &request)
{
    // With exceptions off, a malformed body becomes a discarded value, which is not an object, so
    // it ends in the same 400 as a missing amount, a non-number or less than 5.
    const Json body = Json::parse(request.body.toStdString(), nullptr, false);
    const Json *amount = body.is_object() && body.contains("amount") ? &body["amount"] : nullptr;
    if (!amount || !amount->is_number() || amount->get<double>() < 5)
        return FakeResponse::json({{"message", "Enter a valid amount."}}, 400);
    // The counter is shared by all organisations and atomic because it is raised outside the
    // ledger lock. Its number ties together the payment id, the receipt link and the checkout
    // link.
    static std::atomic<int> sessions{0};
    const int id = ++sessions;
    const double usd = amount->get<double>();
    Json payment = {
        {"id", "pay-checkout-" + std::to_string(id)},
        {"amount", usd},
        {"currency", "usd"},
        {"created", QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString()},
        {"source", "stripe"},
        {"paymentMethod", "Visa •••• 4242"},
        {"receiptUrl", "https://pay.kestrin.invalid/receipts/c" + std::to_string(id)}};
    // Any string is accepted as a code and records a discount of 5 dollars; the balance still
    // gains the full amount.
    if (body.contains("coupon_code") && body["coupon_code"].is_string()) {
        payment["discount"] = {{"kind", "coupon"}, {"amountUsd", std::min(5.0, usd)}};
    }
    {
        // The lock is held just for the append. ledgerFor() first books older checkouts that are
        // due, then this one joins the queue of the same organisation.
        std::lock_guard guard(ledgerLock());
        ledgerFor(request).pending.append(
            {QDateTime::currentDateTimeUtc().addSecs(kCheckoutSettleSeconds), payment, usd});
    }
    return FakeResponse::json(
        {{"url", "https://checkout.kestrin.invalid/session/" + std::to_string(id)}});
}

// Each paid amount is the list amount less the discount: 50 - 5 = 45 and 30 - 3 = 27. Amounts,
// discounts and ages agree with pay-p1 and pay-p3 in demoPayments(), so the two lists should
// change together.
Json couponHistory()
{
    return {{"usages",
             Json::array({{{"campaignName", "Spring launch"},
                           {"code", "SPRING5"},
                           {"paymentKind", "credit_topup"},
                           {"status", "applied"},
                           {"listAmountUsd", 50},
                           {"discountAmountUsd", 5},
                           {"paidAmountUsd", 45},
                           {"appliedAt", daysFromNow(-3)}},
                          {{"campaignName", ""},
                           {"code", "WELCOME"},
                           {"paymentKind", "credit_topup"},
                           {"status", "refunded"},
                           {"listAmountUsd", 30},
                           {"discountAmountUsd", 3},
                           {"paidAmountUsd", 27},
                           {"appliedAt", daysFromNow(-45)}}})}};
}

} // namespace

void registerBillingDevService(FakeService &service, const DevServiceFixtures &fixtures)
{
    fixtures.serve(service);
    service.route("GET", "/api/dashboard", [](const RecordedRequest &request) {
        return FakeResponse::json(isTeamOrganisation(request) ? teamDashboard()
                                                              : personalDashboard());
    });
    service.route("GET", "/api/dashboard/model-analytics", [](const RecordedRequest &request) {
        return FakeResponse::json(modelAnalytics(request));
    });
    service.route("GET", "/api/usage/summary", [](const RecordedRequest &request) {
        return FakeResponse::json(usageSummary(request));
    });
    service.route("GET", "/api/usage/recent-transactions", [](const RecordedRequest &request) {
        return usageTransactions(request);
    });
    service.route("GET", "/api/billing", [](const RecordedRequest &request) {
        return FakeResponse::json(billingSummary(request));
    });
    service.route("GET", "/api/billing/credit-lots", [](const RecordedRequest &request) {
        return FakeResponse::json(creditLots(request));
    });
    service.route("GET", "/api/billing/payments", [](const RecordedRequest &request) {
        // The guard lives until the answer is built, so the payments are copied before another
        // request can change them.
        std::lock_guard guard(ledgerLock());
        return FakeResponse::json({{"payments", ledgerFor(request).payments}});
    });
    service.route(
        "GET", "/api/platform/features", FakeResponse::json({{"marketing_coupons", true}}));
    // Built once, at registration, so these dates count from the start of the service and do not
    // move with later requests.
    service.route("GET", "/api/marketing/coupons/history", FakeResponse::json(couponHistory()));
    service.route("GET", "/api/billing/topup/tiers", FakeResponse::json(topupTiers()));
    service.route("GET", "/api/billing/topup/pack-preview", [](const RecordedRequest &request) {
        return packPreview(request);
    });
    service.route("POST", "/api/billing/topup/checkout", [](const RecordedRequest &request) {
        return checkout(request);
    });
}
