#pragma once

#include <QUrl>

#include <nlohmann/json.hpp>

#include <memory>

class DevServiceFixtures;
class FakeService;

// The artifact store of the development service: every artifact, collection, version, entry,
// share and usage route, per organisation (the "x-org-id" header), in memory. It starts from
// a seed document ({"organizations": {id: {...}}}, where "personal" stands for the demo
// account's personal workspace and an organisation not named starts empty); mutations change
// it for as long as it lives. Content, thumbnails and entry files are made when the store is built;
// images are drawn, so that needs a QGuiApplication.
class StorageDevStore
{
public:
    // URLs the store hands out are absolute on baseUrl.
    StorageDevStore(const nlohmann::ordered_json &seed, const QUrl &baseUrl);
    ~StorageDevStore();

    StorageDevStore(const StorageDevStore &) = delete;
    StorageDevStore &operator=(const StorageDevStore &) = delete;

    // The seed served as "GET /api/dev/storage/seed" by the area's fixture file; null when the
    // fixtures hold none.
    static nlohmann::ordered_json seedOf(const DevServiceFixtures &fixtures);
    // A store made from seed, answering on service (replacing its routes for the same paths);
    // the routes keep it alive.
    static std::shared_ptr<StorageDevStore> installOn(FakeService &service,
                                                      const nlohmann::ordered_json &seed);

private:
    class Private;
    std::unique_ptr<Private> m_d;
};

void registerStorageDevService(FakeService &service, const DevServiceFixtures &fixtures);
