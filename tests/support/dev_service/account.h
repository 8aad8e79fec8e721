#pragma once

class DevServiceFixtures;
class FakeService;

// Organisation quotas, members, usage and the audit log, per "x-org-id": the team the demo
// account administers and every personal workspace answer from the fixtures; quota changes
// are kept in memory (and logged) for as long as the service runs; any other organisation is
// refused as a non-admin would be.
void registerAccountDevService(FakeService &service, const DevServiceFixtures &fixtures);
