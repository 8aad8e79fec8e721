#pragma once

#include <QString>

// What kind of catalogue entry an app is.
enum class MarketplaceAppKind {
    staticApp,
    sharedApp,
};

// "MarketplaceAppKind.<value>"
QString toText(MarketplaceAppKind value);
