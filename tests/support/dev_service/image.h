#pragma once

class DevServiceFixtures;
class FakeService;

// The image studio's media routes: the model catalogue (a fixture file), a gallery of seeded,
// generated and uploaded images served from the service itself, generation jobs that draw
// their images after two polls, reference analyses, storage URLs and icon exports.
void registerImageDevService(FakeService &service, const DevServiceFixtures &fixtures);
