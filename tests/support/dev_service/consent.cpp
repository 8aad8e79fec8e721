/*
 * Serves the given fixture routes and keeps no state itself.
 */
#include "dev_service/consent.h"

#include "dev_service_fixtures.h"

void registerConsentDevService(FakeService &service, const DevServiceFixtures &fixtures)
{
    fixtures.serve(service);
}
