/*
 * Configures the shared SharingDisclosureSection for push sharing: its loader, its title and
 * failure texts as member pointers, and a flag of true.
 */
#include "features/legal/push_sharing_section.h"

#include "features/legal/legal_texts.h"
#include "features/legal/sharing_disclosure_assets.h"

PushSharingSection::PushSharingSection(QWidget *parent)
    : SharingDisclosureSection(&loadPushSharingDisclosure,
                               {&LegalTexts::pushSharingTitle, &LegalTexts::pushSharingLoadFailed},
                               true,
                               parent)
{
    setObjectName(QStringLiteral("push-sharing-section"));
}
