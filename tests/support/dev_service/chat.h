#pragma once

class DevServiceFixtures;
class FakeService;

// Models, histories and agent rooms; the run event streams answer by their "after" query, and
// each run's first stream from the start is cut halfway so that resuming can be tried. An image
// job answers "queued" once, then a picture drawn here.
void registerChatDevService(FakeService &service, const DevServiceFixtures &fixtures);

// Feedback and the demo run's media (chat_answers.cpp).
void registerChatAnswerDevService(FakeService &service);

// "Write a long answer" answered with a long streamed Markdown answer (chat_long_answer.cpp).
void registerChatLongAnswerDevService(FakeService &service);
