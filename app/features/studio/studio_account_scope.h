#pragma once

#include <QString>

#include <optional>

// Whose studio a result belongs to: the signed-in user and the session's current
// organisation exactly as it holds it (no fall-back to the personal one).
struct StudioAccountScope
{
    std::optional<QString> userId;
    std::optional<QString> orgId;

    bool operator==(const StudioAccountScope &) const = default;
};
