/*
 * Converts one suggestion to and from JSON under the same three keys.
 */
#include "features/video/product_video_suggestion.h"

#include "features/video/video_json.h"

namespace VideoStudio {

ProductVideoSuggestion ProductVideoSuggestion::fromJson(const Json &json)
{
    using VideoJson::find;
    // VideoJson::text is written in full because the record's own member text would hide it here.
    return ProductVideoSuggestion{.title = VideoJson::text(find(json, "title")),
                                  .text = VideoJson::text(find(json, "text")),
                                  .prompt = VideoJson::text(find(json, "prompt"))};
}

Json ProductVideoSuggestion::toJson() const
{
    return Json{{"title", title}, {"text", text}, {"prompt", prompt}};
}

} // namespace VideoStudio
