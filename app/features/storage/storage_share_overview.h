/*
 * Groups the grants, invitations and links of one artifact in a single value.
 */
#pragma once

#include "features/storage/storage_share_grant.h"
#include "features/storage/storage_share_invitation.h"
#include "features/storage/storage_share_link.h"

#include <QList>

// Everything an artifact is shared through.
struct StorageShareOverview
{
    QList<StorageShareGrant> grants;
    QList<StorageShareInvitation> invitations;
    QList<StorageShareLink> links;

    // The lists compare element by element, so a changed order counts as a difference.
    bool operator==(const StorageShareOverview &) const = default;
};
