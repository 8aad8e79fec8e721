#pragma once

class DevServiceFixtures;
class FakeService;

// The agreements gate: the consent fixture answers until the user accepts, then the user is
// compliant for as long as the service runs.
void registerLegalDevService(FakeService &service, const DevServiceFixtures &fixtures);
