#include "dev_service/developer.h"

#include "dev_service_fixtures.h"

void registerDeveloperDevService(FakeService &service, const DevServiceFixtures &fixtures)
{
    fixtures.serve(service);
}
