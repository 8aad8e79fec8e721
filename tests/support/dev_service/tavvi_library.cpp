/*
 * Collects the asset images found in the project fixtures and hands them to the shared media
 * library in one call. It reads the first response of each matching GET route and follows
 * "project", "webDetails" and "assets" down to the images. A level that is missing or of another
 * type ends the walk for that route without an error.
 */
#include "dev_service/tavvi_library.h"

#include "dev_service/image.h"

#include "dev_service_fixtures.h"

#include <nlohmann/json.hpp>

#include <QSet>

using Json = nlohmann::ordered_json;
using namespace Qt::StringLiterals;

namespace {

const QString kOffsite = u"offsite/"_s;
const QString kOffsiteHost = u"https://media.kestrin.invalid/"_s;

// Gives an empty string for a missing or non-string value, which the caller treats as no key.
QString textOf(const Json &object, const char *key)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_string()
               ? QString::fromStdString(found->get<std::string>())
               : QString();
}

} // namespace

void addTavviLibraryImages(FakeService &service, const DevServiceFixtures &fixtures)
{
    QList<SharedMediaItem> items;
    QSet<QString> seen;
    for (const DevServiceRoute &route : fixtures.routes()) {
        if (route.method != u"GET" || route.responses.isEmpty() ||
            !route.path.startsWith(u"/api/studio/tavvi/web/projects/"_s))
            continue;
        // Parses without exceptions: a malformed body becomes a discarded value, which is no
        // object and so yields no assets.
        const Json body =
            Json::parse(route.responses.constFirst().body.toStdString(), nullptr, false);
        // value() throws on anything but an object, hence the check before each step.
        const Json project = body.is_object() ? body.value("project", Json()) : Json();
        const Json details = project.is_object() ? project.value("webDetails", Json()) : Json();
        const Json assets = details.is_object() ? details.value("assets", Json()) : Json();
        if (!assets.is_object())
            continue;
        for (const auto &[id, asset] : assets.items()) {
            const Json images = asset.is_object() ? asset.value("images", Json()) : Json();
            for (const Json &image : images.is_array() ? images : Json::array()) {
                const QString key = image.is_object() ? textOf(image, "key") : QString();
                // Shared by all routes: a key used in two projects is added once, with the name
                // met first.
                if (key.isEmpty() || seen.contains(key))
                    continue;
                seen.insert(key);
                SharedMediaItem item;
                item.storageKey = key;
                item.name = textOf(image, "name");
                item.mimeType = u"image/png"_s;
                item.sourceType = u"uploaded"_s;
                item.createdAt = u"2026-12-01T09:00:00Z"_s;
                // The project's pictures, not the image studio's gallery.
                item.listed = false;
                // The prefix stays in the address: "offsite/a.png" ends in "/offsite/a.png".
                if (key.startsWith(kOffsite))
                    item.url = kOffsiteHost + key;
                items.append(item);
            }
        }
    }
    addSharedMediaItems(service, items);
}
