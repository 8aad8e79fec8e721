/*
 * Reads one model parameter from the catalogue and sorts it by name, so that prompt, count and
 * output parameters can be treated apart from the editable ones. Enum entries keep the JSON kind
 * the server sent, and imageParameterText gives them the text form in which they are compared.
 */
#include "features/image/image_parameter.h"

#include "features/image/image_json.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ImageStudio {

ImageParameter ImageParameter::fromJson(const Json &json)
{
    ImageParameter parameter;
    parameter.name = ImageJson::text(ImageJson::find(json, "name"));
    parameter.type = ImageJson::text(ImageJson::find(json, "type"));
    parameter.label = ImageJson::optionalText(ImageJson::find(json, "label"));
    // Kept as it came, null included: "default": null is a default of none.
    if (const Json *value = ImageJson::find(json, "default"); value && !value->is_null())
        parameter.defaultValue = *value;
    // A value that is not an array leaves the enum empty, which allows treats as no restriction.
    if (const Json *values = ImageJson::find(json, "enum"); values && values->is_array())
        parameter.enumValues = QList<Json>(values->begin(), values->end());
    parameter.minimum = ImageJson::numberValue(ImageJson::find(json, "minimum"));
    parameter.maximum = ImageJson::numberValue(ImageJson::find(json, "maximum"));
    return parameter;
}

bool ImageParameter::isPrompt() const
{
    return name == u"prompt";
}

bool ImageParameter::isCount() const
{
    return name == u"count" || name == u"n";
}

bool ImageParameter::isOutput() const
{
    return name == u"size" || name == u"resolution" || name == u"aspect_ratio";
}

bool ImageParameter::allows(const QString &value) const
{
    // The number 1024 and the text "1024" in an enum both match the value "1024".
    return enumValues.isEmpty() || std::ranges::any_of(enumValues, [&value](const Json &entry) {
               return imageParameterText(entry) == value;
           });
}

QString imageParameterText(const Json &value)
{
    // A string is taken raw because dump would add quotes, and "1K" would then match no preset.
    if (value.is_string())
        return utf8Text(value.get_ref<const std::string &>());
    return QString::fromStdString(value.dump());
}

} // namespace ImageStudio
