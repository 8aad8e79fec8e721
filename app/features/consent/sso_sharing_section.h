#pragma once

#include "features/consent/sharing_disclosure_section.h"

// "Third-party sign-in and authentication": the recipients involved in signing in, from the
// sign-in disclosure asset.
class SsoSharingSection : public SharingDisclosureSection
{
    Q_OBJECT

public:
    explicit SsoSharingSection(QWidget *parent = nullptr);
};
