#pragma once

#include "core/json.h"

#include <QString>

// The recipient disclosures that ship with the application, compiled in as resources. Each
// loader returns the decoded JSON object and throws FormatException when the resource is
// missing, is not JSON or is not an object.
Json loadSsoSharingDisclosure();
Json loadPushSharingDisclosure();
// The same for any resource path, for the sections and their tests.
Json loadSharingDisclosureAsset(const QString &resourcePath);

inline constexpr char16_t kSsoSharingAsset[] = u":/assets/legal/sso_sharing.json";
inline constexpr char16_t kPushSharingAsset[] = u":/assets/legal/push_sharing.json";
