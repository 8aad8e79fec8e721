/*
 * Turns the rows of the shared text list into code for AccountTexts; a text that takes a value has
 * its getter written by hand below.
 */
#include "features/account/account_texts.h"

// clang-format off
#define KESTRIN_AREA_TEXT(name, english, chinese) \
    KESTRIN_AREA_TEXT_MEMBER(AccountTexts, name, english, chinese)
#define KESTRIN_AREA_TEXT_WITH_VALUES(name, english, chinese) \
    KESTRIN_AREA_TEXT_ROW(name, english, chinese)
#include "features/account/account_texts.inc"
#undef KESTRIN_AREA_TEXT
#undef KESTRIN_AREA_TEXT_WITH_VALUES
// clang-format on

QString AccountTexts::deletionReauthButton(const QString &provider) const
{
    return fill(AreaTextRow::deletionReauthButton, provider);
}
