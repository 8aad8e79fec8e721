/*
 * Reads a canvas record from JSON field by field, leaving the viewport and the template name to
 * their own readers.
 */
#include "features/studio/shared/studio_canvas.h"

#include "features/studio/shared/studio_json.h"

StudioCanvas StudioCanvas::fromJson(const Json &json)
{
    StudioCanvas canvas;
    canvas.id = JsonRead::string(json, "id");
    // An empty id counts as no project, so callers need to test only the optional, not the text as
    // well.
    canvas.projectId = StudioJson::nonEmptyString(json, "projectId");
    canvas.title = JsonRead::string(json, "title");
    canvas.status = JsonRead::string(json, "status");
    canvas.lockVersion = JsonRead::integer(json, "lockVersion");
    canvas.canvasTemplate = studioCanvasTemplateFromApiValue(
        JsonRead::string(JsonRead::object(json, "metadata"), "template"));
    canvas.canDelete = JsonRead::boolean(json, "canDelete");
    canvas.createdAt = StudioJson::dateTime(json, "createdAt");
    canvas.updatedAt = StudioJson::dateTime(json, "updatedAt");
    // A viewport without numbers still gives a usable view, at offset 0, 0 and zoom 0.9.
    canvas.viewport = StudioCanvasViewport::fromJson(JsonRead::object(json, "viewport"));
    return canvas;
}
