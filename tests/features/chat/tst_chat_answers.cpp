// The answer actions of the conversation: feedback and reports, quotes, saving images, the run
// media and their service calls.
#include "features/chat/chat_service.h"
#include "features/chat/page/chat_page_state.h"

#include "core/auth/auth_session_controller.h"
#include "core/reporting/reported_content_controller.h"
#include "core/strings/app_strings.h"

#include "support/await_task.h"
#include "support/json_compare.h"
#include "support/manual_clock.h"
#include "support/session_fixture.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Both paths are used for routing the fake service. The feedback path is also the filter in
// feedbackBodies(), so the route and the count of sent requests cannot drift apart.
const char *kChatPath = "/api/assistant/chat";
const char *kFeedbackPath = "/api/assistant/chat/feedback";

Json j(const char *text)
{
    return Json::parse(text);
}

// A signed-in session, its hidden-content list and the state of the classic session "s1",
// whose history holds one question and its answer "a1".
struct Harness
{
    // Builds everything a test needs and returns once the history and the hidden list are loaded.
    // The routes are laid down before start(), because start() sets off the loading that the waits
    // below depend on. A test may pass its own history, but answer() still expects the answer as
    // the second message.
    explicit Harness(const char *history = nullptr)
    {
        // The second membership is there for the scope test, which switches to "org-2" while a
        // report is still running.
        fixture.setMemberships(
            Json::array({SessionFixture::membership(u"personal-1"_s, u"personal"_s),
                         SessionFixture::membership(u"org-2"_s, u"organization"_s, u"member"_s)}));
        fixture.signIn();
        chat = std::make_unique<ChatService>(*fixture.client);
        fixture.service.route(
            "GET", "/api/chat/agentic-access", FakeResponse::json(j(R"({"enabled":false})")));
        fixture.service.route(
            "GET", "/api/models", FakeResponse::json(j(R"({"models":[{"name":"gpt-4o"}]})")));
        // The history is bound to session_id=s1, so a request for another session would not be
        // given these messages.
        FakeRouteMatch match;
        match.query = {{u"session_id"_s, u"s1"_s}};
        Json body = Json::object();
        body["messages"] = Json::parse(history ? history : R"([
            {"id":"q1","role":"user","content":"Why?","created_at":"2026-03-07T10:00:00Z"},
            {"id":"a1","role":"assistant","content":"Because.\\n\\nIt is.",
             "created_at":"2026-03-07T10:00:05Z"}])");
        fixture.service.route("GET", kChatPath, match, FakeResponse::json(body));
        // The last argument supplies an empty list, so an id found hidden later in a test was put
        // there by that test.
        reports = std::make_unique<ReportedContentController>(*fixture.controller,
                                                              fixture.config.apiBaseUrl,
                                                              *fixture.preferences,
                                                              [] { return emptyList(); });
        ChatPageInputs inputs;
        inputs.session = fixture.controller.get();
        inputs.chatService = chat.get();
        inputs.clock = &clock;
        inputs.sessionId = u"s1"_s;
        state = std::make_unique<ChatPageState>(std::move(inputs));
        ChatPageHooks hooks;
        // The hooks capture this, so the harness has to stay at the address where it was built for
        // as long as the state lives.
        hooks.showErrorToast = [this](const QString &message) {
            errors.append(message);
        };
        hooks.showSuccessToast = [this](const QString &message) {
            successes.append(message);
        };
        // reportAnswer is read when the state asks, not when the hook is set. A test can therefore
        // fill it in after construction, as long as it does so before reportMessage().
        hooks.askReport = [this] {
            return answerReport(reportAnswer);
        };
        hooks.reportedContent = [this] {
            return reports.get();
        };
        state->setHooks(std::move(hooks));
        state->start();
        // answer() reads the message at index 1, so the history has to be in place before a test
        // body runs.
        QTRY_VERIFY_WITH_TIMEOUT(!state->messages().isEmpty() && !state->isLoadingMessages(),
                                 10000);
        // The hidden list loads separately from the messages. Waiting for it keeps a late load
        // from mixing with what a report test adds.
        QTRY_VERIFY_WITH_TIMEOUT(reports->isLoaded(), 10000);
    }

    static QCoro::Task<QStringList> emptyList() { co_return QStringList(); }
    // The draft is taken by value, so it is held in the coroutine's own frame. The hook lambda is
    // a plain function that only returns this task, and no lambda capture has to outlive a
    // suspension.
    static QCoro::Task<std::optional<ChatReportDraft>>
    answerReport(std::optional<ChatReportDraft> draft)
    {
        co_return draft;
    }

    // Returns a copy, so a test may change the message, as quoteDraft() does, without touching the
    // list held by the state.
    ChatMessage answer() const { return *state->messages().at(1); }

    // Gives the bodies of the feedback posts in the order they were recorded: constLast() is the
    // newest, and the size tells how many presses really reached the service. Other traffic, such
    // as the loading of the history, is skipped.
    QList<Json> feedbackBodies() const
    {
        QList<Json> bodies;
        for (const RecordedRequest &request : fixture.service.requests()) {
            if (request.method == u"POST" && request.path == QLatin1StringView(kFeedbackPath))
                bodies.append(Json::parse(request.body.toStdString()));
        }
        return bodies;
    }

    // Several tests call this twice to change the answer between two presses, so they rely on the
    // newer route replacing the older one.
    void routeFeedback(const FakeResponse &response)
    {
        fixture.service.route("POST", kFeedbackPath, response);
    }

    // Members are destroyed in reverse order. The state goes before the list, the service, the
    // fixture and the clock it was given, so keep it declared after them.
    ManualClock clock;
    SessionFixture fixture;
    std::unique_ptr<ChatService> chat;
    std::unique_ptr<ReportedContentController> reports;
    std::unique_ptr<ChatPageState> state;
    // Left empty, it plays the user who closes the report dialog without sending.
    std::optional<ChatReportDraft> reportAnswer;
    // Toast texts in the order shown. Tests compare the whole list where a second toast would be
    // wrong, and only the last entry where earlier steps also toast.
    QStringList errors;
    QStringList successes;
};

} // namespace

// Each test that drives the page state builds its own Harness, so no rating, toast or recorded
// request carries over from one row or test to the next.
class TestChatAnswers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rateBodies_data();
    void rateBodies();
    void reportBodies_data();
    void reportBodies();
    void targetTypes_data();
    void targetTypes();
    void lenientReported_data();
    void lenientReported();
    void failedRateRestoresTheRating();
    void serverAnswerWinsTheRating();
    void secondPressWhileRatingIsIgnored();
    void reportHidesTheAnswer();
    void refusedReportKeepsTheAnswer();
    void cancelledReportSendsNothing();
    void scopeChangeDuringReportHidesNothing();
    void quoteDraft();
    void dataUriImageSavesWithoutRequest();
    void unsupportedImageUriToasts();
};

// The "sent" column holds JSON text rather than a plain word, which keeps the null that clears a
// rating apart from a string. Pressing the rating that is already set clears it: "up" pressed on
// "up" sends null, while "down" pressed on "up" sends "down".
void TestChatAnswers::rateBodies_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("pressed");
    QTest::addColumn<QString>("sent");

    QTest::newRow("none, helpful") << QString() << u"up"_s << u"\"up\""_s;
    QTest::newRow("up, helpful again clears") << u"up"_s << u"up"_s << u"null"_s;
    QTest::newRow("up, not helpful") << u"up"_s << u"down"_s << u"\"down\""_s;
    QTest::newRow("down, not helpful again clears") << u"down"_s << u"down"_s << u"null"_s;
}

void TestChatAnswers::rateBodies()
{
    QFETCH(QString, before);
    QFETCH(QString, pressed);
    QFETCH(QString, sent);
    Harness h;
    const ChatFeedbackRating press =
        pressed == u"up" ? ChatFeedbackRating::up : ChatFeedbackRating::down;
    // The starting rating is reached by a real press and a server answer, not by setting the state
    // directly. Such rows therefore record two requests, and the checks below look at the last
    // one.
    if (!before.isEmpty()) {
        h.routeFeedback(FakeResponse::json(Json{{"rating", before.toStdString()}}));
        awaitTask(h.state->rateMessage(h.answer(), *chatFeedbackRatingFrom(before)));
        QCOMPARE(h.state->feedbackRatings().value(u"a1"_s), *chatFeedbackRatingFrom(before));
    }
    // The service echoes what the press should lead to, with null for a cleared rating.
    h.routeFeedback(FakeResponse::json(
        Json{{"rating", sent == u"null" ? Json(nullptr) : Json(pressed.toStdString())}}));
    awaitTask(h.state->rateMessage(h.answer(), press));
    Json expected = j(R"({"action":"rate","session_id":"s1","target_type":"chat_message",
                          "target_id":"a1"})");
    // Parsing turns the text null into a JSON null, so the comparison demands that the key is
    // present in the body even when the rating is cleared.
    expected["rating"] = Json::parse(sent.toStdString());
    QCOMPARE_JSON(h.feedbackBodies().constLast(), expected);
    QCOMPARE(h.successes.constLast(), u"Thanks for your feedback."_s);
    // An entry left here would mark the answer as still being submitted, which blocks further
    // presses.
    QVERIFY(h.state->feedbackSubmissions().isEmpty());
}

// The reason travels as an int and is cast back in the test. Details are trimmed before sending,
// and the key is left out when nothing remains: three spaces send no "details", while "  my phone
// number \n" sends "my phone number".
void TestChatAnswers::reportBodies_data()
{
    QTest::addColumn<int>("reason");
    QTest::addColumn<QString>("details");
    QTest::addColumn<QString>("expected");

    QTest::newRow("blank details are left out")
        << int(ChatReportReason::selfHarm) << u"   "_s
        << uR"({"action":"report","session_id":"s1","target_type":"chat_message","target_id":"a1","reason":"self_harm"})"_s;
    QTest::newRow("details trimmed")
        << int(ChatReportReason::privacyOrPersonalData) << u"  my phone number \n"_s
        << uR"({"action":"report","session_id":"s1","target_type":"chat_message","target_id":"a1","reason":"privacy_or_personal_data","details":"my phone number"})"_s;
    QTest::newRow("other")
        << int(ChatReportReason::other) << QString()
        << uR"({"action":"report","session_id":"s1","target_type":"chat_message","target_id":"a1","reason":"other"})"_s;
}

void TestChatAnswers::reportBodies()
{
    QFETCH(int, reason);
    QFETCH(QString, details);
    QFETCH(QString, expected);
    Harness h;
    h.reportAnswer = ChatReportDraft::of(ChatReportReason(reason), details);
    h.routeFeedback(FakeResponse::json(j(R"({"reported":true})")));
    awaitTask(h.state->reportMessage(h.answer()));
    QCOMPARE(h.feedbackBodies().size(), 1);
    QCOMPARE_JSON(h.feedbackBodies().constFirst(), Json::parse(expected.toStdString()));
}

// A text agentic_run_id makes the target an agent run. A job_id makes it an image job only when it
// equals the message's own id "a1". The remaining rows, including a run id given as the number 7,
// fall back to a chat message.
void TestChatAnswers::targetTypes_data()
{
    QTest::addColumn<QString>("metadata");
    QTest::addColumn<QString>("type");

    QTest::newRow("plain") << u"{}"_s << u"chat_message"_s;
    QTest::newRow("agent run") << uR"({"agentic_run_id":"run-9"})"_s << u"agentic_run"_s;
    QTest::newRow("image job of its own id") << uR"({"job_id":"a1"})"_s << u"image_generation"_s;
    QTest::newRow("image job of another id") << uR"({"job_id":"other"})"_s << u"chat_message"_s;
    QTest::newRow("run id not a text") << uR"({"agentic_run_id":7})"_s << u"chat_message"_s;
}

void TestChatAnswers::targetTypes()
{
    QFETCH(QString, metadata);
    QFETCH(QString, type);
    ChatMessage message;
    message.id = u"a1"_s;
    message.metadata = Json::parse(metadata.toStdString());
    QCOMPARE(chatFeedbackTargetTypeName(chatFeedbackTargetTypeOf(message)), type);
}

// The parser accepts the boolean true and the text "true" in any case with spaces around it, but
// not the number 1. A rating it does not know, such as "meh", is dropped and raises no error.
void TestChatAnswers::lenientReported_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("reported");
    QTest::addColumn<QString>("rating");

    QTest::newRow("true") << uR"({"reported":true})"_s << true << QString();
    QTest::newRow("text TRUE") << uR"({"reported":" TRUE "})"_s << true << QString();
    QTest::newRow("false") << uR"({"reported":false})"_s << false << QString();
    QTest::newRow("missing") << uR"({})"_s << false << QString();
    QTest::newRow("number") << uR"({"reported":1})"_s << false << QString();
    QTest::newRow("rating down") << uR"({"rating":"down"})"_s << false << u"down"_s;
    QTest::newRow("rating other") << uR"({"rating":"meh"})"_s << false << QString();
}

void TestChatAnswers::lenientReported()
{
    QFETCH(QString, answer);
    QFETCH(bool, reported);
    QFETCH(QString, rating);
    const ChatFeedbackResult result =
        ChatFeedbackResult::fromJson(Json::parse(answer.toStdString()));
    QCOMPARE(result.reported, reported);
    // An absent rating is compared as an empty string, so one text column covers both outcomes.
    QCOMPARE(result.rating ? chatFeedbackRatingName(*result.rating) : QString(), rating);
}

void TestChatAnswers::failedRateRestoresTheRating()
{
    Harness h;
    h.routeFeedback(FakeResponse::json(j(R"({"rating":"up"})")));
    awaitTask(h.state->rateMessage(h.answer(), ChatFeedbackRating::up));
    // The delay keeps the request open long enough for the checks below to see the state between
    // the press and the failure.
    h.routeFeedback(FakeResponse::error(500, u"boom"_s, u"Boom"_s).withDelay(200));
    // The task starts running when it is called and is held without being awaited, which leaves
    // the test free to look at the state meanwhile.
    QCoro::Task<> rate = h.state->rateMessage(h.answer(), ChatFeedbackRating::down);
    // Highlighted at once, before the answer.
    QCOMPARE(h.state->feedbackRatings().value(u"a1"_s), ChatFeedbackRating::down);
    QCOMPARE(h.state->feedbackSubmissions().value(u"a1"_s), ChatFeedbackSubmission::ratingDown);
    awaitTask(std::move(rate));
    // The rating goes back to the "up" confirmed earlier, not to none. That is why the test sets
    // one first.
    QCOMPARE(h.state->feedbackRatings().value(u"a1"_s), ChatFeedbackRating::up);
    QCOMPARE(h.errors, QStringList{u"Could not submit feedback. Please try again."_s});
}

// The press highlights "up" at once, but a successful answer without a rating means the server
// holds none, so the entry is removed and not kept as pressed.
void TestChatAnswers::serverAnswerWinsTheRating()
{
    Harness h;
    h.routeFeedback(FakeResponse::json(j(R"({})")));
    awaitTask(h.state->rateMessage(h.answer(), ChatFeedbackRating::up));
    QVERIFY(!h.state->feedbackRatings().contains(u"a1"_s));
}

// An answer takes one submission at a time, whether a rating or a report. The second press and the
// report are awaited while the first request is still delayed, and both must finish without
// sending.
void TestChatAnswers::secondPressWhileRatingIsIgnored()
{
    Harness h;
    h.routeFeedback(FakeResponse::json(j(R"({"rating":"up"})")).withDelay(200));
    QCoro::Task<> first = h.state->rateMessage(h.answer(), ChatFeedbackRating::up);
    awaitTask(h.state->rateMessage(h.answer(), ChatFeedbackRating::down));
    h.reportAnswer = ChatReportDraft::of(ChatReportReason::other, {});
    awaitTask(h.state->reportMessage(h.answer()));
    // The first task is finished before counting, so the single body is known to be its own.
    awaitTask(std::move(first));
    QCOMPARE(h.feedbackBodies().size(), 1);
}

// The service answers with the text "true", so the lenient parsing is covered on the whole path
// too. The hidden id is built from the session and the message: "message:s1:a1".
void TestChatAnswers::reportHidesTheAnswer()
{
    Harness h;
    h.reportAnswer = ChatReportDraft::of(ChatReportReason::other, {});
    h.routeFeedback(FakeResponse::json(j(R"({"reported":"true"})")));
    awaitTask(h.state->reportMessage(h.answer()));
    QVERIFY(h.state->reportedMessageIds().contains(u"a1"_s));
    QVERIFY(h.reports->isKnownHidden({u"message:s1:a1"_s}));
    QCOMPARE(h.successes, QStringList{u"Report submitted for safety review."_s});
    // Kept for the account, as a restart reads it back.
    const QString key = ReportedContentController::storageKey(*h.reports->scopeKey());
    QVERIFY(h.fixture.preferences->contains(key));
    // Reported answers offer no more feedback.
    awaitTask(h.state->rateMessage(h.answer(), ChatFeedbackRating::up));
    // The one body is the report. The rating pressed afterwards was never sent.
    QCOMPARE(h.feedbackBodies().size(), 1);
}

// A successful response that says reported: false is handled as a failure: the answer stays
// visible, the error toast appears and the submission is cleared.
void TestChatAnswers::refusedReportKeepsTheAnswer()
{
    Harness h;
    h.reportAnswer = ChatReportDraft::of(ChatReportReason::other, {});
    h.routeFeedback(FakeResponse::json(j(R"({"reported":false})")));
    awaitTask(h.state->reportMessage(h.answer()));
    QVERIFY(!h.state->reportedMessageIds().contains(u"a1"_s));
    QVERIFY(!h.reports->isKnownHidden({u"message:s1:a1"_s}));
    QCOMPARE(h.errors, QStringList{u"Could not submit the report. Please try again."_s});
    QVERIFY(h.state->feedbackSubmissions().isEmpty());
}

void TestChatAnswers::cancelledReportSendsNothing()
{
    Harness h;
    h.routeFeedback(FakeResponse::json(j(R"({"reported":true})")));
    awaitTask(h.state->reportMessage(h.answer()));
    QVERIFY(h.feedbackBodies().isEmpty());
    QVERIFY(h.errors.isEmpty() && h.successes.isEmpty());
}

void TestChatAnswers::scopeChangeDuringReportHidesNothing()
{
    Harness h;
    h.reportAnswer = ChatReportDraft::of(ChatReportReason::other, {});
    h.routeFeedback(FakeResponse::json(j(R"({"reported":true})")).withDelay(300));
    QCoro::Task<> report = h.state->reportMessage(h.answer());
    // Another organisation while the request runs.
    const std::optional<QString> before = h.reports->scopeKey();
    awaitTask(h.fixture.controller->switchOrg(u"org-2"_s));
    QVERIFY(h.reports->scopeKey() != before);
    // The report has to finish before the check, as hiding happens only after its response has
    // arrived.
    awaitTask(std::move(report));
    QVERIFY(!h.reports->isKnownHidden({u"message:s1:a1"_s}));
}

// Each quoted line gets "> " and an empty one a bare ">", so the blank line stays inside the
// quote. The draft ends with an empty line, which leaves room for the user's own question below.
void TestChatAnswers::quoteDraft()
{
    Harness h;
    h.state->setStrings(AppStrings::english());
    ChatMessage message = h.answer();
    message.content = u"First line\n\nSecond line"_s;
    h.state->quoteMessage(message);
    QCOMPARE(h.state->composerText(),
             u"Ask again using this context:\n> First line\n>\n> Second line\n\n"_s);
}

void TestChatAnswers::dataUriImageSavesWithoutRequest()
{
    Harness h;
    // Loading the page has already made requests, so the test compares with the count at this
    // point instead of expecting none.
    const qsizetype before = h.fixture.service.requests().size();
    // No library: the save fails after the bytes, and nothing went out for them.
    awaitTask(h.state->saveGeneratedImage(
        u"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg"_s));
    QCOMPARE(h.fixture.service.requests().size(), before);
    QCOMPARE(h.errors, QStringList{u"Could not save the image. Please try again."_s});
}

// A scheme the saver does not handle ends in the same toast as a failed save, so the user sees one
// message for both.
void TestChatAnswers::unsupportedImageUriToasts()
{
    Harness h;
    awaitTask(h.state->saveGeneratedImage(u"ftp://example.com/a.png"_s));
    QCOMPARE(h.errors, QStringList{u"Could not save the image. Please try again."_s});
    QVERIFY(h.successes.isEmpty());
}

QTEST_MAIN(TestChatAnswers)
#include "tst_chat_answers.moc"
