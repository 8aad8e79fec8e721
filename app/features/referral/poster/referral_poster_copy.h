#pragma once

#include <QString>

// The seven texts of one poster in its language, filled in by the referral page.
struct ReferralPosterCopy
{
    QString eyebrow;
    QString headline;
    QString offerLabel;
    QString offerValue;
    QString description;
    QString callToAction;
    QString scanHint;

    // An empty or blank offer value: the programme has no offer to show.
    bool hasOffer() const;
};
