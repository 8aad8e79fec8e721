#pragma once

#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

// The wait a Retry-After header asks for: whole seconds, or an HTTP date measured from now.
// None when the value is neither; a date already past is no wait.
std::optional<std::chrono::milliseconds> retryAfterDelay(const QString &value,
                                                         const QDateTime &now);
