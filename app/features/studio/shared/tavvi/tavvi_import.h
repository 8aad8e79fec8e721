#pragma once

#include "core/json.h"

// Applies the answer of the server's material import: its episodes as a book (the last one
// becomes current), its assets (roles, props and creatures into "characters", scenes into
// "scenes") with their details and relations, and the import's record under "webDetails".
// Lenient when the answer carries an "importRevision": conflicting or surplus assets and
// relations to unknown roles are skipped and counted instead of failing. Throws
// FormatException; the input is never changed.
Json tavviApplyImport(const Json &document, const Json &answer);
