/*
 * Fills a scene from its JSON object, each member from the key of the same name; position is
 * stored as read, without any sorting.
 */
#include "features/studio/shared/studio_script_scene.h"

StudioScriptScene StudioScriptScene::fromJson(const Json &json)
{
    StudioScriptScene scene;
    scene.id = JsonRead::string(json, "id");
    scene.title = JsonRead::string(json, "title");
    scene.slugline = JsonRead::string(json, "slugline");
    scene.summary = JsonRead::string(json, "summary");
    scene.actionText = JsonRead::string(json, "actionText");
    scene.position = JsonRead::integer(json, "position");
    return scene;
}
