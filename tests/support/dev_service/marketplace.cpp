#include "dev_service/marketplace.h"

#include "dev_service_fixtures.h"

void registerMarketplaceDevService(FakeService &service, const DevServiceFixtures &fixtures)
{
    fixtures.serve(service);
}
