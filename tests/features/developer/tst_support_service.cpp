/*
 * Drives the support service against a fake HTTP service and checks both directions: the exact
 * requests it sends, and the values or failures it makes of the answers. Each test builds its own
 * SupportServiceFixture, sets up the routes it needs, then awaits the returned task or asks for
 * the message of its failure. Tests of refused input also compare the request count with zero,
 * which proves that the check comes before sending. Row-driven tests take their inputs from the
 * slot of the same name ending in _data. Accepted and refused sizes sit one unit apart, so the two
 * kinds of test pin the limits together.
 */
#include "support_service_fixture.h"

#include "core/format_exception.h"

#include "support/api_failure_of.h"

#include <QTest>
#include <QTimeZone>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// The content is size copies of the letter p and not a real PNG, so where a test expects it to be
// accepted, only the declared type and the byte count can have counted.
SupportScreenshot png(const QString &name, qsizetype size = 16)
{
    return {name, u"image/png"_s, QByteArray(size, 'p')};
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared
// here. They share no members, so no test depends on what an earlier one left behind.
class TestSupportService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs a test with the slot named after it plus _data, runs that one first and then
    // repeats the test once per row. Rename both together, or QFETCH finds no columns.
    void createTicketRefusesBadInputUnsent_data();
    void createTicketRefusesBadInputUnsent();
    void createTicketSendsTheForm();
    void createTicketNeedsATextId_data();
    void createTicketNeedsATextId();
    void createTicketAfterASwitchSendsNothing();
    void createTicketRepeatsTheSameFormAfterA401();
    void ticketIdStaysOneSegment_data();
    void ticketIdStaysOneSegment();
    void dotIdsAreRefusedUnsent_data();
    void dotIdsAreRefusedUnsent();
    void assetUriStaysOnTheHelpPathOfTheApi_data();
    void assetUriStaysOnTheHelpPathOfTheApi();
    void assetHeadersAreTheSessionHeaders();
    void ticketListIsLenient();
    void ticketListNeedsAList();
    void ticketNeedsTicketAndMessages();
    void conversationIsRead();
    void replySendsTheTrimmedText();
    void replyRefusesEmptyOrLongTextUnsent_data();
    void replyRefusesEmptyOrLongTextUnsent();
    void attachmentBytes();
    void guidesReadChapterOffsets();
    void guidesFailOnATextOffset();
    void articlesAreRead();
};

// Each row breaks one rule and keeps the other inputs valid, so a refusal can have only that one
// cause. Keep it so when adding a row.
void TestSupportService::createTicketRefusesBadInputUnsent_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QList<SupportScreenshot>>("screenshots");

    // Row values must match the column type exactly, so the empty list needs a typed name; a bare
    // {} cannot stand after the stream operator.
    const QList<SupportScreenshot> none;
    // Differs from the accepted "account" only in its first letter, so matching categories without
    // regard to case would fail here.
    QTest::newRow("capitalised category") << u"Account"_s << u"s"_s << u"d"_s << none;
    QTest::newRow("unknown category") << u"sales"_s << u"s"_s << u"d"_s << none;
    // One over the limit; createTicketSendsTheForm gets a subject of 160 through.
    QTest::newRow("subject of 161") << u"other"_s << QString(161, u'x') << u"d"_s << none;
    // 81 emoji: 81 characters to the eye, 162 UTF-16 units to the service.
    QString emoji;
    // Each emoji is a surrogate pair, so 80 of them would make exactly 160 units and 81 is the
    // smallest count that goes over.
    for (int i = 0; i < 81; ++i)
        emoji += u"\U0001F600"_s;
    QTest::newRow("emoji subject over 160 units") << u"other"_s << emoji << u"d"_s << none;
    // Not empty as given, but nothing is left after trimming, so the check has to look at the
    // trimmed text.
    QTest::newRow("blank subject") << u"other"_s << u"   "_s << u"d"_s << none;
    QTest::newRow("blank description") << u"plans"_s << u"s"_s << u" \n\t "_s << none;
    // One over the 10000 characters that createTicketSendsTheForm sends.
    QTest::newRow("description of 10001") << u"billing"_s << u"s"_s << QString(10001, u'x') << none;
    // Each of the four is a good screenshot on its own; only their number is refused.
    QTest::newRow("four screenshots") << u"account"_s << u"s"_s << u"d"_s
                                      << QList{png(u"1"_s), png(u"2"_s), png(u"3"_s), png(u"4"_s)};
    QTest::newRow("empty screenshot") << u"account"_s << u"s"_s << u"d"_s << QList{png(u"1"_s, 0)};
    // 2097153 bytes, one more than the largest screenshot the form test sends.
    QTest::newRow("screenshot over 2 MiB")
        << u"account"_s << u"s"_s << u"d"_s << QList{png(u"1"_s, 2 * 1024 * 1024 + 1)};
    // Name and content are filled in, which leaves the declared type as the reason; image/png and
    // image/webp are the types that the form test gets through.
    QTest::newRow("gif screenshot")
        << u"account"_s << u"s"_s << u"d"_s
        << QList{SupportScreenshot{u"a"_s, u"image/gif"_s, QByteArray("GIF89a")}};
}

void TestSupportService::createTicketRefusesBadInputUnsent()
{
    QFETCH(QString, category);
    QFETCH(QString, subject);
    QFETCH(QString, description);
    QFETCH(QList<SupportScreenshot>, screenshots);
    SupportServiceFixture f;
    // The route would answer with a good ticket, so if a check were dropped the call would succeed
    // with "t-1" instead of failing for some unrelated reason.
    f.service.route("POST", "/api/support/tickets", FakeResponse::json({{"id", "t-1"}}));

    // All rows expect the same message, so the row name in the test output is what tells which
    // rule stopped working.
    QCOMPARE(f.formatFailureOf(
                 f.support->createTicket(category, subject, description, u"r"_s, screenshots)),
             u"Invalid ticket input"_s);
    QCOMPARE(f.service.requestCount(), 0);
}

// The accepted side of the limits: the longest subject, the longest description and the largest
// screenshot go out together, and the form that arrives is compared part by part.
void TestSupportService::createTicketSendsTheForm()
{
    SupportServiceFixture f;
    f.service.route("POST", "/api/support/tickets", FakeResponse::json({{"id", "t-9"}}));
    const QString subject = QString(160, u's');
    const QString description = QString(10000, u'd');
    const QList<SupportScreenshot> shots{
        png(u"Shot 1.jpg.png"_s, 2 * 1024 * 1024),
        SupportScreenshot{u"b_.webp.png"_s, u"image/webp"_s, QByteArray("RIFFxxxxWEBP")}};

    // The padding makes the subject 163 characters and the description 10003, both over their
    // limits. The call succeeds only if trimming comes before measuring, and the fields below must
    // arrive without the padding.
    const QString id = awaitTask(f.support->createTicket(u"other"_s,
                                                         u"  "_s + subject + u"\n"_s,
                                                         u"\t"_s + description + u"  "_s,
                                                         u"req-1"_s,
                                                         shots));

    QCOMPARE(id, u"t-9"_s);
    QCOMPARE(f.service.requestCount(), 1);
    const RecordedRequest request = f.service.lastRequest();
    // The fake hands the parts back ordered by name; the form itself keeps the order written.
    QList<std::pair<QString, QByteArray>> fields;
    QList<RecordedRequest::FormPart> files;
    // Only file parts carry a file name, which is what separates the screenshots from the plain
    // fields.
    for (const RecordedRequest::FormPart &part : request.formParts) {
        if (part.fileName.isEmpty())
            fields.append({part.name, part.content});
        else
            files.append(part);
    }
    // Listed in alphabetical order to match the order in which the fake returns the parts. A new
    // form field has to be inserted at its sorted place, since the whole list is compared.
    const QList<std::pair<QString, QByteArray>> expected{
        {u"category"_s, "other"},
        {u"clientRequestId"_s, "req-1"},
        {u"description"_s, description.toUtf8()},
        {u"subject"_s, subject.toUtf8()},
    };
    QCOMPARE(fields, expected);
    // QCOMPARE leaves the test when it fails, so the indexing below is reached only with two files
    // present.
    QCOMPARE(files.size(), 2);
    // Both screenshots use the same part name, so it is their order, type and content that tell
    // them apart.
    QCOMPARE(files[0].name, u"screenshots"_s);
    QCOMPARE(files[0].fileName, u"Shot 1.jpg.png"_s);
    QCOMPARE(files[0].contentType, QByteArray("image/png"));
    QCOMPARE(files[0].content.size(), 2 * 1024 * 1024);
    QCOMPARE(files[1].name, u"screenshots"_s);
    QCOMPARE(files[1].contentType, QByteArray("image/webp"));
    QCOMPARE(files[1].content, QByteArray("RIFFxxxxWEBP"));
}

// The answers are written as raw JSON text: an id that is empty, one of the wrong type, and one
// nested a level too deep. None of them may be converted or searched for.
void TestSupportService::createTicketNeedsATextId_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("empty id") << QByteArray(R"({"id":""})");
    QTest::newRow("number id") << QByteArray(R"({"id":12})");
    QTest::newRow("no id") << QByteArray(R"({"ticket":{"id":"t-1"}})");
}

void TestSupportService::createTicketNeedsATextId()
{
    QFETCH(QByteArray, answer);
    SupportServiceFixture f;
    FakeResponse response;
    response.body = answer;
    f.service.route("POST", "/api/support/tickets", response);

    QCOMPARE(f.formatFailureOf(f.support->createTicket(u"account"_s, u"s"_s, u"d"_s, u"r"_s, {})),
             u"Invalid ticket id"_s);
    // The request did go out, so the failure comes from reading the answer and not from the input
    // checks.
    QCOMPARE(f.service.requestCount(), 1);
}

// A ticket must not be created in an organisation other than the one the user was in when sending,
// even if the switch happens between a refused attempt and its repeat.
void TestSupportService::createTicketAfterASwitchSendsNothing()
{
    SupportServiceFixture f;
    // The first attempt is refused; while the sign-in refreshes, the organisation changes,
    // and the repeat is never sent.
    f.service.routeSequence(
        "POST",
        "/api/support/tickets",
        {FakeResponse::json({{"message", "expired"}}, 401), FakeResponse::json({{"id", "t-1"}})});
    // The timer is bound to this object, so leaving the test early cancels it. Being declared
    // after the fixture, it is also destroyed first, and the lambda cannot touch a dead session.
    QObject context;
    // The timer starts before the request, and the refresh only after the 401. The switch at half
    // the refresh delay therefore falls due before the refresh can end, which is when the repeat
    // would be sent.
    QTimer::singleShot(
        f.session.refreshDelay / 2, &context, [&f] { f.session.currentOrg = u"org-other"_s; });

    // This is an API failure and not a format failure, hence the other helper.
    QCOMPARE(
        apiFailureOf(f.support->createTicket(u"account"_s, u"s"_s, u"d"_s, u"r"_s, {})).message(),
        u"request_scope_changed"_s);
    // The one request is the refused attempt; the second answer of the sequence stays unused.
    QCOMPARE(f.service.requests("POST", "/api/support/tickets").size(), 1);
}

// The form has to be built again or kept for the repeat: a body already consumed by the first
// attempt would show up here as missing or empty parts.
void TestSupportService::createTicketRepeatsTheSameFormAfterA401()
{
    SupportServiceFixture f;
    // Shortens the refresh, as nothing has to happen during it in this test.
    f.session.refreshDelay = std::chrono::milliseconds(1);
    f.service.routeSequence(
        "POST",
        "/api/support/tickets",
        {FakeResponse::json({{"message", "expired"}}, 401), FakeResponse::json({{"id", "t-2"}})});

    QCOMPARE(awaitTask(f.support->createTicket(
                 u"billing"_s, u"s"_s, u"d"_s, u"same-id"_s, {png(u"a.png"_s)})),
             u"t-2"_s);
    const QList<RecordedRequest> sent = f.service.requests("POST", "/api/support/tickets");
    QCOMPARE(sent.size(), 2);
    // Compared before the loop, which uses the first form's indexes on the second form as well.
    QCOMPARE(sent[1].formParts.size(), sent[0].formParts.size());
    for (qsizetype i = 0; i < sent[0].formParts.size(); ++i) {
        // The compared parts include clientRequestId, so the repeat carries the same id as the
        // first attempt and not a new one.
        QCOMPARE(sent[1].formParts[i].name, sent[0].formParts[i].name);
        QCOMPARE(sent[1].formParts[i].content, sent[0].formParts[i].content);
    }
    // A fresh session sends "Bearer old", as assetHeadersAreTheSessionHeaders shows, so this
    // proves that the repeat took its headers after the refresh.
    QCOMPARE(sent[1].header("authorization"), QByteArray("Bearer new"));
}

// An id is data and must not change the shape of the URL. A slash would add a segment and a
// question mark would start a query, so both are escaped; é becomes its two UTF-8 bytes, C3 and
// A9. Dots within a longer id have no special meaning and stay as they are.
void TestSupportService::ticketIdStaysOneSegment_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QByteArray>("target");
    QTest::newRow("slash") << u"a/b"_s << QByteArray("/api/support/tickets/a%2Fb");
    QTest::newRow("query and space") << u"a?x y"_s << QByteArray("/api/support/tickets/a%3Fx%20y");
    QTest::newRow("non-ascii") << u"\u00e9"_s << QByteArray("/api/support/tickets/%C3%A9");
    QTest::newRow("dots inside") << u"a..b"_s << QByteArray("/api/support/tickets/a..b");
}

void TestSupportService::ticketIdStaysOneSegment()
{
    QFETCH(QString, id);
    QFETCH(QByteArray, target);
    SupportServiceFixture f;
    // The wildcard lets one route serve all rows. An empty ticket object with an empty message
    // list is the least that loadTicket accepts, as no ticket field is required.
    f.service.route("GET",
                    "/api/support/tickets/*",
                    FakeResponse::json({{"ticket", Json::object()}, {"messages", Json::array()}}));

    awaitTask(f.support->loadTicket(id));
    // The raw target is compared because a decoded path would show a/b for both an escaped and an
    // unescaped slash.
    QCOMPARE(f.service.lastRequest().target, target);
}

// Escaping cannot help with these: a segment of one or two dots is a path step that URL handling
// may remove, so tickets/.. would turn into /api/support, and an empty id leaves no segment at
// all. They are refused instead.
void TestSupportService::dotIdsAreRefusedUnsent_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("dot dot") << u".."_s;
    QTest::newRow("dot") << u"."_s;
    QTest::newRow("empty") << QString();
}

void TestSupportService::dotIdsAreRefusedUnsent()
{
    QFETCH(QString, id);
    SupportServiceFixture f;
    // The other arguments are valid in all three calls, so the id is the only reason to refuse. In
    // the last call the ticket id is good too, which shows that the attachment id gets its own
    // check.
    QCOMPARE(f.formatFailureOf(f.support->loadTicket(id)), u"Invalid support id"_s);
    QCOMPARE(f.formatFailureOf(f.support->reply(id, u"hi"_s)), u"Invalid support id"_s);
    QCOMPARE(f.formatFailureOf(f.support->loadAttachment(u"t"_s, id)), u"Invalid support id"_s);
    QCOMPARE(f.service.requestCount(), 0);
}

// The rows cover the two conditions for an asset: it has the origin of the API, and its path still
// lies under /help/ once dot segments are resolved.
void TestSupportService::assetUriStaysOnTheHelpPathOfTheApi_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("accepted");
    // "{origin}" stands for the fake service's own origin.
    QTest::newRow("help video") << u"/help/videos/a.mp4"_s << true;
    // Has no leading slash, yet must resolve to /help/captions/a.vtt; the path check in the test
    // depends on it.
    QTest::newRow("relative") << u"help/captions/a.vtt"_s << true;
    QTest::newRow("full url on the api") << u"{origin}/help/a.mp4"_s << true;
    // A matching origin is not enough: the path resolves to /api/x.
    QTest::newRow("full url climbing out") << u"{origin}/help/../api/x"_s << false;
    QTest::newRow("api path") << u"/api/x"_s << false;
    // Starts with /help but not with /help/, so a prefix check without the closing slash would let
    // it through.
    QTest::newRow("helpdesk") << u"/helpdesk/a.mp4"_s << false;
    QTest::newRow("climbs out") << u"/help/../api/x"_s << false;
    // %2e is an escaped dot, so this is the row above in another spelling and has to be refused as
    // well.
    QTest::newRow("climbs out encoded") << u"/help/%2e%2e/api/x"_s << false;
    QTest::newRow("other host") << u"https://example.com/help/a.mp4"_s << false;
    QTest::newRow("other port") << u"http://127.0.0.1:1/help/a.mp4"_s << false;
    // The path alone would pass; scheme and host are what differ.
    QTest::newRow("other scheme") << u"file:///help/a.mp4"_s << false;
    QTest::newRow("javascript") << u"javascript:alert(1)"_s << false;
}

void TestSupportService::assetUriStaysOnTheHelpPathOfTheApi()
{
    QFETCH(QString, path);
    QFETCH(bool, accepted);
    SupportServiceFixture f;
    path.replace(u"{origin}"_s, f.service.baseUrl().toString());
    // One body serves both outcomes. A URL returned for a row marked false fails at the first
    // check, and an exception for a row marked true fails in the catch block. assetUri throws
    // directly, with no task to await.
    try {
        const QUrl url = f.support->assetUri(path);
        QVERIFY2(accepted, qPrintable(url.toString()));
        QVERIFY(url.path().startsWith(u"/help/"_s));
        // Full and relative inputs alike must end up on the fake service's port.
        QCOMPARE(url.port(), f.service.baseUrl().port());
    } catch (const FormatException &error) {
        QVERIFY2(!accepted, qPrintable(path));
        QCOMPARE(error.message(), u"Invalid help asset"_s);
    }
}

// Assets are fetched from their URL outside the service's own calls, so the caller needs the same
// sign-in, organisation and client headers. A header that is absent reads as an empty string and
// fails the comparison.
void TestSupportService::assetHeadersAreTheSessionHeaders()
{
    SupportServiceFixture f;
    const HttpHeaders headers = f.support->assetHeaders();
    QCOMPARE(headers.value(u"authorization"_s).value_or(QString()), u"Bearer old"_s);
    QCOMPARE(headers.value(u"x-org-id"_s).value_or(QString()), u"org-current"_s);
    QCOMPARE(headers.value(u"x-vantle-client"_s).value_or(QString()), u"app"_s);
}

// One odd entry must not hide the rest of the list: the number and the text are skipped, while the
// object "b" is kept although it lacks subject, status and category.
void TestSupportService::ticketListIsLenient()
{
    SupportServiceFixture f;
    f.service.route(
        "GET",
        "/api/support/tickets",
        FakeResponse::json({{"tickets",
                             Json::array({1,
                                          "text",
                                          Json{{"id", "a"},
                                               {"subject", "S"},
                                               {"status", "waiting"},
                                               {"category", "plans"},
                                               {"last_reply_at", nullptr},
                                               {"created_at", "2026-01-02T03:04:05Z"}},
                                          Json{{"id", "b"},
                                               {"last_reply_at", "2026-02-02T00:00:00Z"},
                                               {"created_at", "2026-01-01T00:00:00Z"}}})}}));

    const QList<SupportTicket> tickets = awaitTask(f.support->loadTickets(50));
    // The argument is the number of tickets to skip and travels as the offset in the query.
    QCOMPARE(f.service.lastRequest().target, QByteArray("/api/support/tickets?offset=50"));
    QCOMPARE(tickets.size(), 2);
    QCOMPARE(tickets[0].id, u"a"_s);
    QCOMPARE(tickets[0].status, u"waiting"_s);
    // The last reply is null here, so the creation time takes its place; for "b" the reply time is
    // present and wins over the earlier creation time.
    QCOMPARE(tickets[0].lastActivityAt, u"2026-01-02T03:04:05Z"_s);
    QCOMPARE(tickets[1].lastActivityAt, u"2026-02-02T00:00:00Z"_s);
}

// Leniency ends at the list itself: without "tickets" the answer fails and is not read as an empty
// list, which would look like a user with no tickets.
void TestSupportService::ticketListNeedsAList()
{
    SupportServiceFixture f;
    f.service.route("GET", "/api/support/tickets", FakeResponse::json({{"items", Json::array()}}));
    QCOMPARE(f.formatFailureOf(f.support->loadTickets(0)), u"Invalid tickets"_s);
}

// The ticket is there but the messages are not, and that is enough to fail the whole load.
void TestSupportService::ticketNeedsTicketAndMessages()
{
    SupportServiceFixture f;
    f.service.route(
        "GET", "/api/support/tickets/t", FakeResponse::json({{"ticket", {{"id", "t"}}}}));
    QCOMPARE(f.formatFailureOf(f.support->loadTicket(u"t"_s)), u"Invalid ticket"_s);
}

// Unlike the messages, the attachments may be malformed: the text "none" in their place gives an
// empty list and the conversation still loads.
void TestSupportService::conversationIsRead()
{
    SupportServiceFixture f;
    f.service.route(
        "GET",
        "/api/support/tickets/t",
        FakeResponse::json(
            {{"ticket", {{"id", "t"}, {"subject", "Help"}}},
             {"messages",
              Json::array({Json{{"author_kind", "operator"}, {"body", "Hi"}, {"created_at", "x"}},
                           Json{{"author_kind", "Operator"}, {"body", "Me"}}})},
             {"attachments", "none"}}));

    const SupportConversation conversation = awaitTask(f.support->loadTicket(u"t"_s));
    QCOMPARE(conversation.ticket.subject, u"Help"_s);
    QCOMPARE(conversation.messages.size(), 2);
    QVERIFY(conversation.messages[0].fromOperator);
    // Only the exact word marks the support team.
    QVERIFY(!conversation.messages[1].fromOperator);
    QVERIFY(conversation.attachments.isEmpty());
}

void TestSupportService::replySendsTheTrimmedText()
{
    SupportServiceFixture f;
    // The path is routed both escaped and plain, so the reply gets its answer in either spelling;
    // the check of the target below decides which one must go over the wire.
    f.service.route("PATCH", "/api/support/tickets/t%201", FakeResponse::json(Json::object()));
    f.service.route("PATCH", "/api/support/tickets/t 1", FakeResponse::json(Json::object()));

    awaitTask(f.support->reply(u"t 1"_s, u"  thanks \n"_s));
    const RecordedRequest request = f.service.lastRequest();
    QCOMPARE(request.method, u"PATCH"_s);
    QCOMPARE(request.target, QByteArray("/api/support/tickets/t%201"));
    // Both sides are compared as JSON values, so spacing does not matter, but an additional member
    // would fail.
    QVERIFY(Json::parse(request.body.toStdString()) == (Json{{"message", "thanks"}}));
}

// The spaces are empty once trimmed, and 10001 characters is one over the limit that ticket
// descriptions have too.
void TestSupportService::replyRefusesEmptyOrLongTextUnsent_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("spaces") << u"   "_s;
    QTest::newRow("10001") << QString(10001, u'r');
}

void TestSupportService::replyRefusesEmptyOrLongTextUnsent()
{
    QFETCH(QString, text);
    SupportServiceFixture f;
    // The ticket id is valid, so the message has to name the reply and not the id.
    QCOMPARE(f.formatFailureOf(f.support->reply(u"t"_s, text)), u"Invalid reply"_s);
    QCOMPARE(f.service.requestCount(), 0);
}

void TestSupportService::attachmentBytes()
{
    SupportServiceFixture f;
    FakeResponse bytes;
    bytes.contentType = "image/png";
    bytes.body = "PNGDATA";
    // Routed with a plain slash, whereas the target checked below has it escaped as a%2Fb.
    f.service.route("GET", "/api/support/tickets/t/attachments/a/b", bytes);
    FakeResponse empty;
    empty.contentType = "image/png";
    // No body is set, and zero bytes count as a failed load, not as an empty attachment.
    f.service.route("GET", "/api/support/tickets/t/attachments/none", empty);

    QCOMPARE(awaitTask(f.support->loadAttachment(u"t"_s, u"a/b"_s)), QByteArray("PNGDATA"));
    QCOMPARE(f.service.lastRequest().target,
             QByteArray("/api/support/tickets/t/attachments/a%2Fb"));
    QCOMPARE(f.formatFailureOf(f.support->loadAttachment(u"t"_s, u"none"_s)),
             u"Invalid attachment"_s);
}

// Offsets arrive in seconds and are kept as whole milliseconds: 1.5 gives 1500 and the integer 2
// gives 2000. A null or absent value means the start, 0, and does not drop the chapter.
void TestSupportService::guidesReadChapterOffsets()
{
    SupportServiceFixture f;
    f.service.route(
        "GET",
        "/api/public/help/guides",
        FakeResponse::json(
            {{"guides",
              Json::array(
                  {Json{{"id", "g"},
                        {"recordings",
                         Json::array({Json{{"id", "personal"},
                                           {"source", "/help/a.mp4"},
                                           {"chapters",
                                            Json::array({Json{{"title", "a"}, {"seconds", 1.5}},
                                                         Json{{"seconds", 0.0005}},
                                                         Json{{"seconds", 2}},
                                                         Json{{"seconds", nullptr}},
                                                         Json{{"title", "none"}}})}}})}}})}}));

    const QList<HelpGuide> guides = awaitTask(f.support->loadGuides(u"zh"_s));
    QCOMPARE(f.service.lastRequest().queryValue(u"locale"), u"zh"_s);
    QCOMPARE(guides.size(), 1);
    // value(0) yields an empty recording if the list is empty, so a lost recording fails the size
    // check below and does not crash the test.
    const QList<HelpChapter> chapters = guides[0].recordings.value(0).chapters;
    QCOMPARE(chapters.size(), 5);
    QCOMPARE(chapters[0].offset.count(), 1500);
    // Half a millisecond rounds away from zero.
    QCOMPARE(chapters[1].offset.count(), 1);
    QCOMPARE(chapters[2].offset.count(), 2000);
    QCOMPARE(chapters[3].offset.count(), 0);
    QCOMPARE(chapters[4].offset.count(), 0);
}

// A missing offset counts as 0, but one of the wrong type does not: the text "5" is neither
// converted nor skipped, and it fails the whole answer, including the good guide "ok" before it.
void TestSupportService::guidesFailOnATextOffset()
{
    SupportServiceFixture f;
    f.service.route(
        "GET",
        "/api/public/help/guides",
        FakeResponse::json(
            {{"guides",
              Json::array({Json{{"id", "ok"}},
                           Json{{"recordings",
                                 Json::array({Json{
                                     {"chapters", Json::array({Json{{"seconds", "5"}}})}}})}}})}}));
    QCOMPARE(f.formatFailureOf(f.support->loadGuides(u"en"_s)), u"Invalid help guides"_s);
}

// Articles forgive bad details: the step that is a number is dropped, and an unreadable date
// leaves updatedAt without a value while the article stays in the list.
void TestSupportService::articlesAreRead()
{
    SupportServiceFixture f;
    f.service.route(
        "GET",
        "/api/public/help/articles",
        FakeResponse::json({{"articles",
                             Json::array({Json{{"slug", "s"},
                                               {"updated_at", "2026-03-01T10:00:00Z"},
                                               {"steps", Json::array({Json{{"text", "one"}}, 7})}},
                                          Json{{"slug", "t"}, {"updated_at", "soon"}}})}}));
    // A number where the list of guides should be, the simplest wrong shape for that answer.
    f.service.route("GET", "/api/public/help/guides", FakeResponse::json({{"guides", 3}}));

    const QList<HelpArticle> articles = awaitTask(f.support->loadArticles(u"en"_s));
    QCOMPARE(articles.size(), 2);
    // Converted to UTC first, so the result does not depend on the time zone of the machine.
    QCOMPARE(articles[0].updatedAt->toUTC(), QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC));
    QCOMPARE(articles[0].steps.size(), 1);
    QVERIFY(!articles[1].updatedAt);
    QCOMPARE(f.formatFailureOf(f.support->loadGuides(u"en"_s)), u"Invalid help guides"_s);
}

// The guiless main provides a core application, whose event loop timers and network replies need,
// without a display. The moc output is included below because the Q_OBJECT class is defined in
// this source file and not in a header.
QTEST_GUILESS_MAIN(TestSupportService)
#include "tst_support_service.moc"
