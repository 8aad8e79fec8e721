#pragma once

#include <QLocale>
#include <QString>

// The language code, and the region when the locale names one, joined by "-" ("zh-CN",
// "en-US"), as the service reads a locale. QLocale::name() joins with "_", and bcp47Name()
// drops a region that is the language's default.
QString localeLanguageTag(const QLocale &locale);
