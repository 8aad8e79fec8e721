/*
 * Builds a page of projects with its cursor; StudioService filters the list afterwards.
 */
#include "features/studio/shared/studio_project_page.h"

#include "features/studio/shared/studio_json.h"

StudioProjectPage StudioProjectPage::fromJson(const Json &json)
{
    StudioProjectPage page;
    page.projects = StudioJson::records<StudioProject>(json, "projects");
    page.nextCursor = StudioJson::nonEmptyString(json, "nextCursor");
    return page;
}
