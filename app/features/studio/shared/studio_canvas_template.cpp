/*
 * Translates canvas templates to their API texts and back. Reading tries the writer's text for
 * each listed template, so each text is tied to its template in one place.
 */
#include "features/studio/shared/studio_canvas_template.h"

using namespace Qt::StringLiterals;

namespace {

// A template left out here could still be written but would read back as blank.
constexpr StudioCanvasTemplate kTemplates[] = {
    StudioCanvasTemplate::blank,
    StudioCanvasTemplate::videoRecreation,
    StudioCanvasTemplate::storyProject,
};

} // namespace

QString studioCanvasTemplateApiValue(StudioCanvasTemplate canvasTemplate)
{
    switch (canvasTemplate) {
    case StudioCanvasTemplate::blank:
        return u"blank"_s;
    case StudioCanvasTemplate::videoRecreation:
        return u"video_recreation"_s;
    case StudioCanvasTemplate::storyProject:
        return u"story_project"_s;
    }
    // Reached only by a value outside the enumerators.
    return u"blank"_s;
}

StudioCanvasTemplate studioCanvasTemplateFromApiValue(const QString &value)
{
    for (const StudioCanvasTemplate canvasTemplate : kTemplates) {
        if (studioCanvasTemplateApiValue(canvasTemplate) == value)
            return canvasTemplate;
    }
    return StudioCanvasTemplate::blank;
}
