#pragma once

#include <QString>

#include <optional>

// The answer to a new invitation or link.
struct StorageShareCreateResult
{
    // The invitation's or the link's address.
    std::optional<QString> url;
    // The link's passcode as the server returns it.
    std::optional<QString> passcode;
    // Access was granted at once, without an invitation.
    bool direct = false;

    bool operator==(const StorageShareCreateResult &) const = default;
};
