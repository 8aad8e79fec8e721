#pragma once

class DevServiceFixtures;
class FakeService;

// The writing assistant of the short-drama studio: POST /api/assistant/chat asking for
// "execution_mode" "fast" streams a "progress" event, the answer in "delta" events and a
// "done" event with the whole message, in small chunks that cut Chinese characters in two,
// ending with "[DONE]". The answer follows the kind of the target the request names (the
// "answers" of the fixture route GET /api/studio/tavvi-dev/assistant-answers; "{script}"
// stands for the script the request carried), so that each applies to its target. An
// instruction that is a key of the route's "streams" gets those events instead: a stream cut
// before "done", an "error" event, a "done" without content.
void addTavviAssistant(FakeService &service, const DevServiceFixtures &fixtures);
