/*
 * Configures the shared SharingDisclosureSection for SSO sharing: its loader, its title and
 * failure texts as member pointers, and a flag of false.
 */
#include "features/legal/sso_sharing_section.h"

#include "features/legal/legal_texts.h"
#include "features/legal/sharing_disclosure_assets.h"

SsoSharingSection::SsoSharingSection(QWidget *parent)
    : SharingDisclosureSection(&loadSsoSharingDisclosure,
                               {&LegalTexts::ssoSharingTitle, &LegalTexts::ssoSharingLoadFailed},
                               false,
                               parent)
{
    setObjectName(QStringLiteral("sso-sharing-section"));
}
