#pragma once

#include <QString>

// A random version-4 UUID in lower case from the system's secure random source: the client
// request id of one new-ticket form, sent again unchanged with every retry.
QString newSupportRequestId();
