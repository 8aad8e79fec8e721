/*
 * Reads one catalogue entry into a TavviModel, filling in the display name and resolutions when
 * the server leaves them out.
 */
#include "features/studio/shared/tavvi/tavvi_model.h"

#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_read.h"
#include "features/studio/shared/tavvi/tavvi_type_error.h"

using namespace Qt::StringLiterals;

TavviModel TavviModel::fromJson(const Json &entry)
{
    TavviModel model;
    model.name = TavviRead::requiredText(entry, "name");
    model.displayName = TavviRead::textOr(entry, "displayName", model.name);
    model.requiresVoice = tavviAt(entry, "requiresVoice") == Json(true);
    const Json &resolutions = tavviAt(entry, "videoResolutions");
    // A missing, null or empty list falls back to one default, while another type throws. Entries
    // are lower-cased, so "1080P" and "1080p" become the same choice.
    if (resolutions.is_array() && !resolutions.empty()) {
        for (const Json &resolution : resolutions)
            model.videoResolutions.append(TavviRead::asText(resolution).toLower());
    } else if (resolutions.is_null() || resolutions.is_array()) {
        model.videoResolutions = {u"720P"_s.toLower()};
    } else {
        throw TavviTypeError(u"\"videoResolutions\" is not a list."_s);
    }
    model.pricing = tavviMap(tavviAt(entry, "pricing"));
    return model;
}
