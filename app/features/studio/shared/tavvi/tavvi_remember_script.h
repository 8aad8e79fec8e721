#pragma once

#include "core/json.h"

// Records an episode's script in the document's script history ("webDetails"."scriptVersions",
// newest first, no limit) before the script is replaced: nothing for a blank script or one
// already recorded for the episode's number. Changes document in place; a "script" that is
// neither text nor absent fails with TavviTypeError.
void tavviRememberScript(Json &document, const Json &episode);
