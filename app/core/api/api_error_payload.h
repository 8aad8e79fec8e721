#pragma once

#include "core/json.h"

#include <QString>

#include <optional>

// Reading the code and the message out of a service error body.
namespace ApiErrorPayload {

// The error code of a body, none unless it is an object.
std::optional<QString> errorCode(const Json &body);
// The message to show for a body: a fixed text for the consent codes, else the server's.
std::optional<QString> message(const Json &body);

} // namespace ApiErrorPayload
