#pragma once

#include "core/strings/area_texts.h"

// Referral rewards and the promotion poster: its texts (referral_texts.inc), in the language of
// the nearest AppStringsScope.
class ReferralTexts : public AreaTexts<ReferralTexts>
{
public:
    using AreaTexts::AreaTexts;

    // The content of a poster text element that a design leaves without one.
    QString posterCustomText() const;
    // The one file type the poster's save dialog offers.
    QString posterPngFileType() const;
    // The poster copy other than the offer value.
    QString posterEyebrow() const;
    QString posterHeadline() const;
    QString posterOfferLabel() const;
    QString posterDescription() const;
    QString posterCallToAction() const;
    QString posterScanHint() const;
};
