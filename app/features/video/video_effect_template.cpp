/*
 * Reads one effect template from the server's JSON; the line limit stays 0 unless an integer is
 * given.
 */
#include "features/video/video_effect_template.h"

#include "features/video/video_json.h"

#include <algorithm>

namespace VideoStudio {

VideoEffectTemplate VideoEffectTemplate::fromJson(const Json &json)
{
    using namespace VideoJson;
    VideoEffectTemplate effect;
    effect.id = text(find(json, "id"));
    effect.name = text(find(json, "name"));
    effect.previewUrl = optionalText(find(json, "preview_url"));
    effect.titleZh = optionalText(find(json, "title_zh"));
    effect.titleEn = optionalText(find(json, "title_en"));
    effect.prompt = optionalText(find(json, "prompt"));
    // An integer only: a real number or a numeric text reads as no lines.
    const Json *limit = find(json, "text_line_limit");
    // The unsigned test comes first because is_number_integer also accepts unsigned values, and a
    // huge one read as qint64 could turn negative and end up as 0. As it stands, 9 gives 6 and -2
    // gives 0.
    if (limit != nullptr && limit->is_number_unsigned())
        effect.textLineLimit = int(std::min<quint64>(limit->get<quint64>(), kMaxTextLines));
    else if (limit != nullptr && limit->is_number_integer())
        effect.textLineLimit = int(std::clamp<qint64>(limit->get<qint64>(), 0, kMaxTextLines));
    return effect;
}

} // namespace VideoStudio
