#pragma once

class DevServiceFixtures;
class FakeService;

// The service's health and the application version the launch gate asks for.
void registerVersionDevService(FakeService &service, const DevServiceFixtures &fixtures);
