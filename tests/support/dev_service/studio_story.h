#pragma once

#include "recorded_request.h"

#include <nlohmann/json.hpp>

#include <QString>

// The story workspace's writes that the studio store makes up answers for.
namespace StudioStoryDev {

using Json = nlohmann::ordered_json;

// One scene per beat of a story plan (a beat is a text or a map with "title" and "summary"),
// ids made of idPrefix and the position.
Json scenesFromPlan(const Json &plan, const QString &idPrefix);

// The source material an uploaded file becomes: its text as written for text files, a short
// made-up extract for PDF and Word files.
Json uploadedMaterial(const RecordedRequest &request, const QString &id);

} // namespace StudioStoryDev
