/*
 * Turns a catalogue entry's JSON into a MarketplaceApp and answers questions about it. fromJson()
 * copies the fixed fields and keeps the metadata object whole; the capabilities, card image,
 * promotion and translations are read from that object at each call. The localized texts try the
 * metadata's translation first, then in most cases the known copy table, and end at the plain
 * field.
 */
#include "features/marketplace/catalog/marketplace_app.h"

#include "features/marketplace/catalog/marketplace_json.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

MarketplaceApp MarketplaceApp::fromJson(const Json &json)
{
    using namespace MarketplaceJson;
    MarketplaceApp app;
    app.id = text(json, "id");
    app.slug = text(json, "slug");
    app.displayName = text(json, "display_name");
    app.summary = text(json, "summary");
    app.category = text(json, "category");
    app.pricingMode = text(json, "pricing_mode");
    app.iconUrl = nullableText(json, "icon_url");
    app.metadata = mapValue(value(json, "metadata"));
    // An unknown or missing kind counts as a static app.
    app.kind = text(json, "kind") == u"app_platform_shared"_s ? MarketplaceAppKind::sharedApp
                                                              : MarketplaceAppKind::staticApp;
    const QString installStatus = text(json, "install_status");
    // Any other status leaves the default, none.
    if (installStatus == u"running"_s)
        app.installStatus = MarketplaceInstallStatus::running;
    else if (installStatus == u"paused"_s)
        app.installStatus = MarketplaceInstallStatus::paused;
    app.hostname = nullableText(json, "hostname");
    app.publisherOrgName = nullableText(json, "publisher_org_name");
    app.publisherSelf = onlyTrue(json, "publisher_self");
    app.specId = nullableText(json, "spec_id");
    app.subscriptionStatus = nullableText(json, "subscription_status");
    // Something other than an object leaves the field absent, not filled with defaults.
    if (const Json &privateApp = value(json, "private_app"); privateApp.is_object())
        app.privateApp = MarketplacePrivateApp::fromJson(privateApp);
    if (const Json &modelConfig = value(json, "model_config"); modelConfig.is_object())
        app.modelConfig = MarketplaceModelConfig::fromJson(modelConfig);
    return app;
}

QString MarketplaceApp::currentLanguageCode()
{
    return QLocale::languageToCode(QLocale().language());
}

bool MarketplaceApp::isSubscribed() const
{
    // An absent status never equals a string, so it counts as not subscribed.
    return subscriptionStatus == u"active"_s;
}

bool MarketplaceApp::isRunning() const
{
    // A subscription counts as running even when the install status is none or paused.
    return installStatus == MarketplaceInstallStatus::running || isSubscribed();
}

QStringList MarketplaceApp::capabilities() const
{
    return MarketplaceJson::stringList(MarketplaceJson::value(metadata, "capabilities"));
}

std::optional<QString> MarketplaceApp::cardImageUrl() const
{
    return MarketplaceJson::nullableText(metadata, "card_image_url");
}

std::optional<MarketplacePromotionRating> MarketplaceApp::promotionRating() const
{
    using namespace MarketplaceJson;
    const Json &promotion = value(metadata, "promotion");
    if (!promotion.is_object())
        return std::nullopt;
    // Either flag is enough for a rating.
    if (!onlyTrue(promotion, "featured") && !onlyTrue(promotion, "enabled"))
        return std::nullopt;
    int priority = 0;
    const Json &given = value(promotion, "priority");
    // Clamped as a double before the cast, since converting an out-of-range double to int is
    // undefined. A missing or non-finite priority stays 0.
    if (given.is_number() && std::isfinite(given.get<double>()))
        priority = static_cast<int>(std::clamp(given.get<double>(), 0.0, 100.0));
    // Rounds up in steps of 20: priority 20 gives 39 / 20 = 1 star, 21 gives 40 / 20 = 2 and 100
    // gives 119 / 20 = 5. Priority 0 gives 0, which the clamp lifts to 1.
    const int stars = std::clamp((priority + 19) / 20, 1, 5);
    return MarketplacePromotionRating{.label = nullableText(promotion, "label"), .stars = stars};
}

std::optional<QString> MarketplaceApp::localizedMetadata(std::string_view key,
                                                         const QString &languageCode) const
{
    const Json &texts = MarketplaceJson::value(metadata, key);
    return MarketplaceJson::nullableText(texts, languageCode.toStdString());
}

bool MarketplaceApp::copyManaged() const
{
    return MarketplaceJson::onlyTrue(metadata, "catalog_copy_managed");
}

std::optional<MarketplaceKnownCopy::Texts>
MarketplaceApp::knownCopy(const QString &languageCode,
                          const MarketplaceKnownCopy::Table &table) const
{
    // A catalogue that manages its own copy must not be overridden by the table.
    if (copyManaged())
        return std::nullopt;
    return MarketplaceKnownCopy::lookup(table, slug, languageCode);
}

QString MarketplaceApp::localizedDisplayName(const QString &languageCode,
                                             const MarketplaceKnownCopy::Table &table) const
{
    // The same order as in localizedSummary(): translation, known copy, plain field.
    if (auto localized = localizedMetadata("display_name_i18n", languageCode))
        return *localized;
    if (auto known = knownCopy(languageCode, table))
        return known->displayName;
    return displayName;
}

QString MarketplaceApp::localizedSummary(const QString &languageCode,
                                         const MarketplaceKnownCopy::Table &table) const
{
    if (auto localized = localizedMetadata("summary_i18n", languageCode))
        return *localized;
    if (auto known = knownCopy(languageCode, table))
        return known->summary;
    return summary;
}

QString MarketplaceApp::localizedCategory(const QString &languageCode) const
{
    // The table plays no part here; without a translation the category is shown as delivered.
    return localizedMetadata("category_i18n", languageCode).value_or(category);
}

QString MarketplaceApp::localizedHero(const QString &languageCode,
                                      const MarketplaceKnownCopy::Table &table) const
{
    if (auto localized = localizedMetadata("hero_i18n", languageCode))
        return *localized;
    // A translated summary goes before the hero in the metadata, which is not tied to a language.
    if (auto localized = localizedMetadata("summary_i18n", languageCode))
        return *localized;
    const Json &heroValue = MarketplaceJson::value(metadata, "hero");
    // Trimmed, so a hero of blanks counts as empty and falls through to the summary.
    const QString hero = heroValue.is_string() ? heroValue.get<QString>().trimmed() : QString();
    if (!copyManaged()) {
        if (auto known = MarketplaceKnownCopy::lookup(table, slug, languageCode))
            return known->hero;
    }
    if (!hero.isEmpty())
        return hero;
    // The translated summary and the table were already tried above, so this ends at the plain
    // summary.
    return localizedSummary(languageCode, table);
}
