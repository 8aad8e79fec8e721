// Feeds assistant answers of 1,000 and 64,000 "delta" events, read from a loopback fake
// service, through the writing assistant's state and into its streaming card, and prints the
// cost per delta at both sizes, beyond that of a send without deltas, and their ratio (the
// goal: at most 1.5).

#include "bench_per_entry.h"

#include "features/studio/tavvi/tavvi_service_fixture.h"

#include "features/studio/shared/tavvi/tavvi_authoring_service.h"
#include "features/studio/tavvi/tavvi_assistant_page_state.h"
#include "features/studio/tavvi/tavvi_assistant_stream_card.h"

#include "core/strings/app_strings.h"

#include <QApplication>
#include <QTextDocument>

#include <memory>

using BenchPerEntry::nanosecondsPerRun;
using BenchPerEntry::report;
using namespace Qt::StringLiterals;

namespace {

const QString kChat = u"/api/assistant/chat"_s;

// An answer as the service streams it: short pieces, a new paragraph now and then.
QByteArray answer(int deltas)
{
    QByteArray stream;
    for (int i = 0; i < deltas; ++i) {
        const char *piece =
            i % 24 == 23 ? R"({"content":"渡口。\n"})" : R"({"content":"灯笼 lit "})";
        stream += FakeResponse::sseEvent("delta", piece);
    }
    stream += FakeResponse::sseEvent("done", R"({"message":{"content":"Answer"}})");
    return stream;
}

struct Bench
{
    Bench()
    {
        authoring = std::make_unique<TavviAuthoringService>(fixture.tavvi->authoring());
        fixture.service.route("GET", kChat, FakeResponse::json({{"messages", Json::array()}}));
    }

    // Nanoseconds for one answer of deltas events, from the send to its end.
    double run(int deltas)
    {
        const QByteArray stream = answer(deltas);
        fixture.service.route("POST", kChat, FakeResponse::eventStream({stream}, 0));
        return nanosecondsPerRun([this, deltas] {
            TavviAssistantPageState::Inputs inputs;
            inputs.authoring = authoring.get();
            inputs.document = Json::object();
            inputs.orgId = u"org-1"_s;
            inputs.userId = u"u1"_s;
            inputs.projectId = u"p1"_s;
            inputs.canAuthor = [] {
                return true;
            };
            inputs.onApply = [](Json, QString) -> QCoro::Task<> {
                co_return;
            };
            TavviAssistantPageState state(
                std::move(inputs),
                *fixture.preferences,
                TavviStrings(AppStrings::english()),
                [](TavviToolConfirmation) -> QCoro::Task<bool> { co_return false; });
            TavviAssistantStreamCard card;
            card.resize(720, 400);
            QObject::connect(&state,
                             &TavviAssistantPageState::streamAppended,
                             &card,
                             [&card](const QString &part) { card.append(part); });
            state.start();
            while (state.isBusy())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            state.input()->setPlainText(u"Go"_s);
            awaitTask(state.send(), 600'000);
            // The card's last parts go in on the next turn.
            QCoreApplication::processEvents();
            const std::size_t characters = std::size_t(card.document()->characterCount());
            if (state.messages().size() != 2)
                std::printf("the answer of %d deltas did not arrive\n", deltas);
            return characters;
        });
    }

    TavviServiceFixture fixture;
    std::unique_ptr<TavviAuthoringService> authoring;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Bench bench;
    // What a send costs without deltas (the state, the history, the request), taken off each
    // figure so that they compare the deltas alone.
    const double fixed = bench.run(0);
    std::printf("a send without deltas: %.0f ns\n", fixed);
    report("assistant deltas through state and card", 1'000, 64'000, [&bench, fixed](int deltas) {
        return bench.run(deltas) - fixed;
    });
    return 0;
}
