#pragma once

class DevServiceFixtures;
class FakeService;

// Support tickets: 120 tickets of every status and category, conversations with the support
// team and a screenshot, replies that append and new tickets that keep their parts.
void registerSupportDevService(FakeService &service, const DevServiceFixtures &fixtures);
