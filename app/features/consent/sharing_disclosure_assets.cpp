#include "features/consent/sharing_disclosure_assets.h"

#include "core/format_exception.h"

#include <QFile>

using namespace Qt::StringLiterals;

// For review by the service owner: assets/legal/sso_sharing.json and
// assets/legal/push_sharing.json state only what this build sends. Sign-in sends the
// e-mail address, password, captcha token and session tokens to the hosted authentication
// service and nothing to the quick-login providers themselves (their pages open in the
// browser); this build sends no push notifications. Update both files whenever the sign-in
// or notification code starts sharing with someone else.

Json loadSharingDisclosureAsset(const QString &resourcePath)
{
    QFile file(resourcePath);
    if (!file.open(QIODevice::ReadOnly))
        throw FormatException(u"Missing disclosure asset "_s + resourcePath);
    const std::optional<Json> decoded = parseJson(file.readAll());
    if (!decoded || !decoded->is_object())
        throw FormatException(u"Disclosure asset is not a JSON object: "_s + resourcePath);
    return *decoded;
}

Json loadSsoSharingDisclosure()
{
    return loadSharingDisclosureAsset(QString::fromUtf16(kSsoSharingAsset));
}

Json loadPushSharingDisclosure()
{
    return loadSharingDisclosureAsset(QString::fromUtf16(kPushSharingAsset));
}
