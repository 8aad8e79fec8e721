#pragma once

#include "core/json.h"

#include <QString>
#include <QUrl>

#include <optional>

// An update the version service offers for the desktop application.
struct AppVersionUpdate
{
    // The update is required, not merely offered.
    bool force = false;
    QString latestVersion;
    // 0 when the server sent none or something that is not a decimal integer.
    qint64 latestBuildNumber = 0;
    std::optional<QString> releaseNotes;
    // Absolute when a download base was given and the server's text could be resolved.
    std::optional<QString> downloadUrl;

    // The update in an answer body, read from its "data" object when there is one. None
    // when the body is not an object or its upgrade type is missing, empty or "NONE": that
    // means no update, never a failure. A relative download path is resolved against
    // downloadBase, the API's origin.
    static std::optional<AppVersionUpdate> parse(const Json &body,
                                                 const std::optional<QUrl> &downloadBase = {});

    friend bool operator==(const AppVersionUpdate &, const AppVersionUpdate &) = default;
};
