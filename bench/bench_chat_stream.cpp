// A streamed answer through the chat service and the conversation state: 200 KB and 2 MB
// answers as 100-byte deltas, after a history of 0 and 10,000 messages. Prints the time per
// delta and how the throttle spaced the list updates.
#include "features/chat/chat_service.h"
#include "features/chat/page/chat_page_state.h"

#include "core/auth/auth_session_controller.h"

#include "support/await_task.h"
#include "support/session_fixture.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int kDeltaBytes = 100;
// Frames per chunk of the fake's answer: the network is not what is measured.
constexpr int kFramesPerChunk = 200;
constexpr int kRounds = 5;

QByteArray deltaFrame(int index)
{
    QByteArray text = QByteArray::number(index).rightJustified(8, '0');
    text += QByteArray(kDeltaBytes - text.size(), 'x');
    return "event: delta\ndata: {\"content\":\"" + text + "\"}\n\n";
}

Json history(int count)
{
    Json messages = Json::array();
    for (int i = 0; i < count; ++i) {
        Json message = Json::object();
        message["id"] = "h-" + std::to_string(i);
        message["role"] = i % 2 == 0 ? "user" : "assistant";
        message["content"] = "Message number " + std::to_string(i) + " of the history.";
        message["created_at"] = "2026-12-01T10:00:00Z";
        messages.push_back(std::move(message));
    }
    Json body = Json::object();
    body["messages"] = std::move(messages);
    return body;
}

struct Figures
{
    double microsPerDelta = 0;
    int listUpdates = 0;
    double minGapMs = 0;
    int updatesInsideWindow = 0;
};

Figures run(qsizetype answerBytes, int historyCount)
{
    SessionFixture fixture;
    fixture.signIn();
    ChatService chat(*fixture.client);
    fixture.service.route(
        "GET", "/api/chat/agentic-access", FakeResponse::json({{"enabled", false}}));
    fixture.service.route("GET",
                          "/api/models",
                          FakeResponse::json({{"models", Json::array({{{"name", "gpt-4o"}}})}}));
    fixture.service.route("GET", "/api/assistant/chat", FakeResponse::json(history(historyCount)));

    const int deltas = int(answerBytes / kDeltaBytes);
    QList<QByteArray> chunks;
    QByteArray chunk;
    for (int i = 0; i < deltas; ++i) {
        chunk += deltaFrame(i);
        if ((i + 1) % kFramesPerChunk == 0) {
            chunks.append(chunk);
            chunk.clear();
        }
    }
    chunk += "event: done\ndata: {\"message\":{\"id\":\"answer\",\"content\":\"\"}}\n\n";
    chunks.append(chunk);
    fixture.service.route("POST", "/api/assistant/chat", FakeResponse::eventStream(chunks));

    ChatPageInputs inputs;
    inputs.session = fixture.controller.get();
    inputs.chatService = &chat;
    inputs.sessionId = u"bench"_s;
    ChatPageState state(std::move(inputs));
    state.start();
    while (!state.configuration() || state.isLoadingMessages() ||
           state.messages().size() != historyCount)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    QList<qint64> updates;
    QElapsedTimer clock;
    quint64 revision = state.messagesRevision();
    QObject::connect(&state, &ChatPageState::changed, &state, [&] {
        if (state.messagesRevision() != revision) {
            revision = state.messagesRevision();
            updates.append(clock.nsecsElapsed());
        }
    });
    state.setComposerText(u"Stream a long answer"_s);
    clock.start();
    awaitTask(state.send(), 600000);
    const qint64 elapsed = clock.nsecsElapsed();

    Figures figures;
    // From the first delta shown to the end: the request's own set-up is not per delta.
    const qint64 firstShown = updates.size() > 1 ? updates[1] : 0;
    figures.microsPerDelta = (elapsed - firstShown) / 1e3 / std::max(1, deltas - 1);
    // The first install shows the turn; the last is the final answer, applied at once.
    figures.listUpdates = int(updates.size());
    double minGap = -1;
    for (qsizetype i = 2; i + 1 < updates.size(); ++i) {
        const double gap = (updates[i] - updates[i - 1]) / 1e6;
        minGap = minGap < 0 ? gap : std::min(minGap, gap);
        // The timer may fire a hair early; anything under 45 ms is a second update per window.
        if (gap < 45)
            ++figures.updatesInsideWindow;
    }
    figures.minGapMs = minGap;
    const ChatMessagePtr answer = state.messages().constLast();
    if (answer->content.size() != deltas * kDeltaBytes || answer->isStreaming)
        std::printf("  unexpected answer: %lld characters\n", qlonglong(answer->content.size()));
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    std::printf("streamed answers through the chat service and the conversation state\n");
    // The first run pays for what is set up once per process.
    run(200 * 1000, 0);
    struct Case
    {
        qsizetype bytes;
        int history;
        std::optional<Figures> best;
    };
    QList<Case> cases = {{200 * 1000, 0, {}},
                         {200 * 1000, 10000, {}},
                         {2 * 1000 * 1000, 0, {}},
                         {2 * 1000 * 1000, 10000, {}}};
    // Rounds over all cases, the fastest of each kept: other work on the machine only ever
    // slows a run down.
    for (int round = 0; round < kRounds; ++round) {
        for (Case &item : cases) {
            const Figures figures = run(item.bytes, item.history);
            if (!item.best || figures.microsPerDelta < item.best->microsPerDelta)
                item.best = figures;
        }
    }
    QList<double> perDelta;
    for (const Case &item : cases) {
        const Figures &figures = *item.best;
        perDelta.append(figures.microsPerDelta);
        std::printf("%5lld KB after %5d messages: %6.2f us per delta, %4d list updates, "
                    "smallest gap between streamed updates %5.1f ms (-1: none), %d inside a "
                    "window\n",
                    qlonglong(item.bytes / 1000),
                    item.history,
                    figures.microsPerDelta,
                    figures.listUpdates,
                    figures.minGapMs,
                    figures.updatesInsideWindow);
    }
    const auto [low, high] = std::minmax_element(perDelta.cbegin(), perDelta.cend());
    std::printf("time per delta: slowest / fastest = %.2f (goal: at most 1.5)\n", *high / *low);
    return 0;
}
