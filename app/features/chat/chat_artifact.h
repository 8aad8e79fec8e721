#pragma once

#include "core/json.h"

#include <QString>

#include <optional>

// One deliverable of an agent run: its id and title, its media type, the content path when it
// can be downloaded, and the record as the service sent it.
struct ChatArtifact
{
    QString id;
    QString title;
    std::optional<QString> mimeType;
    std::optional<QString> previewUrl;
    Json raw = Json::object();

    // The download extension of its media type ("png", "mp4", ...), none when it is no media.
    std::optional<QString> mediaExtension() const;
    // Its media type, as received, starts with "video/".
    bool isVideo() const;
    // The raw "status".
    QString status() const;
};
