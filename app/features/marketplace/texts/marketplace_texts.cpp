/*
 * Defines the getters by expanding the .inc list with the macros below. Entries with values expand
 * to a row only, so their methods are written by hand and pass row and value to fill().
 */
#include "features/marketplace/texts/marketplace_texts.h"

#include <QLocale>

// clang-format off
#define KESTRIN_AREA_TEXT(name, english, chinese) \
    KESTRIN_AREA_TEXT_MEMBER(MarketplaceTexts, name, english, chinese)
#define KESTRIN_AREA_TEXT_WITH_VALUES(name, english, chinese) \
    KESTRIN_AREA_TEXT_ROW(name, english, chinese)
#include "features/marketplace/texts/marketplace_texts.inc"
#undef KESTRIN_AREA_TEXT
#undef KESTRIN_AREA_TEXT_WITH_VALUES
// clang-format on

MarketplaceTexts MarketplaceTexts::forLocale()
{
    return MarketplaceTexts(AppStrings::forLocale(QLocale()));
}

QString MarketplaceTexts::desktopDownloadingPercent(const QString &value) const
{
    return fill(AreaTextRow::desktopDownloadingPercent, value);
}

QString MarketplaceTexts::desktopSizeMegabytes(const QString &value) const
{
    return fill(AreaTextRow::desktopSizeMegabytes, value);
}
