#pragma once

#include "features/marketplace/catalog/marketplace_app.h"
#include "features/marketplace/catalog/marketplace_runtime_model.h"
#include "features/marketplace/catalog/marketplace_shared_app_usage.h"
#include "features/marketplace/catalog/marketplace_subscription_result.h"
#include "features/marketplace/desktop/desktop_catalog_app.h"

#include "core/cancel_token.h"
#include "core/json.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class ApiClient;

// The client of the app marketplace. Created once by the root; pages borrow it. Keeps no
// state between calls; the API client's failures pass through unchanged.
class MarketplaceService
{
public:
    static constexpr std::chrono::seconds kDesktopReceiveTimeout{15};

    explicit MarketplaceService(ApiClient &apiClient);

    QCoro::Task<QList<MarketplaceApp>> loadApps();
    // Fails as a whole (DesktopTypeError) when one entry fails its check.
    QCoro::Task<QList<DesktopCatalogApp>> loadDesktopApps();
    QCoro::Task<QUrl> desktopInstallerUrl(QString installerId,
                                          std::shared_ptr<CancelToken> cancelToken);
    QCoro::Task<QUrl> launchPrivateApp(QString slug);
    // runtimeModels maps each slot's env to the chosen model's name.
    QCoro::Task<> installPrivateApp(QString slug, QHash<QString, QString> runtimeModels);
    // action is "pause", "resume", "upgrade" or "set_auto_pause" (the one with enabled).
    QCoro::Task<> updatePrivateApp(QString appSpecId, QString action, std::optional<bool> enabled);
    QCoro::Task<> uninstallPrivateApp(QString appSpecId);
    QCoro::Task<QList<MarketplaceRuntimeModel>> loadRuntimeModels();
    QCoro::Task<MarketplaceSubscriptionResult> subscribe(QString specId);
    QCoro::Task<> unsubscribe(QString specId);
    QCoro::Task<QUrl> launchSharedApp(QString specId);
    QCoro::Task<MarketplaceSharedAppUsage> loadSharedAppUsage(QString specId);
    // Fails with "Shared app key was not returned" when the answer has no key.
    QCoro::Task<QString> rotateSharedAppKey();

    // The https address of "launch_url", or of "url" when "launch_url" is missing, not a text
    // or empty; fails with "App launch URL was not returned" otherwise.
    static QUrl launchUri(const Json &body);

private:
    ApiClient &m_apiClient;
};
