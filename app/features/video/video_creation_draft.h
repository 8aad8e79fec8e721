#pragma once

#include "core/json.h"

#include <QDateTime>

namespace VideoStudio {

// The video page's remembered inputs and when they were written.
struct VideoCreationDraft
{
    static constexpr int kVersion = 3;
    static constexpr qint64 kLifetimeSeconds = 7 * 24 * 60 * 60;

    // In UTC.
    QDateTime updatedAt;
    Json payload = Json::object();

    // A missing or unreadable "updatedAt" reads as the epoch, so such a draft has expired.
    static VideoCreationDraft fromJson(const Json &json);
    // "version", "updatedAt" (UTC, ending in "Z"), "payload".
    Json toJson() const;
    // More than seven days after updatedAt; exactly seven is still fresh.
    bool expiredAt(const QDateTime &now) const;

    bool operator==(const VideoCreationDraft &) const = default;
};

} // namespace VideoStudio
