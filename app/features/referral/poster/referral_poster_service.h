#pragma once

#include "features/referral/poster/referral_poster_design.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

class ApiClient;

// Fetches the published poster design and the bytes of the assets it names. Made anew for each
// referral page; holds nothing but the client.
class ReferralPosterService
{
public:
    explicit ReferralPosterService(ApiClient &apiClient);

    // Never fails: without a usable published design, the default one. Fetched on every call.
    QCoro::Task<ReferralPosterDesign> loadPublishedDesign();
    // The brand mark for "/brand/icon.svg", a data URI's payload, or the bytes of a path on
    // the API's own origin; nothing for an empty or malformed reference and for one that would
    // leave that origin (no request is sent then). A failed download throws.
    QCoro::Task<std::optional<QByteArray>> loadAssetBytes(QString url);

private:
    ApiClient &m_apiClient;
};
