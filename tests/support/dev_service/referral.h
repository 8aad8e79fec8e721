#pragma once

class DevServiceFixtures;
class FakeService;

// The published promotion poster design, and the background picture it names by a path on
// the service.
void registerReferralDevService(FakeService &service, const DevServiceFixtures &fixtures);
