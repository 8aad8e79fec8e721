/*
 * Reads the API key from a subscription's answer; a missing or blank key stays absent.
 */
#include "features/marketplace/catalog/marketplace_subscription_result.h"

#include "features/marketplace/catalog/marketplace_json.h"

MarketplaceSubscriptionResult MarketplaceSubscriptionResult::fromJson(const Json &json)
{
    return {.apiKey = MarketplaceJson::nullableText(json, "api_key")};
}
