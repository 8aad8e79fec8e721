#pragma once

#include "features/studio/shared/tavvi/tavvi_job.h"

#include "core/json.h"

#include <optional>

// Asset details ("webDetails"."assets"[asset id]): the user's description, the image prompt,
// the fields of the asset's kind and a character's costumes, beside the asset record whose
// "description" is composed from them.

// The details with defaults from the asset record; stored details win.
Json tavviAssetDetails(const Json &document, const Json &asset);
// Merges changes into the details, stores them in document and rewrites the asset's
// "description" (and a character's fields). asset is the entry inside the document's own
// "characters" or "scenes", so the description lands in the document.
void tavviSetAssetDetails(Json &document, Json &asset, const Json &changes);
// Whether a costume job's image still matches the costume, the character and the project; a
// look also needs the character's current image job.
bool tavviCurrentCostume(const TavviJob &job,
                         const Json &document,
                         const Json &asset,
                         const Json &costume,
                         const std::optional<TavviJob> &imageJob);
