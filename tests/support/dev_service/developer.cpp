/*
 * Keeps a list of API keys for each organisation in memory and lets a client list, create and
 * revoke them. The three handlers share one KeyStore, which locks itself in its public methods,
 * and they take the organisation from a request header. An organisation's list is filled with the
 * seeded keys the first time any of the three touches it, and changes last as long as the store.
 */
#include "dev_service/developer.h"

#include "dev_service_fixtures.h"
#include "fake_service.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

using Json = nlohmann::ordered_json;
using namespace Qt::StringLiterals;

namespace {

// Revoked and expired keys count too. With the four seeded ones, six more fit and a seventh is
// answered with 403.
constexpr int kKeyLimit = 10;
// The four characters of "pzk-" and the first eight random ones.
constexpr qsizetype kPrefixLength = 12;

// Counted back from the moment of the call, in UTC; the hours are taken off on top of the days, so
// daysAgo(0, 2) is two hours ago.
std::string daysAgo(qint64 days, qint64 hours = 0)
{
    return QDateTime::currentDateTimeUtc()
        .addDays(-days)
        .addSecs(-3600 * hours)
        .toString(Qt::ISODate)
        .toStdString();
}

// lastUsed is Json rather than a string so that a key not yet used can pass null.
Json keyRecord(const char *id,
               const char *name,
               const char *prefix,
               const char *status,
               const char *tokenType,
               qint64 uses,
               double cost,
               Json lastUsed)
{
    return {{"id", id},
            {"name", name},
            {"description", std::string(name) == "Gateway" ? "Model gateway for the backend" : ""},
            {"display_prefix", prefix},
            {"status", status},
            {"token_type", tokenType},
            {"provider_scope", "kestrin_platform"},
            {"usage_count", uses},
            {"cost_mtd_usd", cost},
            {"created_at", daysAgo(60)},
            {"last_used_at", std::move(lastUsed)}};
}

// The keys every organisation starts with: an active gateway key (the integration guide shows
// its prefix), an active platform key, an expired and a revoked one.
std::vector<Json> seededKeys()
{
    return {
        keyRecord(
            "key-gateway", "Gateway", "pzk-gw7Hq2x", "active", "gateway", 1284, 3.5, daysAgo(0, 2)),
        keyRecord(
            "key-ci", "CI pipeline", "pzk-ci4Lm9a", "active", "platform", 37, 0.25, daysAgo(3)),
        keyRecord(
            "key-staging", "Staging", "pzk-st0Pq1z", "expired", "platform", 5, 0, daysAgo(45)),
        keyRecord("key-old", "Old laptop", "pzk-ol8Vb3c", "revoked", "platform", 0, 0, nullptr),
    };
}

// Keys per organisation; a created key's secret is answered once and never kept.
class KeyStore
{
public:
    // The list is copied into a JSON array under the lock, so the result stays the same whatever
    // later requests change.
    Json list(const std::string &org)
    {
        std::lock_guard lock(m_mutex);
        return Json(keysOf(org));
    }

    FakeResponse create(const std::string &org, const Json &body)
    {
        std::lock_guard lock(m_mutex);
        std::vector<Json> &keys = keysOf(org);
        // The name is trimmed, so one made of spaces counts as missing, like one that is not a
        // string.
        const std::string name =
            body.is_object() && body.contains("name") && body["name"].is_string()
                ? QString::fromStdString(body["name"].get<std::string>()).trimmed().toStdString()
                : std::string();
        // A body that is no object also ends here, since its name is empty; the lines below can
        // rely on an object.
        if (name.empty())
            return FakeResponse::json({{"error", "api_key_name_required"}}, 400);
        if (keys.size() >= kKeyLimit)
            return FakeResponse::json(
                {{"error", "resource_limit_exceeded"}, {"used", keys.size()}, {"limit", kKeyLimit}},
                403);
        QString secret = u"pzk-"_s;
        static const QString kAlphabet =
            u"ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789"_s;
        // bounded() excludes its upper limit, so the index stays inside the alphabet. The whole
        // secret is 44 characters long.
        for (int i = 0; i < 40; ++i)
            secret += kAlphabet.at(QRandomGenerator::global()->bounded(int(kAlphabet.size())));
        // The number is shared by the organisations, so ids do not repeat between them; the first
        // created key is key-101.
        Json record = {
            {"id", "key-" + std::to_string(++m_nextId)},
            {"name", name},
            {"description",
             body.value("description", Json("")).is_string() ? body["description"] : Json("")},
            {"display_prefix", secret.left(kPrefixLength).toStdString()},
            {"status", "active"},
            {"token_type", "platform"},
            {"provider_scope", body.value("providerScope", Json("kestrin_platform"))},
            {"usage_count", 0},
            {"cost_mtd_usd", 0},
            {"created_at", daysAgo(0)},
            {"last_used_at", nullptr}};
        // Put in front, so new keys are listed first. The copy is stored before the secret is
        // added to the record below; swapping the two steps would make list() show the secret.
        keys.insert(keys.begin(), record);
        record["key"] = secret.toStdString();
        return FakeResponse::json(record, 201);
    }

    // Changes the status and keeps the record, which stays in the list. Revoking twice succeeds
    // both times, and an id of another organisation is answered with 404.
    FakeResponse revoke(const std::string &org, const std::string &id)
    {
        std::lock_guard lock(m_mutex);
        for (Json &key : keysOf(org)) {
            if (key["id"] == id) {
                key["status"] = "revoked";
                return FakeResponse::json({{"ok", true}});
            }
        }
        return FakeResponse::json({{"error", "api_key_not_found"}}, 404);
    }

private:
    // Call with m_mutex held; it does not lock, as the mutex cannot be taken twice by one thread.
    // The reference survives later insertions, because a std::map does not move its elements.
    std::vector<Json> &keysOf(const std::string &org)
    {
        auto found = m_keys.find(org);
        if (found == m_keys.end())
            found = m_keys.emplace(org, seededKeys()).first;
        return found->second;
    }

    std::mutex m_mutex;
    std::map<std::string, std::vector<Json>> m_keys;
    int m_nextId = 100;
};

std::string organisation(const RecordedRequest &request)
{
    // Requests without the header share the list named "personal".
    const QByteArray org = request.header("x-org-id");
    return org.isEmpty() ? std::string("personal") : org.toStdString();
}

} // namespace

void registerDeveloperDevService(FakeService &service, const DevServiceFixtures &fixtures)
{
    fixtures.serve(service);
    auto store = std::make_shared<KeyStore>();
    service.route("GET", "/api/api-keys", [store](const RecordedRequest &request) {
        return FakeResponse::json(store->list(organisation(request)));
    });
    service.route("POST", "/api/api-keys", [store](const RecordedRequest &request) {
        return store->create(organisation(request), request.json());
    });
    service.route("DELETE", "/api/api-keys/*", [store](const RecordedRequest &request) {
        // sizeof counts the closing null, hence the -1. The prefix is 14 characters, so
        // /api/api-keys/key-ci gives key-ci.
        const QString id = request.path.mid(qsizetype(sizeof("/api/api-keys/") - 1));
        return store->revoke(organisation(request), id.toStdString());
    });
}
