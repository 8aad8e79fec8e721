#pragma once

class DevServiceFixtures;
class FakeService;

// A small catalogue (a running app, a shared app, a deployable one), its launch, subscription
// and lifecycle answers, and one desktop application.
void registerMarketplaceDevService(FakeService &service, const DevServiceFixtures &fixtures);
