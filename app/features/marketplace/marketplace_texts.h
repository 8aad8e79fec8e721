#pragma once

#include "core/strings/area_texts.h"

// The app marketplace: its texts (marketplace_texts.inc), in the language of the nearest
// AppStringsScope.
class MarketplaceTexts : public AreaTexts<MarketplaceTexts>
{
public:
    using AreaTexts::AreaTexts;

    QString marketplaceRailLabel() const;
    QString lineupPreviousPage() const;
    QString lineupNextPage() const;
};
