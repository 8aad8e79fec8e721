#pragma once

#include "core/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace ImageStudio {

// One request parameter of an image model, as the catalogue describes it.
struct ImageParameter
{
    QString name;
    // "boolean", "number", "integer", "string" or whatever the server names.
    QString type;
    std::optional<QString> label;
    std::optional<Json> defaultValue;
    QList<Json> enumValues;
    // Numbers keep their kind: an integer bound stays an integer.
    std::optional<Json> minimum;
    std::optional<Json> maximum;

    static ImageParameter fromJson(const Json &json);

    bool isPrompt() const;
    // "count" or "n".
    bool isCount() const;
    // "size", "resolution" or "aspect_ratio": chosen through an output preset.
    bool isOutput() const;
    // Whether the value is among the enum values (by text form); true for an empty enum.
    bool allows(const QString &value) const;

    bool operator==(const ImageParameter &) const = default;
};

// A value's text form as enums and defaults compare it: a text as it is, else its JSON.
QString imageParameterText(const Json &value);

} // namespace ImageStudio
