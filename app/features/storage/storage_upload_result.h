#pragma once

#include "features/storage/storage_artifact.h"

#include "core/json.h"

#include <QString>

#include <optional>

// What an upload stored: the artifact as the server answered it, or only its id, and whether
// the security scan still runs.
struct StorageUploadResult
{
    std::optional<StorageArtifact> artifact;
    QString artifactId;
    bool scanPending = false;
    // The upload session used; none for a single request.
    std::optional<QString> sessionId;

    // Fails with "artifact_finalize_failed" (carrying the answer) when the answer names no
    // artifact.
    static StorageUploadResult fromAnswer(const Json &answer,
                                          const std::optional<QString> &sessionId);
};
