#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

// The date in the medium date format of the locale's conventions ("Mar 10, 2026" in
// American English), which QLocale does not offer: it knows only the short and the long one.
QString mediumDateText(const QDate &date, const QLocale &locale);
