/*
 * Serves the fixture routes as they are, without handlers or state.
 */
#include "dev_service/version.h"

#include "dev_service_fixtures.h"

void registerVersionDevService(FakeService &service, const DevServiceFixtures &fixtures)
{
    fixtures.serve(service);
}
