/*
 * Reads one poll answer from JSON, keeping "virtualStyling" only when it is an object, so null or
 * any other kind leaves it unset.
 */
#include "features/image/material_analysis_status.h"

#include "features/image/image_json.h"

namespace ImageStudio {

MaterialAnalysisStatus MaterialAnalysisStatus::fromJson(const Json &json)
{
    MaterialAnalysisStatus analysis;
    analysis.status = ImageJson::text(ImageJson::find(json, "status"));
    if (const Json *styling = ImageJson::find(json, "virtualStyling");
        styling && styling->is_object())
        analysis.virtualStyling = *styling;
    return analysis;
}

} // namespace ImageStudio
