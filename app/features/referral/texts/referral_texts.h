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

    // The rewards page.
    QString linkCopied() const;
    QString posterCardTitle() const;
    QString posterGenerating() const;
    QString posterTryAgain() const;
    QString posterDownload() const;
    QString posterSaved() const;
    QString posterFailed() const;
    QString qrCodeLabel() const;
    QString previousPage() const;
    QString nextPage() const;
    // The labels of an invite's status.
    QString statusProcessing() const;
    QString statusSignedUp() const;
    QString statusCheckoutStarted() const;
    QString statusRewardPending() const;
    QString statusRewarded() const;
    QString statusRefunded() const;
    QString statusRejected() const;
};
