#pragma once

class DevServiceFixtures;
class FakeService;

// The command-line client's sign-in (device authorisation with a verification page), its
// session and model catalogue, and a stub of the model gateway that answers only the tokens
// it issued. Of the demo account's organisations the personal one is approved on its second
// poll, the team one as another organisation, and the member one never.
void registerDevAgentDevService(FakeService &service, const DevServiceFixtures &fixtures);
