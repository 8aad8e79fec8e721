#pragma once

#include "features/referral/models/referral_read.h"

// The user's referral code; its "urlPath" is not read (the link comes whole from the server).
struct ReferralCodeSummary
{
    QString id;
    QString code;

    static ReferralCodeSummary fromJson(const Json &json)
    {
        return {JsonValueRead::text(JsonValueRead::member(json, "id")),
                JsonValueRead::text(JsonValueRead::member(json, "code"))};
    }
};
