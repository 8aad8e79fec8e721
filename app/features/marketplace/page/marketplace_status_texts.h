#pragma once

#include "features/marketplace/page/marketplace_card_presentation.h"

#include <QString>

class AppStrings;

// The words of a card's presentation in the language of a string table.
namespace MarketplaceStatusTexts {

QString status(MarketplaceCardPresentation::Status status, const AppStrings &strings);
QString primary(MarketplaceCardPresentation::PrimaryLabel label, const AppStrings &strings);
QString menu(MarketplaceCardPresentation::MenuAction action, const AppStrings &strings);

} // namespace MarketplaceStatusTexts
