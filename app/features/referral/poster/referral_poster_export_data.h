#pragma once

#include "features/referral/poster/referral_poster_copy.h"

#include <QString>

// What one poster export draws besides its design: the user's link, texts and language.
struct ReferralPosterExportData
{
    // The full link: the QR code encodes it as it is; "{{url}}" prints its readable form.
    QString referralUrl;
    // The suggested file name, cleaned by safeReferralPosterFilename before the dialog shows it.
    QString fileName;
    ReferralPosterCopy copy;
    // "zh" or "en": the language of the elements' content.
    QString language = QStringLiteral("en");
};
