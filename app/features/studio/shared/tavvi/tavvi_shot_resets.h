#pragma once

#include "features/studio/shared/tavvi/tavvi_job.h"

#include "core/json.h"

#include <QList>

// Shot resets ("webDetails"."clearedShots"[episode][version][shot]): a reset shot becomes an
// empty shot in its place, the jobs that made its media are hidden, and while it is
// incomplete it is parked in its record instead of the saved shot list.

// The empty shot that replaces a reset one (no "sceneId").
Json tavviEmptyShot(const Json &id);
// On a copy, resets shot id; an id that is not in "shots" gives the copy unchanged.
Json tavviClearShot(const Json &document, qint64 id, const QList<TavviJob> &jobs);
// The reset records of the current episode and version, keyed by shot.
Json tavviShotResets(const Json &document);
// Whether a reset in the job's own episode and version hides it.
bool tavviResetHidesJob(const Json &document, const TavviJob &job);
// Whether the shot's trimmed "name" and "prompt" are both non-empty.
bool tavviShotComplete(const Json &shot);
// On a copy, parks incomplete reset shots in their records, then synchronises the episodes.
Json tavviPersistShotDrafts(const Json &document);
// On a copy, puts parked shots back at their positions (in position order, stable).
Json tavviRestoreShotDrafts(const Json &document);
