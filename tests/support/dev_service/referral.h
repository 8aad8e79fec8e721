#pragma once

class DevServiceFixtures;
class FakeService;

// The published promotion poster design, and the background picture it names by a path on
// the service. The referral summary per workspace ("x-org-id"): the personal one has 45
// invites over three pages and points to redeem once (a repeated idempotency key replays its
// answer, then 409); the member organisation may not redeem (403) and the team organisation
// has no programme (404).
void registerReferralDevService(FakeService &service, const DevServiceFixtures &fixtures);
