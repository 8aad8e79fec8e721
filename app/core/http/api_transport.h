#pragma once

#include "core/http/http_client.h"

#include <memory>

// A new HTTP client for service requests, without base options of its own.
std::unique_ptr<HttpClient> createApiTransport();
