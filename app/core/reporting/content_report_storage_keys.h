#pragma once

#include "core/json.h"

#include <QStringList>

// The storage keys ("storageKey" or "storage_key" texts) found in a value that a surface
// shows, in depth-first order without duplicates: at most 20, and none nested deeper than
// 30 levels.
QStringList contentReportStorageKeys(const Json &value);
