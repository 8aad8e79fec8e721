#pragma once

#include "core/json.h"

// The episodes of a Tavvi project document. The top level holds the working copy of the
// current episode; "episodes" holds every episode (absent or empty: one implicit episode 1).

// The most episodes a project holds.
inline constexpr int kTavviEpisodeLimit = 100;

// A new episode in the key order of the document: "number", empty "title" and "script",
// "stage" 0, no shots, "junctions" null, and style.
Json tavviNewEpisode(qint64 number, const Json &style);
// The episode's "number"; one that is not an integer fails with TavviTypeError.
qint64 tavviEpisodeNumber(const Json &episode);

// A new top-level map whose "episodes" carry the working copy; the input is not changed.
Json tavviSyncEpisodes(const Json &document);
// The episodes, or the one implicit episode built from the top level.
Json tavviEpisodes(const Json &document);
// On a copy, makes episode number current, or with add appends a new one and makes it
// current. Throws FormatException "episode_limit" or "episode_not_found".
Json tavviChangeEpisode(const Json &document, qint64 number, bool add = false);
