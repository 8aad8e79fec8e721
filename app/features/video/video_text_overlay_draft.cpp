/*
 * Converts the overlay of one subtitle line from and to JSON, leaving the style's own keys to
 * VideoTextOverlayStyle.
 */
#include "features/video/video_text_overlay_draft.h"

#include "features/video/video_json.h"

namespace VideoStudio {

VideoTextOverlayDraft VideoTextOverlayDraft::fromJson(const Json &json)
{
    VideoTextOverlayDraft draft;
    draft.enabled = VideoJson::isTrue(VideoJson::find(json, "enabled"));
    const Json *text = VideoJson::find(json, "text");
    // A missing or null text becomes an empty string; any other value is taken in its text form.
    draft.text = text == nullptr || text->is_null() ? QString() : VideoJson::textForm(text);
    draft.style =
        VideoTextOverlayStyle::fromJson(VideoJson::mapValue(VideoJson::find(json, "style")));
    return draft;
}

Json VideoTextOverlayDraft::toJson() const
{
    return Json{{"enabled", enabled}, {"text", text}, {"style", style.toJson()}};
}

} // namespace VideoStudio
