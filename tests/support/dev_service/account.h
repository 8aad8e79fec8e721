#pragma once

#include <QString>

class DevServiceFixtures;
class FakeService;

// Organisation quotas, members, usage and the audit log, per "x-org-id": the team the demo
// account administers and every personal workspace answer from the fixtures; quota changes
// are kept in memory (and logged) for as long as the service runs; any other organisation is
// refused as a non-admin would be.
//
// Account deletion: the demo account confirms by e-mail and administers a team with two
// members who could take over; the second demo account below signs in "with google" and is
// the sole administrator of a team, which blocks its deletion. A request is kept in memory per
// user until it is cancelled; a resend within a minute is refused as rate limited.
void registerAccountDevService(FakeService &service, const DevServiceFixtures &fixtures);

// The second demo account, for the provider re-authentication of account deletion.
namespace DevServiceSsoDemo {
inline const QString kEmail = QStringLiteral("sso-demo@kestrin.dev");
inline const QString kPassword = QStringLiteral("kestrin-demo");
inline const QString kUserId = QStringLiteral("3b9e6a20-5c1d-4f7e-a2b8-6d0c4e1f9a73");
} // namespace DevServiceSsoDemo
