/*
 * Defines the members of StorageTexts. The two macros shape how storage_texts.inc is read: plain
 * texts become members, while texts with values become rows that the methods below fill in.
 */
#include "features/storage/storage_texts.h"

// clang-format off
#define KESTRIN_AREA_TEXT(name, english, chinese) \
    KESTRIN_AREA_TEXT_MEMBER(StorageTexts, name, english, chinese)
#define KESTRIN_AREA_TEXT_WITH_VALUES(name, english, chinese) \
    KESTRIN_AREA_TEXT_ROW(name, english, chinese)
#include "features/storage/storage_texts.inc"
#undef KESTRIN_AREA_TEXT_WITH_VALUES
#undef KESTRIN_AREA_TEXT
// clang-format on

QString StorageTexts::perPage(qint64 count) const
{
    return fill(AreaTextRow::perPage, count);
}

QString StorageTexts::collectionOption(const QString &name, qint64 count) const
{
    return fill(AreaTextRow::collectionOption, name, count);
}

// Both "uploading" and the upload action use the text of upload(), and "pending" reads as
// scanning.
QString StorageTexts::uploadStatusLabel(const QString &status) const
{
    if (status == u"queued")
        return uploadQueued();
    if (status == u"uploading")
        return upload();
    if (status == u"processing")
        return uploadProcessing();
    if (status == u"pending")
        return uploadScanning();
    if (status == u"rejected")
        return uploadRejected();
    if (status == u"failed")
        return uploadFailed();
    return status;
}

QString StorageTexts::bulkResult(qint64 completed, qint64 failed) const
{
    // This sentence comes from AppStrings and not from the rows here, so the language is chosen by
    // hand.
    return (isChinese() ? AppStrings::chinese() : AppStrings::english())
        .storageBulkResult(completed, failed);
}
