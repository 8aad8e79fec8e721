#pragma once

#include "features/storage/storage_share_grant.h"
#include "features/storage/storage_share_invitation.h"
#include "features/storage/storage_share_link.h"

#include <QString>

class AppStrings;

// The title and subtitle of one row of the sharing sheet's lists, with their fall-backs.
struct StorageShareRow
{
    QString title;
    QString subtitle;

    bool operator==(const StorageShareRow &) const = default;

    static StorageShareRow ofGrant(const AppStrings &strings, const StorageShareGrant &grant);
    static StorageShareRow ofInvitation(const AppStrings &strings,
                                        const StorageShareInvitation &invitation);
    static StorageShareRow ofLink(const AppStrings &strings, const StorageShareLink &link);
};
