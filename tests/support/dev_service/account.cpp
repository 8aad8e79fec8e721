/*
 * Plays the account side of a fake service: organization quotas, members and an audit log, and the
 * life of an account deletion request. The organization data is first read from the fixtures, then
 * given a made-up audit history, and only then are the handlers that use it registered. A member
 * PATCH changes the stored member and adds an audit event, so later GETs show both. The deletion
 * routes keep a separate state, keyed by the user id in the bearer token. Each state is shared by
 * its handlers and guarded by its own mutex.
 */
#include "dev_service/account.h"

#include "dev_service/auth.h"
#include "dev_service/bearer_claims.h"
#include "dev_service_fixtures.h"
#include "fake_service.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QTimeZone>
#include <QUuid>

#include <memory>

using Json = nlohmann::ordered_json;
using namespace Qt::StringLiterals;

namespace {

// Unfiltered, 45 events at 10 a page make four full pages and a last one of 5, so a client has to
// follow the cursor four times.
constexpr int kAuditPageSize = 10;
constexpr int kAuditEventCount = 45;
const QString kPersonal = u"personal"_s;
const QString kMembersPrefix = u"/api/org/members/"_s;

struct Organization
{
    Json quota = Json::object();
    Json members = Json::array();
    // Newest first.
    QList<Json> audit;
};

struct State
{
    // Held by each handler for as long as it uses an iterator into organizations or changes
    // nextEventId. The registration code fills the state without it, before a handler that holds
    // the state exists.
    QMutex mutex;
    QHash<QString, Organization> organizations;
    // One counter for all organizations, so an event id is unique across their logs.
    int nextEventId = 0;
};

QString organizationKey(const RecordedRequest &request)
{
    const QString org = QString::fromUtf8(request.header("x-org-id"));
    // Personal workspace ids carry the user's id, but the fixtures describe one workspace for
    // everybody: "personal-u1" and "personal-u2" both find "personal", while any other id is used
    // as it is.
    return org.startsWith(u"personal-") ? kPersonal : org;
}

FakeResponse refused()
{
    return FakeResponse::error(
        403, u"forbidden"_s, u"Only organization admins can manage member quotas."_s);
}

QString isoAt(const QDateTime &moment)
{
    return moment.toUTC().toString(Qt::ISODateWithMs);
}

// The personal workspace's one member is whoever asks.
Json membersFor(const Organization &organization, const RecordedRequest &request)
{
    // Works on a copy, so the stored list keeps its {user} marker and the next caller gets their
    // own id in its place.
    Json members = organization.members;
    const std::string user = bearerClaim(request, "sub");
    for (Json &member : members) {
        if (member.value("userId", std::string()) == "{user}")
            member["userId"] = user;
    }
    return members;
}

Json auditEvent(int id,
                const QDateTime &at,
                const char *action,
                const Json &actor,
                const Json &target,
                Json before,
                Json after)
{
    Json event = {{"id", "evt-" + std::to_string(id)},
                  {"action", action},
                  {"created_at", isoAt(at).toStdString()},
                  {"before", std::move(before)},
                  {"after", std::move(after)}};
    // A null actor leaves the label out altogether, and a target that is not an object leaves out
    // both target fields. Clients thus meet events with these keys absent rather than null.
    if (!actor.is_null())
        event["actor_label"] = actor;
    if (target.is_object()) {
        event["target_user_id"] = target.value("userId", std::string());
        // Named as the member list names them: the display name, else the e-mail.
        const QString name = QString::fromStdString(target.value("display_name", "")).trimmed();
        const QString email = QString::fromStdString(target.value("email", "")).trimmed();
        if (!name.isEmpty() || !email.isEmpty())
            event["target_label"] = (name.isEmpty() ? email : name).toStdString();
    }
    return event;
}

// About three days of history with every kind of change.
QList<Json> seededAudit(const Json &members, int &nextId)
{
    static const char *const kActions[] = {"quota.set",
                                           "member.freeze",
                                           "member.role_change",
                                           "member.remove",
                                           "member.invite",
                                           "member.accept",
                                           "member.tag"};
    // A fixed moment, so the seeded history has the same times on every run. Events go back from
    // it in steps of 97 minutes; the last, at i = 44, lies 4268 minutes earlier, just under three
    // days.
    const QDateTime newest(QDate(2026, 12, 26), QTime(17, 30), QTimeZone::utc());
    QList<Json> events;
    for (int i = 0; i < kAuditEventCount; ++i) {
        const char *action = kActions[i % 7];
        // The check for an empty list also guards the modulo against a zero divisor. Otherwise the
        // events take the members in turn.
        const Json target = members.empty() ? Json() : members[std::size_t(i) % members.size()];
        // Events 4, 13, 22, 31 and 40 have no actor.
        const Json actor = i % 9 == 4 ? Json() : Json("Demo Pilot");
        Json before = Json::object();
        Json after = Json::object();
        const std::string kind = action;
        // quota.set comes up at every multiple of 7, which is even and odd in turn, so both forms
        // of the change appear. At i = 0 the quota goes from 10 to 12.5, i = 7 takes the storage
        // form below, and at i = 14 it goes from 24 to 26.5.
        if (kind == "quota.set" && i % 2 == 0) {
            before = {{"quota_usd", 10 + i}, {"hard_cap", false}};
            after = {{"quota_usd", 12.5 + i}, {"hard_cap", true}};
        } else if (kind == "quota.set") {
            before = {{"storage_quota_gb", 5}, {"alert_threshold_pct", 80}};
            after = {{"alert_threshold_pct", 90}};
        } else if (kind == "member.freeze") {
            before = {{"status", "active"}};
            after = {{"status", "frozen"}};
        } else if (kind == "member.role_change") {
            before = {{"role", "member"}};
            after = {{"role", "admin"}};
        } else if (kind == "member.remove") {
            before = {{"role", "member"}};
        } else if (kind == "member.invite") {
            after = {{"email", "invitee" + std::to_string(i) + "@kestrel.example"},
                     {"role", "member"}};
        } else if (kind == "member.tag") {
            // member.accept has no branch in this chain, so its before and after both stay empty
            // objects.
            before = {{"tags", Json::array()}};
            after = {{"tags", {"ops", "eu-west"}}};
        }
        events.append(auditEvent(++nextId,
                                 newest.addSecs(-qint64(i) * 97 * 60),
                                 action,
                                 actor,
                                 target,
                                 std::move(before),
                                 std::move(after)));
    }
    return events;
}

FakeResponse auditPage(const Organization &organization, const RecordedRequest &request)
{
    const QString action = request.queryValue(u"action");
    const QString beforeId = request.queryValue(u"before_id");
    QList<Json> matching;
    for (const Json &event : organization.audit) {
        // Filtering comes before paging, so a page holds up to ten events of the wanted action and
        // the cursor moves within the filtered list.
        if (action.isNull() || QString::fromStdString(event.value("action", "")) == action)
            matching.append(event);
    }
    qsizetype start = 0;
    if (!beforeId.isNull()) {
        for (qsizetype i = 0; i < matching.size(); ++i) {
            if (QString::fromStdString(matching[i].value("id", "")) == beforeId) {
                // The page starts after the named event. If evt-10 is at index 9, the page covers
                // indexes 10 to 19. An id that is not in the filtered list leaves start at 0 and
                // gives the first page. Because the cursor names an event and not an offset,
                // events added at the front between two calls do not shift the pages.
                start = i + 1;
                break;
            }
        }
    }
    Json events = Json::array();
    const qsizetype end = std::min(matching.size(), start + kAuditPageSize);
    for (qsizetype i = start; i < end; ++i)
        events.push_back(matching[i]);
    Json body = {{"events", events}};
    if (end < matching.size()) {
        // When events remain, end is start plus a full page, so end - 1 is a valid index. Both
        // parts of the cursor are sent, but only before_id is read when it comes back.
        const Json &last = matching[end - 1];
        body["nextCursor"] = {{"before_ts", last["created_at"]}, {"before_id", last["id"]}};
    } else {
        body["nextCursor"] = nullptr;
    }
    return FakeResponse::json(body);
}

// Writes a PATCH body into the member's configuration, in the names the list sends.
void applyQuota(Json &member, const Json &update)
{
    // A member without a configuration object starts from an empty one. Keys missing from the
    // update keep their stored value.
    Json config = member.contains("config") && member["config"].is_object() ? member["config"]
                                                                            : Json::object();
    for (const char *key : {"quotaUsd",
                            "hardCap",
                            "computeQuotaUsd",
                            "computeHardCap",
                            "storageQuotaGb",
                            "storageHardCap",
                            "status",
                            "tags"}) {
        // Tests for presence, not for a value: an explicit null is stored, which is how a client
        // clears a quota. Keys outside the list are ignored.
        if (update.contains(key))
            config[key] = update[key];
    }
    member["config"] = config;
    const Json quota = config.value("quotaUsd", Json());
    const double used = member.value("usedUsd", 0.0);
    // Keeps the percentage in step with the new quota: 30 used of 120 gives 25. A null, missing or
    // zero quota has no percentage, so the key is removed, which also avoids dividing by zero.
    if (quota.is_number() && quota.get<double>() > 0)
        member["pct"] = used / quota.get<double>() * 100;
    else
        member.erase("pct");
}

// One user's account deletion request and when its e-mail last went out.
struct DeletionRequest
{
    Json request;
    QDateTime lastEmail;
};

struct DeletionState
{
    QMutex mutex;
    // Keyed by user id, which limits each user to one open request. Cancelling removes the entry,
    // so the user can then make a new one.
    QHash<QString, DeletionRequest> requests;
    int nextId = 0;
};

Json organizationEntry(const char *id, const char *name, const char *type, const char *role)
{
    return {{"id", id}, {"name", name}, {"account_type", type}, {"role", role}};
}

// Works out the answer from the e-mail alone: one demo account has a subscription and
// organizations, the other is blocked as sole admin, and anyone else has nothing but a personal
// workspace. The route that creates a request calls this too and looks at blockers, not at
// eligible, so the two must be changed together.
Json eligibilityFor(const std::string &userId, const std::string &email)
{
    const QString mail = QString::fromStdString(email);
    Json personal = Json::array({organizationEntry("", "Personal workspace", "personal", "owner")});
    // Set afterwards because organizationEntry() takes C strings and this id is put together at
    // run time.
    personal[0]["id"] = "personal-" + userId;
    Json eligibility = {
        {"eligible", true},
        {"blockers", Json::array()},
        {"warnings", Json::array()},
        {"billing",
         {{"active_subscriptions", 0}, {"past_due_subscriptions", 0}, {"balance_usd", "0.0000"}}},
        {"personal_workspaces", personal},
        {"business_organizations", Json::array()},
        {"shared_organizations", Json::array()},
        {"policy_version", "2026-01"}};
    if (mail.compare(DevServiceDemo::kEmail, Qt::CaseInsensitive) == 0) {
        eligibility["billing"] = {
            {"active_subscriptions", 1}, {"past_due_subscriptions", 0}, {"balance_usd", "42.5000"}};
        Json team = organizationEntry("org-kestrel-team", "Kestrel Team", "organization", "admin");
        team["transfer_candidates"] = Json::array({{{"user_id", "user-mira"},
                                                    {"display_name", "Mira Chen"},
                                                    {"email", "mira@kestrin.dev"},
                                                    {"current_role", "member"}},
                                                   {{"user_id", "user-tomas"},
                                                    {"display_name", "Tomás Ruiz"},
                                                    {"email", "tomas@kestrin.dev"},
                                                    {"current_role", "admin"}}});
        eligibility["business_organizations"] = Json::array({team});
        eligibility["shared_organizations"] = Json::array(
            {organizationEntry("org-kestrel-team", "Kestrel Team", "organization", "admin"),
             organizationEntry("org-harbor-studio", "Harbor Studio", "organization", "member")});
    } else if (mail.compare(DevServiceSsoDemo::kEmail, Qt::CaseInsensitive) == 0) {
        eligibility["eligible"] = false;
        eligibility["blockers"] = Json::array({{{"code", "sole_organization_admin"},
                                                {"scope_id", "org-lantern-lab"},
                                                {"scope_name", "Lantern Lab"}}});
        eligibility["shared_organizations"] = Json::array(
            {organizationEntry("org-lantern-lab", "Lantern Lab", "organization", "admin")});
    }
    return eligibility;
}

Json oauthProvidersOf(const std::string &email)
{
    return QString::fromStdString(email).compare(DevServiceSsoDemo::kEmail, Qt::CaseInsensitive) ==
                   0
               ? Json::array({"google"})
               : Json::array();
}

FakeResponse deletionError(int status, const char *code, const char *message)
{
    // Nests code and message under "error", unlike the 401 answers of these routes, which carry a
    // bare message at the top level.
    return FakeResponse::json({{"error", {{"code", code}, {"message", message}}}}, status);
}

void registerDeletionRoutes(FakeService &service)
{
    // Each handler that captures this pointer shares its ownership, so the state lives on after
    // this function returns.
    const auto state = std::make_shared<DeletionState>();
    service.route(
        "GET", "/api/account/deletion/eligibility", [state](const RecordedRequest &request) {
            const std::string userId = bearerClaim(request, "sub");
            if (userId.empty())
                return FakeResponse::json({{"message", "Login required"}}, 401);
            const std::string email = bearerClaim(request, "email");
            const QMutexLocker lock(&state->mutex);
            const auto open = state->requests.constFind(QString::fromStdString(userId));
            // Built while the lock is held, since open points into the map. Without an open
            // request the field is null.
            return FakeResponse::json(
                {{"eligibility", eligibilityFor(userId, email)},
                 {"active_request", open == state->requests.cend() ? Json() : open->request},
                 {"oauth_providers", oauthProvidersOf(email)}});
        });
    service.route("POST", "/api/account/deletion/reauth", [](const RecordedRequest &request) {
        if (bearerClaim(request, "sub").empty())
            return FakeResponse::json({{"message", "Login required"}}, 401);
        return FakeResponse::json(
            {{"challenge", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()}});
    });
    service.route(
        "POST", "/api/account/deletion-requests", [state](const RecordedRequest &request) {
            const std::string userId = bearerClaim(request, "sub");
            const std::string email = bearerClaim(request, "email");
            const Json body = Json::parse(request.body.toStdString(), nullptr, false);
            if (userId.empty())
                return FakeResponse::json({{"message", "Login required"}}, 401);
            // The order matters: value() throws on JSON that is not an object, and a failed parse
            // is not one either. The string check protects the get() below.
            if (!body.is_object() || !body.value("confirmation", Json()).is_string())
                return deletionError(400, "invalid_request", "Expected a confirmation");
            const QString confirmation =
                QString::fromStdString(body["confirmation"].get<std::string>());
            // An "sso:" confirmation skips the e-mail comparison and the verification step: the
            // request starts in cooling_off. Any other text must equal the token's e-mail,
            // ignoring case, and the request then waits for verification.
            const bool sso = confirmation.startsWith(u"sso:");
            if (!sso &&
                confirmation.compare(QString::fromStdString(email), Qt::CaseInsensitive) != 0)
                return deletionError(400, "confirmation_mismatch", "The e-mail does not match");
            if (!eligibilityFor(userId, email)["blockers"].empty())
                return deletionError(409, "deletion_blocked", "Resolve the blockers first");
            // Held from the check to the insert, so two requests arriving together cannot both be
            // opened for one user. The checks above use no shared state.
            const QMutexLocker lock(&state->mutex);
            const QString user = QString::fromStdString(userId);
            if (state->requests.contains(user))
                return deletionError(409, "request_exists", "A deletion request is already open");
            const QDateTime now = QDateTime::currentDateTimeUtc();
            // Requested on 1 March at 12:00 UTC, the deadline is 31 March at 12:00. With SSO,
            // execute_after is 8 March and there is no verification expiry; otherwise
            // execute_after is null and verification expires at 12:30.
            Json summary = {
                {"id", "del-" + std::to_string(++state->nextId)},
                {"status", sso ? "cooling_off" : "pending_email_verification"},
                {"requested_at", isoAt(now).toStdString()},
                {"deadline_at", isoAt(now.addDays(30)).toStdString()},
                {"execute_after", sso ? Json(isoAt(now.addDays(7)).toStdString()) : Json()},
                {"email_verified_at", Json()},
                {"last_error_code", Json()},
                {"verification_expires_at",
                 sso ? Json() : Json(isoAt(now.addSecs(30 * 60)).toStdString())}};
            // Creation counts as the first e-mail, so a resend is refused during the first minute.
            state->requests.insert(user, {summary, now});
            return FakeResponse::json({{"request", summary}});
        });
    service.route(
        "POST", "/api/account/deletion-requests/*", [state](const RecordedRequest &request) {
            const QString user = QString::fromStdString(bearerClaim(request, "sub"));
            // Read from the end: "/api/account/deletion-requests/del-1/resend" gives the action
            // "resend" and the id "del-1".
            const QStringList parts = request.path.split(u'/');
            const QString action = parts.value(parts.size() - 1);
            const QString id = parts.value(parts.size() - 2);
            const QMutexLocker lock(&state->mutex);
            const auto open = state->requests.find(user);
            // An id that is not the caller's own gets the same 404 as no request at all. A caller
            // without a user id ends here too, because no request is stored under an empty one.
            if (open == state->requests.end() ||
                QString::fromStdString(open->request.value("id", std::string())) != id)
                return deletionError(404, "not_found", "No such deletion request");
            const QDateTime now = QDateTime::currentDateTimeUtc();
            if (action == u"cancel") {
                // Copied before the erase, which invalidates open. The answer is the only place
                // where the canceled status appears.
                Json canceled = open->request;
                canceled["status"] = "canceled";
                state->requests.erase(open);
                return FakeResponse::json({{"request", canceled}});
            }
            if (action != u"resend")
                return deletionError(404, "not_found", "No such deletion route");
            // secsTo() counts whole seconds, so 59 is still refused and 60 passes. A refused
            // resend leaves lastEmail alone and does not lengthen the wait.
            if (open->lastEmail.secsTo(now) < 60)
                return deletionError(429, "rate_limited", "Wait a minute before resending");
            open->lastEmail = now;
            open->request["verification_expires_at"] = isoAt(now.addSecs(30 * 60)).toStdString();
            return FakeResponse::json({{"email_sent", true}, {"request", open->request}});
        });
}

} // namespace

void registerAccountDevService(FakeService &service, const DevServiceFixtures &fixtures)
{
    registerDeletionRoutes(service);
    const auto state = std::make_shared<State>();
    for (const DevServiceRoute &route : fixtures.routes()) {
        QString org;
        for (const auto &[name, value] : route.match.query) {
            if (name == u"org")
                org = value;
        }
        // constFirst() needs a list that is not empty.
        if (route.responses.isEmpty())
            continue;
        const Json body =
            Json::parse(route.responses.constFirst().body.toStdString(), nullptr, false);
        // The subscript creates the organization on first sight, so quota and members may come in
        // either order, and one named by just one of them keeps an empty default for the other.
        if (route.method == u"GET" && route.path == u"/api/org/quota" && !org.isEmpty())
            state->organizations[org].quota = body;
        else if (route.method == u"GET" && route.path == u"/api/org/members" && !org.isEmpty())
            state->organizations[org].members = body.value("members", Json::array());
        else if (route.method == u"GET" && route.path == u"/api/org/members/*")
            service.route("GET", "/api/org/members/*", route.responses.constFirst());
    }
    // Waits for the loop to end, because the events name the members as their targets.
    for (Organization &organization : state->organizations)
        organization.audit = seededAudit(organization.members, state->nextEventId);

    service.route("GET", "/api/org/quota", [state](const RecordedRequest &request) {
        const QMutexLocker lock(&state->mutex);
        const auto found = state->organizations.constFind(organizationKey(request));
        return found == state->organizations.cend() ? refused() : FakeResponse::json(found->quota);
    });
    service.route("GET", "/api/org/members", [state](const RecordedRequest &request) {
        const QMutexLocker lock(&state->mutex);
        const auto found = state->organizations.constFind(organizationKey(request));
        if (found == state->organizations.cend())
            return refused();
        return FakeResponse::json({{"members", membersFor(*found, request)}});
    });
    service.route("PATCH", "/api/org/members/*", [state](const RecordedRequest &request) {
        // "/api/org/members/u7/quota" is cut to "u7/quota", and dropping the six characters of
        // "/quota" leaves "u7".
        QString userId = request.path.mid(kMembersPrefix.size());
        if (!userId.endsWith(u"/quota"))
            return FakeResponse::error(404, u"not_found"_s, u"No such member route"_s);
        userId.chop(6);
        const Json update = Json::parse(request.body.toStdString(), nullptr, false);
        if (!update.is_object())
            return FakeResponse::error(400, u"invalid_request"_s, u"Expected a JSON object"_s);
        const QMutexLocker lock(&state->mutex);
        const auto found = state->organizations.find(organizationKey(request));
        if (found == state->organizations.end())
            return refused();
        const std::string caller = bearerClaim(request, "sub");
        for (Json &member : found->members) {
            const std::string id = member.value("userId", std::string());
            // The stored {user} marker counts as the caller's id, matching what the member list
            // showed them.
            if (QString::fromStdString(id == "{user}" ? caller : id) != userId)
                continue;
            // Taken before applyQuota() changes the member; read later, the audit event would show
            // the new values on both sides.
            const Json before = member.value("config", Json::object());
            applyQuota(member, update);
            // Goes in at the front to keep the log newest first, which the paging relies on.
            found->audit.prepend(auditEvent(++state->nextEventId,
                                            QDateTime::currentDateTimeUtc(),
                                            "quota.set",
                                            "Demo Pilot",
                                            member,
                                            {{"quota_usd", before.value("quotaUsd", Json())},
                                             {"status", before.value("status", "active")}},
                                            {{"quota_usd", update.value("quotaUsd", Json())},
                                             {"status", update.value("status", "active")}}));
            return FakeResponse::json({{"ok", true}});
        }
        return FakeResponse::error(404, u"not_found"_s, u"Member not found"_s);
    });
    service.route("GET", "/api/org/audit", [state](const RecordedRequest &request) {
        const QMutexLocker lock(&state->mutex);
        const auto found = state->organizations.constFind(organizationKey(request));
        return found == state->organizations.cend() ? refused() : auditPage(*found, request);
    });
}
