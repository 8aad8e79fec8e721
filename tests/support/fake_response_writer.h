#pragma once

#include "fake_response.h"

#include <httplib.h>

#include <functional>

// Sleeps for the given milliseconds; false when the service is stopping.
using InterruptibleSleep = std::function<bool(int ms)>;

// Called when the client goes away before the body is written.
using AbandonedAnswer = std::function<void()>;

// Fills httplib's answer from a canned one. Streamed bodies are written chunk by chunk on
// the worker thread, sleeping through sleep between chunks; so are large plain bodies, in
// pieces, so that a client leaving early is noticed.
void writeFakeResponse(const FakeResponse &canned,
                       httplib::Response &response,
                       const InterruptibleSleep &sleep,
                       const AbandonedAnswer &abandoned);
