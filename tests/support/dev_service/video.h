#pragma once

class DevServiceFixtures;
class FakeService;

// The product-video studio's own routes: the product brief (in the request's language), the
// effect templates, video jobs that run for two polls and then give the sample clip, a job
// history paged by six with delete, the keyframe comparison, the quality gate, the merge, and
// the sample videos (served with byte ranges). Its clips join the image area's shared library;
// the catalogue, uploads, keyframe jobs and storage URLs are the image area's.
void registerVideoDevService(FakeService &service, const DevServiceFixtures &fixtures);
