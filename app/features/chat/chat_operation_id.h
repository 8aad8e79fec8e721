#pragma once

#include <QString>

// A random version-4 UUID in lower case, 8-4-4-4-12, from the secure random source: the
// client request and operation ids of chat turns.
QString newChatOperationId();
