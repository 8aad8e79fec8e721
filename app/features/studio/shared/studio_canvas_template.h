#pragma once

#include <QString>

// What a new canvas starts from.
enum class StudioCanvasTemplate {
    blank,
    videoRecreation,
    storyProject,
};

// "blank", "video_recreation", "story_project".
QString studioCanvasTemplateApiValue(StudioCanvasTemplate canvasTemplate);
// blank for an unknown or empty text.
StudioCanvasTemplate studioCanvasTemplateFromApiValue(const QString &value);
