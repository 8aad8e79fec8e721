#pragma once

#include <QString>

// The referral link as a poster prints it: host, path and query of an absolute URL, without
// scheme, user, port or fragment; any other text unchanged.
QString readableReferralPosterUrl(const QString &url);
