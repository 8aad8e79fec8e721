/*
 * Converts one option to and from JSON under the same four keys, with the colours written as a
 * list of strings.
 */
#include "features/video/product_video_option.h"

#include "features/video/video_json.h"

namespace VideoStudio {

ProductVideoOption ProductVideoOption::fromJson(const Json &json)
{
    using namespace VideoJson;
    return ProductVideoOption{.title = text(find(json, "title")),
                              .description = text(find(json, "description")),
                              .prompt = text(find(json, "prompt")),
                              .colors = stringList(find(json, "colors"))};
}

Json ProductVideoOption::toJson() const
{
    // Begins as an array, not as a null Json, so an option without colours writes [].
    Json list = Json::array();
    for (const QString &color : colors)
        list.push_back(color);
    return Json{
        {"title", title}, {"description", description}, {"prompt", prompt}, {"colors", list}};
}

} // namespace VideoStudio
