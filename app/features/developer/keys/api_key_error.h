#pragma once

#include "core/json.h"

#include <QString>

#include <optional>

// The error code and details of a failed key request, read from the decoded error body. Not
// the shared error-payload reader: that one also reads "type" and gives an empty "error".
namespace ApiKeyError {

// "error" as a non-empty text, else its object's "code" (or its "error"), else "code".
std::optional<QString> code(const std::optional<Json> &body);
// The body's member name, else that of its "error" object; none when absent or null.
const Json *detail(const std::optional<Json> &body, std::string_view name);
// A detail as text, "?" when there is none.
QString detailText(const std::optional<Json> &body, std::string_view name);

} // namespace ApiKeyError
