/*
 * Sets up SharingDisclosureSection with the sign-in loader and the sign-in title and failure
 * texts, without a leading divider.
 */
#include "features/consent/sso_sharing_section.h"

#include "features/consent/consent_texts.h"
#include "features/consent/sharing_disclosure_assets.h"

SsoSharingSection::SsoSharingSection(QWidget *parent)
    : SharingDisclosureSection(
          &loadSsoSharingDisclosure,
          {&ConsentTexts::ssoSharingTitle, &ConsentTexts::ssoSharingLoadFailed},
          false,
          parent)
{
    setObjectName(QStringLiteral("sso-sharing-section"));
}
