#pragma once

#include "recorded_request.h"

#include <nlohmann/json.hpp>

#include <string>

// The claims of the request's bearer token (the hosted-auth fake's tokens are JWTs naming the
// user), read without checking the signature; an empty object when there are none.
nlohmann::ordered_json bearerClaims(const RecordedRequest &request);
// A string claim, or an empty string.
std::string bearerClaim(const RecordedRequest &request, const char *name);
