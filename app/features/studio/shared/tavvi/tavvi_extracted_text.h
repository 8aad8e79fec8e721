#pragma once

#include "core/json.h"

#include <QString>

#include <optional>

// The text the server read out of an uploaded script file.
struct TavviExtractedText
{
    // The kind of file the server took it for, when it said.
    std::optional<QString> kind;
    // Section name to text, in the answer's order; only text values are kept.
    Json sections = Json::object();
    // As received, not trimmed.
    QString text;
};
