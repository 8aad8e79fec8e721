#pragma once

#include <QLocale>
#include <QString>

// A server date-time for display: the locale's short date, a space and its short time, in
// local time; a text that is no ISO 8601 date-time comes back unchanged.
QString supportDate(const QLocale &locale, const QString &text);
