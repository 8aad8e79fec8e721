#pragma once

#include <QString>

// The catalogue tabs, in their order on screen.
enum class MarketplaceFilter { all, desktop, apps, workflows };

// "MarketplaceFilter.<value>"
QString toText(MarketplaceFilter filter);
