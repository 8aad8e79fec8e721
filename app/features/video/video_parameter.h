#pragma once

#include "core/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace VideoStudio {

// One editable parameter of a video model. Values and enumerations stay JSON values, so a
// numeric enumeration goes into a request as numbers.
struct VideoParameter
{
    QString name;
    QString type;
    std::optional<QString> label;
    bool required = false;
    // None when the catalogue gave no default (or null).
    std::optional<Json> defaultValue;
    QList<Json> enumValues;

    static VideoParameter fromJson(const Json &json);

    // "duration" restricted to the promo durations 5, 10 and 15 (integers, in enumeration
    // order), its default one of them; any other parameter, or a duration offering none of
    // them, unchanged.
    VideoParameter productPromoVersion() const;

    bool operator==(const VideoParameter &) const = default;
};

} // namespace VideoStudio
