#pragma once

#include "core/json.h"

#include <QList>

// Readers for the loose JSON the workflow resources answer with.

// Copies of the object entries when value is an array, other entries skipped; else none.
QList<Json> studioRows(const Json &value);
// A copy of value when it is an object, else an empty object.
Json studioMap(const Json &value);
// Whether a workflow job status means the server is still working ("queued", "running",
// "polling", ...): wider than a story generation job's own set.
bool studioJobActive(const Json &status);
