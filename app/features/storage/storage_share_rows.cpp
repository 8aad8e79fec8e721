/*
 * Works out the title and subtitle that the sharing sheet shows for a grant, an invitation or a
 * link. Each factory picks a title by fall-back and gathers only the pieces that exist before
 * joining them, so a missing value leaves no stray separator.
 */
#include "features/storage/storage_share_rows.h"

#include "features/storage/storage_artifact_labels.h"
#include "features/storage/storage_texts.h"

#include "core/strings/app_strings.h"

using namespace Qt::StringLiterals;

namespace {

const QString kJoin = u" · "_s;

// An empty string counts as missing, so that the title moves on to its next fall-back.
bool present(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

// "Expires at: 2027-01-31", the day in local time.
QString expiryPiece(const StorageTexts &texts, const QDateTime &expiresAt)
{
    return texts.expiresAt() + u": "_s + StorageLabels::shortDate(expiresAt);
}

} // namespace

StorageShareRow StorageShareRow::ofGrant(const AppStrings &strings, const StorageShareGrant &grant)
{
    const StorageTexts texts(strings);
    StorageShareRow row;
    // An organisation shows its name or the general label. Anyone else shows the name, then the
    // e-mail address, then the general label.
    if (grant.scope == u"tenant")
        row.title =
            present(grant.recipientTenantName) ? *grant.recipientTenantName : texts.scopeTenant();
    else if (present(grant.recipientName))
        row.title = *grant.recipientName;
    else if (present(grant.recipientEmail))
        row.title = *grant.recipientEmail;
    else
        row.title = texts.scopeUser();
    QStringList pieces;
    if (present(grant.recipientEmail))
        pieces.append(*grant.recipientEmail);
    if (grant.expiresAt)
        pieces.append(expiryPiece(texts, *grant.expiresAt));
    // With no pieces this is an empty string, and the sheet then leaves the subtitle label out.
    row.subtitle = pieces.join(kJoin);
    return row;
}

StorageShareRow StorageShareRow::ofInvitation(const AppStrings &strings,
                                              const StorageShareInvitation &invitation)
{
    const StorageTexts texts(strings);
    return {invitation.email,
            invitation.scope == u"tenant" ? texts.scopeTenant() : texts.scopeUser()};
}

StorageShareRow StorageShareRow::ofLink(const AppStrings &strings, const StorageShareLink &link)
{
    const StorageTexts texts(strings);
    // The access count comes first and is there with or without an expiry.
    QStringList pieces{strings.storageAccessCount(link.accessCount, link.maxAccessCount)};
    if (link.expiresAt)
        pieces.append(expiryPiece(texts, *link.expiresAt));
    return {texts.existingLinks(), pieces.join(kJoin)};
}
