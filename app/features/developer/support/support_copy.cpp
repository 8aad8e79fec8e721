/*
 * Turns the rows of the included text list into members of SupportCopy and adds the methods that
 * pick a text by a language, a code, a count or a recording id.
 */
#include "features/developer/support/support_copy.h"

using namespace Qt::StringLiterals;

// clang-format off
#define KESTRIN_AREA_TEXT(name, english, chinese) \
    KESTRIN_AREA_TEXT_MEMBER(SupportCopy, name, english, chinese)
// Texts with a placeholder get just a row here; addScreenshots() below fills in the value by hand.
#define KESTRIN_AREA_TEXT_WITH_VALUES(name, english, chinese) \
    KESTRIN_AREA_TEXT_ROW(name, english, chinese)
#include "features/developer/support/support_copy.inc"
#undef KESTRIN_AREA_TEXT
#undef KESTRIN_AREA_TEXT_WITH_VALUES
// clang-format on

SupportCopy SupportCopy::of(const QWidget *widget, const std::optional<QString> &languageCode)
{
    if (!languageCode)
        return AreaTexts::of(widget);
    // The comparison is exact: "zh-CN" or "ZH" gives the English texts.
    return SupportCopy(*languageCode == u"zh"_s ? AppStrings::chinese() : AppStrings::english());
}

QString SupportCopy::category(const QString &value) const
{
    if (value == u"account"_s)
        return categoryAccount();
    if (value == u"plans"_s)
        return categoryPlans();
    if (value == u"billing"_s)
        return categoryBilling();
    // An unknown or empty category also ends here, so a ticket is never left without a label.
    return categoryOther();
}

QString SupportCopy::status(const QString &value) const
{
    if (value == u"pending"_s)
        return statusPending();
    if (value == u"in_progress"_s)
        return statusInProgress();
    if (value == u"resolved"_s)
        return statusResolved();
    // Unlike a category, an unknown status is shown as its raw code rather than under a wrong
    // name.
    return value;
}

QString SupportCopy::addScreenshots(int count) const
{
    return fill(AreaTextRow::addScreenshots, count);
}

QStringList SupportCopy::quickSearches() const
{
    return {
        quickSignUp(), quickVerification(), quickMissingCredits(), quickInvoice(), quickContact()};
}

QString SupportCopy::recording(const QString &recordingId) const
{
    return recordingId == u"personal"_s ? personalAccount() : organizationAccount();
}
