/*
 * Expands scanner_texts.inc into ScannerTexts: plain rows go through the member macro, rows with
 * values only through the row macro, so tagAnnouncement() is written by hand.
 */
#include "features/chat/scanner/scanner_texts.h"

// clang-format off
#define KESTRIN_AREA_TEXT(name, english, chinese) \
    KESTRIN_AREA_TEXT_MEMBER(ScannerTexts, name, english, chinese)
#define KESTRIN_AREA_TEXT_WITH_VALUES(name, english, chinese) \
    KESTRIN_AREA_TEXT_ROW(name, english, chinese)
#include "features/chat/scanner/scanner_texts.inc"
#undef KESTRIN_AREA_TEXT
#undef KESTRIN_AREA_TEXT_WITH_VALUES
// clang-format on

QString ScannerTexts::tagAnnouncement(const QString &title, const QString &hint) const
{
    return fill(AreaTextRow::tagAnnouncement, title, hint);
}
