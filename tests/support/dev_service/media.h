#pragma once

class DevServiceFixtures;
class FakeService;

// Sample media files, answered with byte ranges as a storage host does.
void registerMediaDevService(FakeService &service, const DevServiceFixtures &fixtures);
