#include "features/referral/poster/referral_poster_copy.h"

bool ReferralPosterCopy::hasOffer() const
{
    // A stray byte-order mark is blank too, as the usual trim functions treat it.
    for (const QChar c : offerValue) {
        if (!c.isSpace() && c != QChar(0xfeff))
            return true;
    }
    return false;
}
