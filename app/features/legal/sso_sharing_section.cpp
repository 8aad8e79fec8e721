#include "features/legal/sso_sharing_section.h"

#include "features/legal/sharing_disclosure_assets.h"

SsoSharingSection::SsoSharingSection(QWidget *parent)
    : SharingDisclosureSection(&loadSsoSharingDisclosure,
                               {u"Third-party sign-in and authentication",
                                u"第三方登录与身份认证",
                                u"Could not load sign-in information.",
                                u"无法加载登录共享说明。"},
                               false,
                               parent)
{
    setObjectName(QStringLiteral("sso-sharing-section"));
}
