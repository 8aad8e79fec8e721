#include "dev_service/billing.h"

#include "dev_service_fixtures.h"
#include "fake_service.h"

#include <QDateTime>

using Json = nlohmann::ordered_json;

namespace {

bool isTeamOrganisation(const RecordedRequest &request)
{
    return request.header("x-org-id").startsWith("org-");
}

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
    int offset = int(tokens.size()) - 1;
    for (const qint64 value : tokens) {
        points.push_back(
            {{"date", today.addDays(-offset).toString(u"M/d").toStdString()}, {"tokens", value}});
        --offset;
    }
    return points;
}

Json stats(qint64 today, qint64 sevenDays, Json vsYesterday, Json points)
{
    return {{"today", today},
            {"sevenDays", sevenDays},
            {"avgPerDay", sevenDays / 7},
            {"vsYesterday", std::move(vsYesterday)},
            {"trend", std::move(points)}};
}

Json personalDashboard()
{
    Json events = Json::array();
    const char *channels[] = {"web", "slack", "api"};
    for (int index = 0; index < 12; ++index) {
        Json event = {{"id", "event-" + std::to_string(index + 1)},
                      {"level", index % 5 == 0 ? "error" : (index % 3 == 0 ? "warn" : "info")},
                      {"channel", channels[index % 3]},
                      {"created_at", minutesAgo(qint64(index) * index * 37 + 1)}};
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
        const qint64 value = base / (index + 1);
        total += value;
        models.push_back({{"model", names[index]}, {"value", value}});
    }
    return {{"totals", {{"value", total}}}, {"models", std::move(models)}};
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
}
