/*
 * Adds no handler of its own; the fixtures' serve() does everything.
 */
#include "dev_service/media.h"

#include "dev_service_fixtures.h"

void registerMediaDevService(FakeService &service, const DevServiceFixtures &fixtures)
{
    fixtures.serve(service);
}
