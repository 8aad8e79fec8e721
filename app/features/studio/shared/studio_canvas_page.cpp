/*
 * Reads a page of canvases from JSON, turning an empty "nextCursor" into none, so an empty cursor
 * is never passed on.
 */
#include "features/studio/shared/studio_canvas_page.h"

#include "features/studio/shared/studio_json.h"

StudioCanvasPage StudioCanvasPage::fromJson(const Json &json)
{
    StudioCanvasPage page;
    page.canvases = StudioJson::records<StudioCanvas>(json, "canvases");
    page.nextCursor = StudioJson::nonEmptyString(json, "nextCursor");
    return page;
}
