#include "dev_service/tavvi.h"

#include "dev_service_fixtures.h"

void registerTavviDevService(FakeService &service, const DevServiceFixtures &fixtures)
{
    fixtures.serve(service);
}
