#pragma once

class DevServiceFixtures;
class FakeService;

// The developer documentation and, later, the developer platform: canned routes only.
void registerDeveloperDevService(FakeService &service, const DevServiceFixtures &fixtures);
