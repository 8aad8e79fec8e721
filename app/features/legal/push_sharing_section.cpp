#include "features/legal/push_sharing_section.h"

#include "features/legal/sharing_disclosure_assets.h"

PushSharingSection::PushSharingSection(QWidget *parent)
    : SharingDisclosureSection(&loadPushSharingDisclosure,
                               {u"Push notification data sharing",
                                u"推送通知信息共享",
                                u"Could not load push information.",
                                u"无法加载推送说明。"},
                               true,
                               parent)
{
    setObjectName(QStringLiteral("push-sharing-section"));
}
