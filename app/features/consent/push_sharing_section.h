#pragma once

#include "features/consent/sharing_disclosure_section.h"

// "Push notification data sharing": with whom push-notification data is shared, from the
// push-notification disclosure asset, under a divider.
class PushSharingSection : public SharingDisclosureSection
{
    Q_OBJECT

public:
    explicit PushSharingSection(QWidget *parent = nullptr);
};
