/*
 * Serves the legal fixtures and then answers the consent routes from a set of users kept in
 * memory. The POST handler adds the user named by the token's "sub" claim, and the GET handler
 * looks that user up to choose between a compliant answer and the fixture's own. Both handlers
 * share one mutex-guarded Accepted, which lives as long as they do.
 */
#include "dev_service/legal.h"

#include "dev_service/bearer_claims.h"
#include "dev_service_fixtures.h"
#include "fake_service.h"

#include <QMutex>
#include <QSet>

#include <memory>

using Json = nlohmann::ordered_json;

namespace {

struct Accepted
{
    QMutex mutex;
    // By the token's user, so a refreshed token still counts.
    QSet<QByteArray> users;
};

} // namespace

void registerLegalDevService(FakeService &service, const DevServiceFixtures &fixtures)
{
    fixtures.serve(service);
    const DevServiceRoute *consent = fixtures.find(u"GET", u"/api/legal/consent");
    if (!consent)
        return;
    const auto accepted = std::make_shared<Accepted>();
    service.route(
        "GET",
        "/api/legal/consent",
        [pending = consent->responses.constFirst(), accepted](const RecordedRequest &request) {
            const QMutexLocker lock(&accepted->mutex);
            if (accepted->users.contains(QByteArray::fromStdString(bearerClaim(request, "sub")))) {
                return FakeResponse::json(
                    {{"compliant", true}, {"outstandingDocuments", Json::array()}});
            }
            return pending;
        });
    service.route("POST", "/api/legal/consent", [accepted](const RecordedRequest &request) {
        const Json body = request.json();
        // A missing "accepted" reads as null, and 1 or "true" differ from the boolean, so all of
        // these are refused before the user is stored.
        if (!body.is_object() || body.value("accepted", Json()) != Json(true)) {
            return FakeResponse::error(
                400, QStringLiteral("invalid_request"), QStringLiteral("accepted must be true"));
        }
        const QMutexLocker lock(&accepted->mutex);
        accepted->users.insert(QByteArray::fromStdString(bearerClaim(request, "sub")));
        return FakeResponse::json({{"compliant", true}});
    });
}
