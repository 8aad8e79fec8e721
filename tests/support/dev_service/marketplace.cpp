/*
 * Plays an app marketplace from memory. Each organisation, told apart by the x-org-id header, gets
 * its own copy of the fixture catalogue, and purchases, pauses and subscriptions are written into
 * that copy, so the next catalogue load shows them. One shared state object stands behind the API
 * routes: it locks, finds the organisation, then picks a handler by the shape of the path. Loading
 * the catalogue also moves time on, because a bought app becomes ready through later loads and
 * can't be launched before that. Artwork is drawn from the requested name and keeps no state.
 */
#include "dev_service/marketplace.h"

#include "dev_service_fixtures.h"
#include "fake_response.h"
#include "fake_service.h"
#include "recorded_request.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Each folder serves both as the route's prefix and as the length imageName cuts off, so it has to
// keep its closing slash.
const QString kLogos = u"/api/marketplace/assets/logos/"_s;
const QString kCovers = u"/api/marketplace/assets/covers/"_s;

// The name without its folder and ".png"; empty when it is anything else.
QString imageName(const QString &path, const QString &folder)
{
    QString name = path.mid(folder.size());
    if (!name.endsWith(u".png"_s))
        return {};
    name.chop(4);
    // Letters, digits and hyphens pass, so "my-app.png" gives "my-app" while "a/b.png" gives
    // nothing. A bare ".png" also ends up empty, which the route answers with 404.
    for (const QChar c : std::as_const(name)) {
        if (!c.isLetterOrNumber() && c != u'-')
            return {};
    }
    return name;
}

using Json = nlohmann::ordered_json;

constexpr int kStartingAnswers = 2;

// What one organisation did to the catalogue: deployments bought, paused, removed;
// subscriptions; launches under way; its keys.
struct OrganisationMarket
{
    // The working copy of the catalogue. Deployment and subscription states live inside its
    // entries, as "private_app" and "subscription_status", and the hashes below hold just the
    // counters that clients don't see.
    Json apps = Json::array();
    // Slug: loads still answering "provisioning" after a purchase.
    QHash<QString, int> provisioning;
    // Slug: launches answered "starting" since the last address.
    QHash<QString, int> starting;
    // By "spec_id": successful launches of a shared app, which the usage answer reports as calls.
    // Unsubscribing leaves the count as it is.
    QHash<QString, int> sharedCalls;
    // Keys issued so far. It is hashed into each new key, so asking twice for the same app gives
    // two different keys.
    int keys = 0;
};

// Reads a missing key, a value that isn't a string, or a json that isn't an object as an empty
// string, so callers can compare the result without checking the type first.
QString textOf(const Json &json, const char *key)
{
    const auto found = json.find(key);
    return found != json.end() && found->is_string() ? QString::fromStdString(*found) : QString();
}

// The flat error form, with code and message side by side at the top level. FakeResponse::error is
// used where a client should meet the nested form.
FakeResponse failure(int status, const char *code, const char *message)
{
    return FakeResponse::json({{"error", code}, {"message", message}}, status);
}

class MarketplaceDevState
{
public:
    explicit MarketplaceDevState(Json seed) : m_seed(std::move(seed)) {}

    FakeResponse answer(const RecordedRequest &request)
    {
        // Held for the whole request, because the handlers edit the organisation through
        // references and pointers and take no lock themselves. QMutex isn't recursive, so a
        // handler must not call answer() again.
        const QMutexLocker lock(&m_mutex);
        QString org = QString::fromUtf8(request.header("x-org-id"));
        if (org.isEmpty())
            org = u"personal"_s;
        OrganisationMarket &market = organisation(org);
        // "/api/marketplace/apps/chat/private-app/launch" splits into six parts, with the slug at
        // index 3 and the verb at index 5. Empty parts are dropped, so an id or slug taken from
        // here is never empty.
        const QStringList parts = request.path.split(u'/', Qt::SkipEmptyParts);
        if (request.path == u"/api/marketplace/apps"_s && request.method == u"GET"_s)
            return catalogue(market);
        // /api/marketplace/apps/<slug>/private-app/<verb>
        if (parts.size() == 6 && parts.at(2) == u"apps"_s && parts.at(4) == u"private-app"_s &&
            request.method == u"POST"_s)
            return privateApp(market, parts.at(3), parts.at(5), request);
        // /api/app-platform/marketplace/<blueprint id>/install
        if (parts.size() == 5 && parts.at(1) == u"app-platform"_s && parts.at(4) == u"install"_s)
            return deployment(market, parts.at(3), request);
        // Has to come before the general shared-apps case: this path also has five parts, and
        // "keys" would be taken for a blueprint id there.
        if (request.path == u"/api/marketplace/shared-apps/keys/rotate"_s &&
            request.method == u"POST"_s)
            return FakeResponse::json({{"api_key", newKey(org, market, u"rotated"_s)}});
        // /api/marketplace/shared-apps/<blueprint id>/<verb>
        if (parts.size() == 5 && parts.at(2) == u"shared-apps"_s)
            return sharedApp(org, market, parts.at(3), parts.at(4), request);
        return failure(404, "not_found", "No such marketplace route.");
    }

private:
    // Creates the organisation on its first request. The reference points into the hash, and an
    // insertion may move the values, so don't look up a second organisation while still using the
    // first.
    OrganisationMarket &organisation(const QString &org)
    {
        auto found = m_organisations.find(org);
        if (found == m_organisations.end()) {
            OrganisationMarket market;
            // A deep copy, so one organisation's purchases reach neither the seed nor another
            // organisation.
            market.apps = m_seed;
            found = m_organisations.insert(org, std::move(market));
        }
        return *found;
    }

    // Returns a pointer into market.apps for editing in place, or null. It stays valid as long as
    // no entry is added to or removed from the array.
    static Json *findApp(OrganisationMarket &market, const char *key, const QString &value)
    {
        for (Json &app : market.apps) {
            if (textOf(app, key) == value)
                return &app;
        }
        return nullptr;
    }

    // Matches the id inside "private_app", not the entry's own "spec_id" that shared apps are
    // found by. Entries without a deployment object are skipped.
    static Json *findDeployment(OrganisationMarket &market, const QString &specId)
    {
        for (Json &app : market.apps) {
            const auto deployment = app.find("private_app");
            if (deployment != app.end() && deployment->is_object() &&
                textOf(*deployment, "app_spec_id") == specId)
                return &app;
        }
        return nullptr;
    }

    // A purchase stays "provisioning" for one load, then is ready.
    static FakeResponse catalogue(OrganisationMarket &market)
    {
        // A purchase stores 1. The next load lowers it to 0 and still shows "provisioning"; the
        // load after that finds 0, marks the app ready and drops the counter. Erasing returns the
        // next iterator, so the loop must not advance it again in that case.
        for (auto it = market.provisioning.begin(); it != market.provisioning.end();) {
            if (it.value() > 0) {
                --it.value();
                ++it;
                continue;
            }
            if (Json *app = findApp(market, "slug", it.key())) {
                (*app)["private_app"]["status"] = "ready";
                (*app)["install_status"] = "running";
            }
            it = market.provisioning.erase(it);
        }
        return FakeResponse::json(market.apps);
    }

    static FakeResponse privateApp(OrganisationMarket &market,
                                   const QString &slug,
                                   const QString &verb,
                                   const RecordedRequest &request)
    {
        Json *app = findApp(market, "slug", slug);
        if (!app)
            return failure(404, "app_not_found", "No such app.");
        // contains() comes first because operator[] on a missing key would add a null
        // "private_app" to the entry, and the catalogue would then show it.
        const bool deployable = app->contains("private_app") && (*app)["private_app"].is_object();
        if (verb == u"launch"_s) {
            const QString status = deployable ? textOf((*app)["private_app"], "status") : QString();
            if (deployable && status != u"ready"_s)
                return failure(409, "app_platform_app_not_ready", "The app is not running.");
            // Every launch of a deployment waits through two "starting" answers, the second
            // in the nested form.
            if (deployable && market.starting.value(slug) < kStartingAnswers) {
                // Launch 1 raises the count to 1 and gets the flat error, launch 2 raises it to 2
                // and gets the nested one, and launch 3 passes the check and gets the address.
                // Apps without a deployment skip the wait.
                const int answered = ++market.starting[slug];
                if (answered == 1)
                    return failure(409, "app_platform_app_starting", "The app is starting.");
                return FakeResponse::error(
                    409, u"app_platform_app_starting"_s, u"The app is starting."_s);
            }
            // Forgetting the count makes the launch after this one wait again from the start.
            market.starting.remove(slug);
            return FakeResponse::json(
                {{"launch_url", (u"https://"_s + slug + u".apps.example.com/"_s).toStdString()}});
        }
        if (verb != u"purchase"_s || !deployable)
            return failure(404, "not_found", "No such private-app route.");
        Json &deployment = (*app)["private_app"];
        const QString status = textOf(deployment, "status");
        // A deployment can be bought when it was not started, was removed or has failed. Any other
        // status, such as "provisioning" or "paused", is a conflict.
        if (status != u"not_started"_s && status != u"failed"_s)
            return failure(409, "app_already_installed", "The app is installed already.");
        const Json body = request.json();
        // A body that isn't an object, or that names no models, counts as an empty choice. That is
        // enough for apps without required slots.
        const Json chosen = body.is_object() && body.contains("runtime_models")
                                ? body["runtime_models"]
                                : Json::object();
        const auto config = app->find("model_config");
        if (config != app->end() && config->is_object() && config->value("configurable", false)) {
            for (const Json &slot : config->value("slots", Json::array())) {
                // A slot is required unless it says "required": false, so leaving the field out
                // means required. What counts is that the slot's "env" name is a key of the
                // choice; the chosen value isn't inspected.
                const bool required = !slot.contains("required") || slot["required"] != false;
                const std::string env = slot.value("env", std::string());
                if (required && (!chosen.is_object() || !chosen.contains(env)))
                    return failure(400, "runtime_model_required", "Choose a model for every slot.");
            }
        }
        // Written after every check has passed, so a refused purchase leaves the deployment as it
        // was.
        deployment["status"] = "provisioning";
        deployment["runtime_models"] = chosen;
        market.provisioning.insert(slug, 1);
        return FakeResponse::json(Json::object());
    }

    static FakeResponse
    deployment(OrganisationMarket &market, const QString &specId, const RecordedRequest &request)
    {
        Json *app = findDeployment(market, specId);
        if (!app)
            return failure(404, "deployment_not_found", "No such deployment.");
        Json &deployment = (*app)["private_app"];
        if (request.method == u"DELETE"_s) {
            // The deployment object stays in the entry with its status reset, which is what lets
            // the app be bought again. Dropping the launch count makes a new deployment go through
            // the full wait.
            deployment["status"] = "not_started";
            deployment["reinstall_free"] = true;
            deployment.erase("runtime_models");
            app->erase("install_status");
            market.starting.remove(textOf(*app, "slug"));
            return FakeResponse::json(Json::object());
        }
        if (request.method != u"PATCH"_s)
            return failure(405, "method_not_allowed", "Use PATCH or DELETE.");
        const Json body = request.json();
        // A body that isn't an object gives an empty action, which ends in the unknown_action
        // answer. The branches can therefore treat body as an object.
        const QString action = body.is_object() ? textOf(body, "action") : QString();
        if (action == u"pause"_s) {
            // Launches need the status "ready", so a paused app answers app_platform_app_not_ready
            // until it is resumed.
            deployment["status"] = "paused";
            (*app)["install_status"] = "paused";
        } else if (action == u"resume"_s) {
            deployment["status"] = "ready";
            (*app)["install_status"] = "running";
        } else if (action == u"upgrade"_s) {
            deployment["update_available"] = false;
        } else if (action == u"set_auto_pause"_s) {
            if (!body.contains("enabled") || !body["enabled"].is_boolean())
                return failure(400, "enabled_required", "Say whether auto-pause is on.");
            deployment["auto_pause_enabled"] = body["enabled"];
        } else {
            return failure(400, "unknown_action", "Unknown deployment action.");
        }
        return FakeResponse::json(Json::object());
    }

    FakeResponse sharedApp(const QString &org,
                           OrganisationMarket &market,
                           const QString &specId,
                           const QString &verb,
                           const RecordedRequest &request)
    {
        Json *app = findApp(market, "spec_id", specId);
        if (!app)
            return failure(404, "shared_app_not_found", "No such shared app.");
        const bool subscribed = textOf(*app, "subscription_status") == u"active"_s;
        // A publisher may launch its own shared app without subscribing.
        const bool own = app->value("publisher_self", false) == true;
        if (verb == u"subscribe"_s && request.method == u"POST"_s) {
            (*app)["subscription_status"] = "active";
            // Subscribing again while already active is accepted and hands out another key.
            return FakeResponse::json({{"api_key", newKey(org, market, specId)}});
        }
        if (verb == u"subscribe"_s && request.method == u"DELETE"_s) {
            app->erase("subscription_status");
            return FakeResponse::json(Json::object());
        }
        if (verb == u"launch"_s && request.method == u"POST"_s) {
            if (!subscribed && !own)
                return failure(403, "subscription_required", "Subscribe to this app first.");
            // Counted after the subscription check, so refused launches don't show up as usage.
            ++market.sharedCalls[specId];
            const QString slug = textOf(*app, "slug");
            return FakeResponse::json(
                {{"launch_url", (u"https://"_s + slug + u".shared.example.com/"_s).toStdString()}});
        }
        if (verb == u"usage"_s && request.method == u"GET"_s) {
            const int calls = market.sharedCalls.value(specId);
            const bool paid = textOf(*app, "pricing_mode") != u"free"_s;
            // With 140 calls the free units stop at 100 and the charge is 40 * 0.0025 = 0.1; up to
            // 100 calls it is 0. An app without a "pricing_mode" is reported as paid.
            return FakeResponse::json(
                {{"pricing_mode", paid ? "paid" : "free"},
                 {"free_units_used_period", std::min(calls, 100)},
                 {"free_quota", 100},
                 {"free_unit", "calls"},
                 {"total_charged_usd_period", std::max(0, calls - 100) * 0.0025},
                 {"call_count_period", calls}});
        }
        return failure(404, "not_found", "No such shared-app route.");
    }

    // A fresh demo key each time: only the answer holds it.
    static std::string newKey(const QString &org, OrganisationMarket &market, const QString &what)
    {
        // The first key that "personal" gets by rotating hashes "personal|rotated|1". Nothing
        // random goes in, so the same calls in the same order give the same keys in every run.
        const QByteArray digest =
            QCryptographicHash::hash(
                (org + u'|' + what + u'|' + QString::number(++market.keys)).toUtf8(),
                QCryptographicHash::Sha256)
                .toHex()
                .left(32);
        return "sk-demo-" + digest.toStdString();
    }

    QMutex m_mutex;
    const Json m_seed;
    QHash<QString, OrganisationMarket> m_organisations;
};

} // namespace

// Draws a PNG that depends on the name and kind alone: a striped gradient for a cover, a rounded
// tile with the name's first letter for a logo. The same name keeps its colour in both.
QByteArray marketplaceDevServiceImage(const QString &name, bool cover)
{
    const QByteArray digest = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Md5);
    // The first digest byte, 0 to 255, is scaled to a hue of 0 to 358; 128 gives 180. The cast
    // matters where char is signed, since a negative byte would give an invalid hue.
    const QColor colour = QColor::fromHsv(quint8(digest.at(0)) * 360 / 256, 150, 210);
    const QSize size = cover ? QSize(640, 400) : QSize(128, 128);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. Clearing them also keeps the area outside the logo's
    // rounded corners transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (cover) {
        QLinearGradient gradient(0, 0, size.width(), size.height());
        gradient.setColorAt(0, colour.lighter(130));
        gradient.setColorAt(1, colour.darker(140));
        painter.fillRect(image.rect(), gradient);
        painter.setPen(QPen(QColor(255, 255, 255, 90), 10));
        // Each stripe climbs at 45 degrees from the bottom edge to the top. Starting one image
        // height left of the picture lets the stripes cover the upper left corner too.
        for (int x = -size.height(); x < size.width(); x += 60)
            painter.drawLine(x, size.height(), x + size.height(), 0);
    } else {
        QPainterPath tile;
        tile.addRoundedRect(QRectF(4, 4, 120, 120), 28, 28);
        painter.fillPath(tile, colour);
        painter.setPen(Qt::white);
        QFont font;
        font.setPixelSize(64);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(image.rect(), Qt::AlignCenter, name.left(1).toUpper());
    }
    // The painter has to finish before the image is encoded.
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

void registerMarketplaceDevService(FakeService &service, const DevServiceFixtures &fixtures)
{
    fixtures.serve(service);
    // The catalogue file is the seed of every organisation's own copy.
    Json seed = Json::array();
    if (const DevServiceRoute *route = fixtures.find(u"GET", u"/api/marketplace/apps");
        route && !route->responses.isEmpty()) {
        const QByteArray &body = route->responses.constFirst().body;
        // Parsing without exceptions turns broken JSON into a discarded value. That isn't an
        // array, so the marketplace then starts with an empty catalogue.
        seed = Json::parse(body.cbegin(), body.cend(), nullptr, false);
        if (!seed.is_array())
            seed = Json::array();
    }
    // One state for all the routes below, so that a purchase made through POST shows in the next
    // GET. The handlers' copies of the pointer keep it alive after this function returns.
    const auto state = std::make_shared<MarketplaceDevState>(std::move(seed));
    const FakeService::Handler handler = [state](const RecordedRequest &request) {
        return state->answer(request);
    };
    service.route("GET", "/api/marketplace/apps", handler);
    service.route("POST", "/api/marketplace/apps/*", handler);
    for (const char *method : {"GET", "POST", "DELETE"})
        service.route(method, "/api/marketplace/shared-apps/*", handler);
    for (const char *method : {"PATCH", "DELETE"})
        service.route(method, "/api/app-platform/marketplace/*", handler);
    for (const auto &[folder, cover] : {std::pair{kLogos, false}, std::pair{kCovers, true}}) {
        const QString base = folder;
        const bool isCover = cover;
        // The header's name is matched in any case, and its value must begin with "Bearer "; the
        // token after that isn't read. The picture is drawn anew for each request.
        service.route("GET", base + u'*', [base, isCover](const RecordedRequest &request) {
            // The service's own artwork is for signed-in clients only, as the real one.
            const bool signedIn = std::any_of(
                request.headers.cbegin(), request.headers.cend(), [](const auto &header) {
                    return header.first.compare("authorization", Qt::CaseInsensitive) == 0 &&
                           header.second.startsWith("Bearer ");
                });
            if (!signedIn)
                return FakeResponse::error(401, u"unauthorized"_s, u"Login required"_s);
            const QString name = imageName(request.path, base);
            if (name.isEmpty())
                return FakeResponse::error(404, u"not_found"_s, u"No such image"_s);
            return FakeResponse::bytes(marketplaceDevServiceImage(name, isCover), "image/png");
        });
    }
}
