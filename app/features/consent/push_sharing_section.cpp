/*
 * Sets up SharingDisclosureSection with the push loader, the push title and failure texts, and a
 * divider above the title.
 */
#include "features/consent/push_sharing_section.h"

#include "features/consent/consent_texts.h"
#include "features/consent/sharing_disclosure_assets.h"

PushSharingSection::PushSharingSection(QWidget *parent)
    : SharingDisclosureSection(
          &loadPushSharingDisclosure,
          {&ConsentTexts::pushSharingTitle, &ConsentTexts::pushSharingLoadFailed},
          true,
          parent)
{
    // The base constructor has already loaded and built the content.
    setObjectName(QStringLiteral("push-sharing-section"));
}
