/*
 * Reads an asset and lifts the definition out of the nested "currentRevision" object, so callers
 * need not deal with the revision around it.
 */
#include "features/studio/shared/studio_story_asset.h"

#include "features/studio/shared/studio_json.h"

StudioStoryAsset StudioStoryAsset::fromJson(const Json &json)
{
    StudioStoryAsset asset;
    asset.id = JsonRead::string(json, "id");
    asset.assetType = JsonRead::string(json, "assetType");
    asset.name = JsonRead::string(json, "name");
    asset.definition = StudioJson::map(JsonRead::object(json, "currentRevision"), "definition");
    return asset;
}
