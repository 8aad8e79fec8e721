#pragma once

#include "features/studio/shared/tavvi/tavvi_job.h"

#include "core/json.h"

#include <QString>

#include <optional>

// Alternative versions of an episode ("webDetails"."episodeVersions") and the media chosen
// per version ("webDetails"."mediaSelections"). An episode without a record has the one
// implicit version "original", labelled "V1".

// The most versions an episode holds.
inline constexpr int kTavviVersionLimit = 1000;

// The versions of the current episode, or the implicit original.
Json tavviVersions(const Json &document);
// The current version of the episode (default: the current one), else "original".
QString tavviVersionId(const Json &document, std::optional<qint64> episode = std::nullopt);
// Stores the current state of the current episode into its current version's snapshot, in
// document itself. Nothing for an episode without a record; FormatException
// "episode_version_not_found" before anything is written.
void tavviCaptureVersion(Json &document);
// On a copy, makes version id current and restores its snapshot; assets deleted since come
// back, none is removed. Throws FormatException "episode_version_not_found".
Json tavviSwitchVersion(const Json &document, const QString &id);
// On a copy, adds a version copied from the current one and makes it current. Throws
// FormatException "episode_version_limit".
Json tavviCreateVersion(const Json &document);

// The selection key to job id map of the current episode and version.
Json tavviMediaSelections(const Json &document);
// On a copy, records the job as the chosen media of its shot (or of the export). Throws
// FormatException "invalid_media_selection".
Json tavviChooseMedia(const Json &document, const TavviJob &job);
