/*
 * Turns the language choice into its stored text and back, and into the locale to speak. Storing
 * and reading share one table, storageValue(), so the two directions cannot drift apart. An
 * explicit choice decides the locale alone; only the system choice looks at the user's language
 * list.
 */
#include "platform/appearance/app_locale_preference.h"

namespace AppLocalePreferences {

namespace {

const QLocale kEnglish(QLocale::English);
const QLocale kChinese(QLocale::Chinese);

} // namespace

QString storageValue(AppLocalePreference preference)
{
    switch (preference) {
    case AppLocalePreference::system:
        return QStringLiteral("system");
    case AppLocalePreference::english:
        return QStringLiteral("en");
    case AppLocalePreference::chinese:
        return QStringLiteral("zh");
    }
    // Reached only by a value outside the enumeration, which is stored as the system choice.
    return QStringLiteral("system");
}

AppLocalePreference fromStorage(const std::optional<QString> &text)
{
    if (!text)
        return AppLocalePreference::system;
    // The comparison is exact, so "zh" gives Chinese while "ZH" or "zh-CN" falls through to
    // system.
    for (const AppLocalePreference preference : kAll) {
        if (storageValue(preference) == *text)
            return preference;
    }
    return AppLocalePreference::system;
}

QLocale resolve(AppLocalePreference preference, const QStringList &preferredLanguages)
{
    switch (preference) {
    case AppLocalePreference::english:
        return kEnglish;
    case AppLocalePreference::chinese:
        return kChinese;
    case AppLocalePreference::system:
        break;
    }
    // "ja-JP" then "zh-Hans-CN" gives Chinese: the first supported language wins, not the
    // first language.
    for (const QString &name : preferredLanguages) {
        // Only the language is compared, so "zh-TW" and "zh-Hans-CN" both give the same kChinese,
        // without their region or script.
        const QLocale::Language language = QLocale(name).language();
        if (language == QLocale::English)
            return kEnglish;
        if (language == QLocale::Chinese)
            return kChinese;
    }
    return kEnglish;
}

QLocale resolve(AppLocalePreference preference)
{
    return resolve(preference, QLocale::system().uiLanguages());
}

} // namespace AppLocalePreferences
