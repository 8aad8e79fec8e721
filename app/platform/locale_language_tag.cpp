/*
 * Builds the tag from Qt's codes, giving the language alone when there is no territory or no code
 * for it.
 */
#include "platform/locale_language_tag.h"

QString localeLanguageTag(const QLocale &locale)
{
    const QString language = QLocale::languageToCode(locale.language());
    if (locale.territory() == QLocale::AnyTerritory)
        return language;
    const QString region = QLocale::territoryToCode(locale.territory());
    return region.isEmpty() ? language : language + u'-' + region;
}
