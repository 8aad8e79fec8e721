#pragma once

#include "core/json.h"

#include <QString>

#include <optional>

// A text or file a story is built from.
struct StudioSourceMaterial
{
    QString id;
    QString kind;
    QString title;
    std::optional<QString> textContent;

    static StudioSourceMaterial fromJson(const Json &json);

    bool operator==(const StudioSourceMaterial &) const = default;
};
