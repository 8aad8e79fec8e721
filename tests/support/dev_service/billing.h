#pragma once

class DevServiceFixtures;
class FakeService;

// Billing, usage and the dashboard. The dashboard's figures depend on the organisation of the
// request: the personal workspace has sub-account usage, the team organisations do not.
void registerBillingDevService(FakeService &service, const DevServiceFixtures &fixtures);
