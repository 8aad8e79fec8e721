#pragma once

#include "core/json.h"

#include <QString>
#include <QStringList>

namespace VideoStudio {

// One choice of the brief's option lists (palettes, audiences, environments, concepts).
struct ProductVideoOption
{
    QString title;
    QString description;
    QString prompt;
    QStringList colors;

    static ProductVideoOption fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const ProductVideoOption &) const = default;
};

} // namespace VideoStudio
