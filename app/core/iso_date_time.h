#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// An ISO 8601 date or date-time as servers write it: with "Z" or an offset it is that
// instant, without a zone it is local time; fractions of a second are kept to the
// millisecond. The result is in local time; a text that does not parse gives none.
std::optional<QDateTime> readIsoDateTime(const QString &text);

// A moment as it goes out in a request body: UTC with milliseconds and "Z".
QString writeIsoDateTime(const QDateTime &moment);
