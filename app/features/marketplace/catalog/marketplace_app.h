#pragma once

#include "features/marketplace/catalog/marketplace_app_kind.h"
#include "features/marketplace/catalog/marketplace_install_status.h"
#include "features/marketplace/catalog/marketplace_known_copy.h"
#include "features/marketplace/catalog/marketplace_model_config.h"
#include "features/marketplace/catalog/marketplace_private_app.h"
#include "features/marketplace/catalog/marketplace_promotion_rating.h"

#include "core/json.h"

#include <QString>
#include <QStringList>

#include <optional>

// One entry of the organisation's catalogue: a static app, a shared app, or one it can deploy.
struct MarketplaceApp
{
    // Untrimmed: the page keys busy entries by it exactly.
    QString id;
    QString slug;
    QString displayName;
    QString summary;
    QString category;
    QString pricingMode;
    std::optional<QString> iconUrl;
    Json metadata = Json::object();
    MarketplaceAppKind kind = MarketplaceAppKind::staticApp;
    MarketplaceInstallStatus installStatus = MarketplaceInstallStatus::none;
    std::optional<QString> hostname;
    std::optional<QString> publisherOrgName;
    bool publisherSelf = false;
    // Every shared-app operation needs it.
    std::optional<QString> specId;
    std::optional<QString> subscriptionStatus;
    std::optional<MarketplacePrivateApp> privateApp;
    std::optional<MarketplaceModelConfig> modelConfig;

    static MarketplaceApp fromJson(const Json &json);

    // The language code of QLocale() (the appearance language sets it).
    static QString currentLanguageCode();

    bool isSubscribed() const;
    bool isRunning() const;
    QStringList capabilities() const;
    std::optional<QString> cardImageUrl() const;
    std::optional<MarketplacePromotionRating> promotionRating() const;

    // The metadata's "<key>" object's text for the language, trimmed; absent when empty.
    std::optional<QString> localizedMetadata(std::string_view key,
                                             const QString &languageCode) const;
    QString localizedDisplayName(
        const QString &languageCode = currentLanguageCode(),
        const MarketplaceKnownCopy::Table &table = MarketplaceKnownCopy::builtIn()) const;
    QString localizedSummary(
        const QString &languageCode = currentLanguageCode(),
        const MarketplaceKnownCopy::Table &table = MarketplaceKnownCopy::builtIn()) const;
    QString localizedCategory(const QString &languageCode = currentLanguageCode()) const;
    QString
    localizedHero(const QString &languageCode = currentLanguageCode(),
                  const MarketplaceKnownCopy::Table &table = MarketplaceKnownCopy::builtIn()) const;

private:
    // The known row, unless the catalogue manages its own copy.
    std::optional<MarketplaceKnownCopy::Texts>
    knownCopy(const QString &languageCode, const MarketplaceKnownCopy::Table &table) const;
    bool copyManaged() const;
};
