#pragma once

class DevServiceFixtures;
class FakeService;

// AI data sharing consent and content reports, as the fixture files give them.
void registerConsentDevService(FakeService &service, const DevServiceFixtures &fixtures);
