#pragma once

class DevServiceFixtures;
class FakeService;

// The uploaded images of the fixture projects' assets ("webDetails" → "assets" → "images"),
// put into the image area's media library so that its storage URLs resolve them: a key under
// "offsite/" to an https address under the reserved ".invalid" domain, which never loads;
// every other key to a picture the image area draws with the image's name.
void addTavviLibraryImages(FakeService &service, const DevServiceFixtures &fixtures);
