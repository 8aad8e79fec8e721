#pragma once

#include "features/referral/poster/referral_poster_design.h"

// The built-in poster: used when nothing usable is published, and the fallback of every value
// a published design leaves out. A new design each call.
ReferralPosterDesign defaultReferralPosterDesign();
