#pragma once

class DevServiceFixtures;
class FakeService;

// The short-drama studio under /api/studio/tavvi and /api/studio/tavvi-web.
void registerTavviDevService(FakeService &service, const DevServiceFixtures &fixtures);
