#include "dev_service_fixtures.h"

#include "fake_service.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSet>

#include <algorithm>
#include <stdexcept>

using Json = nlohmann::ordered_json;

namespace {

const QStringList kMethods = {QStringLiteral("GET"),
                              QStringLiteral("POST"),
                              QStringLiteral("PUT"),
                              QStringLiteral("PATCH"),
                              QStringLiteral("DELETE"),
                              QStringLiteral("OPTIONS")};
const std::vector<std::string> kEntryKeys = {
    "method", "path", "status", "headers", "body", "bodyText", "events", "chunkDelayMs", "delayMs"};
const std::vector<std::string> kEventKeys = {"event", "data", "id"};

class FixtureError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

void rejectUnknownKeys(const Json &object, const std::vector<std::string> &known)
{
    for (const auto &[key, value] : object.items()) {
        if (std::find(known.begin(), known.end(), key) == known.end())
            throw FixtureError("unknown key \"" + key + "\"");
    }
}

QString requiredString(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string() || found->get<std::string>().empty())
        throw FixtureError(std::string("\"") + key + "\" must be a non-empty string");
    return QString::fromStdString(found->get<std::string>());
}

QByteArray optionalString(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end())
        return {};
    if (!found->is_string())
        throw FixtureError(std::string("\"") + key + "\" must be a string");
    return QByteArray::fromStdString(found->get<std::string>());
}

int optionalInteger(const Json &object, const char *key, int fallback, int minimum, int maximum)
{
    const auto found = object.find(key);
    if (found == object.end())
        return fallback;
    if (!found->is_number_integer() || *found < minimum || *found > maximum) {
        throw FixtureError(std::string("\"") + key + "\" must be an integer from " +
                           std::to_string(minimum) + " to " + std::to_string(maximum));
    }
    return found->get<int>();
}

QByteArray eventOf(const Json &event)
{
    if (!event.is_object())
        throw FixtureError("every item of \"events\" must be an object");
    rejectUnknownKeys(event, kEventKeys);
    QByteArray data;
    const auto found = event.find("data");
    if (found != event.end()) {
        // JSON data may be written as JSON, sparing the fixture a level of escaping.
        data = QByteArray::fromStdString(found->is_string() ? found->get<std::string>()
                                                            : found->dump());
    }
    return FakeResponse::sseEvent(
        optionalString(event, "event"), data, optionalString(event, "id"));
}

FakeResponse responseOf(const Json &entry)
{
    const int status = optionalInteger(entry, "status", 200, 100, 599);
    const int bodies = int(entry.contains("body")) + int(entry.contains("bodyText")) +
                       int(entry.contains("events"));
    if (bodies > 1)
        throw FixtureError("give at most one of \"body\", \"bodyText\" and \"events\"");
    if (entry.contains("chunkDelayMs") && !entry.contains("events"))
        throw FixtureError("\"chunkDelayMs\" needs \"events\"");

    FakeResponse response;
    if (entry.contains("body")) {
        response = FakeResponse::json(entry.at("body"), status);
    } else if (entry.contains("bodyText")) {
        response = FakeResponse::text(QString::fromUtf8(optionalString(entry, "bodyText")), status);
    } else if (entry.contains("events")) {
        const Json &events = entry.at("events");
        if (!events.is_array())
            throw FixtureError("\"events\" must be an array");
        QList<QByteArray> chunks;
        for (const Json &event : events)
            chunks.append(eventOf(event));
        response =
            FakeResponse::eventStream(chunks, optionalInteger(entry, "chunkDelayMs", 0, 0, 60000));
        response.status = status;
    } else {
        response.status = status;
        response.contentType.clear();
    }

    if (const auto headers = entry.find("headers"); headers != entry.end()) {
        if (!headers->is_object())
            throw FixtureError("\"headers\" must be an object of strings");
        for (const auto &[name, value] : headers->items()) {
            if (!value.is_string())
                throw FixtureError("header \"" + name + "\" must be a string");
            if (QByteArray::fromStdString(name).compare("content-type", Qt::CaseInsensitive) == 0)
                response.contentType = QByteArray::fromStdString(value.get<std::string>());
            else
                response = response.withHeader(QByteArray::fromStdString(name),
                                               QByteArray::fromStdString(value.get<std::string>()));
        }
    }
    response.delayMs = optionalInteger(entry, "delayMs", 0, 0, 600000);
    return response;
}

DevServiceFixtures::Route routeOf(const Json &entry)
{
    if (!entry.is_object())
        throw FixtureError("must be an object");
    rejectUnknownKeys(entry, kEntryKeys);
    DevServiceFixtures::Route route;
    route.method = requiredString(entry, "method").toUpper();
    if (!kMethods.contains(route.method))
        throw FixtureError("\"method\" must be one of " + kMethods.join(u", ").toStdString());
    route.path = requiredString(entry, "path");
    if (!route.path.startsWith(u'/'))
        throw FixtureError("\"path\" must start with \"/\"");
    route.response = responseOf(entry);
    return route;
}

QString describe(const Json &entry, qsizetype index)
{
    QString text = QStringLiteral("entry %1").arg(index + 1);
    if (entry.is_object() && entry.value("method", Json()).is_string() &&
        entry.value("path", Json()).is_string()) {
        text += QStringLiteral(" (%1 %2)")
                    .arg(QString::fromStdString(entry.at("method").get<std::string>()),
                         QString::fromStdString(entry.at("path").get<std::string>()));
    }
    return text;
}

} // namespace

bool DevServiceFixtures::load(const QString &directory)
{
    m_routes.clear();
    m_files.clear();
    m_error.clear();
    const QDir dir(directory);
    if (!dir.exists()) {
        m_error = QStringLiteral("%1: the fixture folder does not exist").arg(directory);
        return false;
    }
    const QStringList names =
        dir.entryList({QStringLiteral("*.json")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QString &name : names) {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            m_error = QStringLiteral("%1: %2").arg(path, file.errorString());
            m_routes.clear();
            return false;
        }
        if (!loadFile(path, file.readAll())) {
            m_routes.clear();
            return false;
        }
    }
    m_files = names;
    return true;
}

bool DevServiceFixtures::loadFile(const QString &fileName, const QByteArray &content)
{
    Json document;
    try {
        document = Json::parse(content.cbegin(), content.cend());
    } catch (const Json::parse_error &error) {
        m_error =
            QStringLiteral("%1: not valid JSON: %2").arg(fileName, QString::fromUtf8(error.what()));
        return false;
    }
    if (!document.is_array()) {
        m_error = QStringLiteral("%1: must hold a JSON array of routes").arg(fileName);
        return false;
    }
    QList<Route> routes;
    for (qsizetype index = 0; index < qsizetype(document.size()); ++index) {
        const Json &entry = document.at(size_t(index));
        try {
            routes.append(routeOf(entry));
        } catch (const FixtureError &error) {
            m_error = QStringLiteral("%1: %2: %3")
                          .arg(fileName, describe(entry, index), QString::fromUtf8(error.what()));
            return false;
        }
    }
    m_routes += routes;
    return true;
}

void DevServiceFixtures::applyTo(FakeService &service) const
{
    for (const Route &route : m_routes)
        service.route(route.method, route.path, route.response);

    // Agent run event streams answer by their "after" query as the service does: the events
    // with a greater "sequence" (and those without one, such as the snapshot). The first
    // answer of each run from the start is cut off halfway through its events, so that
    // resuming a run can be tried against the development service.
    const auto sequenceOf = [](const QByteArray &chunk) -> qint64 {
        QByteArray data;
        for (const QByteArray &line : chunk.split('\n')) {
            if (line.startsWith("data:"))
                data += line.mid(5).trimmed();
        }
        const Json parsed = Json::parse(data.toStdString(), nullptr, false);
        const auto found = parsed.is_object() ? parsed.find("sequence") : parsed.end();
        return parsed.is_object() && found != parsed.end() && found->is_number_integer()
                   ? found->get<qint64>()
                   : -1;
    };
    for (const Route &route : m_routes) {
        if (route.method != u"GET" || !route.path.startsWith(u"/api/chat/runs/") ||
            !route.path.endsWith(u"/events") || !route.response.streamed)
            continue;
        const auto cutOnce = std::make_shared<QAtomicInt>(0);
        service.route(route.method,
                      route.path,
                      [full = route.response, cutOnce, sequenceOf](const RecordedRequest &request) {
                          const qint64 after = request.queryValue(u"after").toLongLong();
                          FakeResponse response = full;
                          response.chunks.clear();
                          qsizetype events = 0;
                          for (const QByteArray &chunk : full.chunks) {
                              const qint64 sequence = sequenceOf(chunk);
                              if (sequence >= 0 && sequence <= after)
                                  continue;
                              response.chunks.append(chunk);
                              events += sequence >= 0 ? 1 : 0;
                          }
                          if (after == 0 && events > 1 && cutOnce->testAndSetOrdered(0, 1)) {
                              const qsizetype keep = response.chunks.size() - events / 2;
                              response.chunks = response.chunks.first(keep);
                              response.failure = FakeResponse::Failure::DroppedAfterChunks;
                              // Cut at once, the connection can close before the client has
                              // read a byte, and Qt then quietly sends the request again.
                              response.chunkDelayMs = std::max(response.chunkDelayMs, 300);
                          }
                          return response;
                      });
    }

    // Legal consent as the service keeps it: the consent fixture answers until the user
    // accepts, then the user is compliant for as long as the service runs.
    const auto consentFixture = std::find_if(m_routes.cbegin(), m_routes.cend(), [](const Route &r) {
        return r.method == u"GET" && r.path == u"/api/legal/consent";
    });
    if (consentFixture != m_routes.cend()) {
        struct Accepted
        {
            QMutex mutex;
            QSet<QByteArray> users;
        };
        // The user the bearer token names (its "sub" claim), so a refreshed token still counts.
        const auto userOf = [](const RecordedRequest &request) {
            const QList<QByteArray> parts = request.header("authorization").split('.');
            if (parts.size() != 3)
                return QByteArray();
            const Json claims = Json::parse(
                QByteArray::fromBase64(parts.at(1), QByteArray::Base64UrlEncoding).toStdString(),
                nullptr,
                false);
            const auto sub = claims.is_object() ? claims.find("sub") : claims.end();
            return claims.is_object() && sub != claims.end() && sub->is_string()
                       ? QByteArray::fromStdString(sub->get<std::string>())
                       : QByteArray();
        };
        const auto accepted = std::make_shared<Accepted>();
        service.route("GET",
                      "/api/legal/consent",
                      [pending = consentFixture->response, accepted, userOf](
                          const RecordedRequest &request) {
                          const QMutexLocker lock(&accepted->mutex);
                          if (accepted->users.contains(userOf(request)))
                              return FakeResponse::json(
                                  {{"compliant", true}, {"outstandingDocuments", Json::array()}});
                          return pending;
                      });
        service.route("POST", "/api/legal/consent", [accepted, userOf](const RecordedRequest &request) {
            const Json body = request.json();
            if (!body.is_object() || body.value("accepted", Json()) != Json(true))
                return FakeResponse::error(400,
                                           QStringLiteral("invalid_request"),
                                           QStringLiteral("accepted must be true"));
            const QMutexLocker lock(&accepted->mutex);
            accepted->users.insert(userOf(request));
            return FakeResponse::json({{"compliant", true}});
        });
    }

    // The profile of whoever the bearer token names (the hosted-auth fake's tokens carry the
    // user in their claims), with a personal workspace, so that an account registered while
    // the service runs can sign in as well as the demo account. A fixture of its own wins.
    const bool profileFixture = std::any_of(m_routes.cbegin(), m_routes.cend(), [](const Route &r) {
        return r.method == u"GET" && r.path == u"/api/auth/profile";
    });
    if (profileFixture)
        return;
    service.route("GET", "/api/auth/profile", [](const RecordedRequest &request) {
        const QByteArray authorization = request.header("authorization");
        const QList<QByteArray> parts =
            authorization.startsWith("Bearer ") ? authorization.mid(7).split('.')
                                                : QList<QByteArray>();
        const Json claims =
            parts.size() == 3
                ? Json::parse(QByteArray::fromBase64(parts.at(1), QByteArray::Base64UrlEncoding)
                                  .toStdString(),
                              nullptr,
                              false)
                : Json();
        const auto claim = [&claims](const char *key) {
            const auto found = claims.is_object() ? claims.find(key) : claims.end();
            return claims.is_object() && found != claims.end() && found->is_string()
                       ? found->get<std::string>()
                       : std::string();
        };
        const std::string userId = claim("sub");
        const std::string email = claim("email");
        if (userId.empty())
            return FakeResponse::json({{"message", "Login required"}}, 401);
        const std::string name = email.substr(0, email.find('@'));
        return FakeResponse::json(
            {{"user", {{"id", userId}, {"email", email}, {"displayName", name}}},
             {"organizations",
              Json::array({{{"org_id", "personal-" + userId},
                            {"role", "owner"},
                            {"organization",
                             {{"name", "Personal workspace"}, {"account_type", "personal"}}}}})}});
    });
}
