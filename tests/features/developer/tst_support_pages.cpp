/*
 * Opens the support pages in a real navigator window and drives them by their buttons and fields,
 * with scripted replies in place of the server. A test builds its own PagesFixture, routes the
 * replies it needs, opens a page inside a SupportScope and then checks widgets, page state and
 * recorded requests. Replies arrive through the event loop, so results are polled with QTRY macros
 * or awaited, while a check that nothing happens needs a fixed wait first. Widgets are looked up
 * by object name, which ties the tests to the names the pages set.
 */
#include "features/developer/support/new_support_ticket_page.h"
#include "features/developer/support/new_support_ticket_page_state.h"
#include "features/developer/support/support_scope.h"
#include "features/developer/support/support_service.h"
#include "features/developer/support/support_ticket_page.h"
#include "features/developer/support/support_tickets_page.h"
#include "features/developer/support/support_tickets_page_state.h"

#include "core/auth/auth_session_controller.h"
#include "platform/navigation/app_navigator.h"
#include "platform/navigation/app_route.h"

#include "support/await_task.h"
#include "support/button_drive.h"
#include "support/session_fixture.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The ids run on from the offset, so a test can tell which page is on screen by one ticket:
// ticketsFrom(50, 49) gives t50 to t98.
Json ticketsFrom(int first, int count)
{
    // Starts as an array, so that a count of zero still gives a list.
    Json tickets = Json::array();
    for (int i = first; i < first + count; ++i)
        tickets.push_back(Json{{"id", "t" + std::to_string(i)},
                               {"subject", "Question " + std::to_string(i)},
                               {"status", "pending"},
                               {"category", "billing"},
                               {"created_at", "2026-01-02T03:04:05Z"}});
    return tickets;
}

QByteArray pngBytes(int width, int height)
{
    // A QImage made from a size starts with undefined pixels, hence the fill before it is encoded.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

// A signed-in session in organisation "org-a" (member of "org-b" too), the support service over
// it and a navigator to open pages in. The picker answers the queued lists in turn.
struct PagesFixture
{
    // Signs in and waits for the switch to "org-a" before anything else is built, so pages open
    // with a settled workspace. The window must be shown: isVisible() is false for every child of
    // a hidden window, and both find() and shown() depend on it.
    PagesFixture()
    {
        session.setMemberships(
            Json::array({SessionFixture::membership(u"org-a"_s, u"organization"_s),
                         SessionFixture::membership(u"org-b"_s, u"personal"_s)}));
        session.signIn();
        awaitTask(session.controller->switchOrg(u"org-a"_s));
        support = std::make_unique<SupportService>(*session.client, session.config);
        navigator.resize(900, 1400);
        navigator.show();
    }

    // Builds a new context on each call, but with borrowed pointers and a picker that captures the
    // fixture. A context, and a page holding one, must therefore not be used after the fixture is
    // gone.
    SupportContext context()
    {
        SupportContext context;
        context.service = support.get();
        context.session = session.controller.get();
        context.copy = SupportCopy::of(nullptr, u"en"_s);
        context.picker = [this](QWidget *) -> QCoro::Task<QStringList> {
            // Counted even when nothing is queued, so a test can wait for the call itself. An
            // empty queue answers with an empty list, as takeFirst() must not be called on an
            // empty QList.
            ++picks;
            QStringList files = queuedPicks.isEmpty() ? QStringList() : queuedPicks.takeFirst();
            co_return files;
        };
        return context;
    }

    // Returns the page itself, so a test can reach its state while the scope still holds it. The
    // factory can only hand out this one page, so a test that leaves the workspace and comes back
    // needs a factory that builds anew, as in scopeFollowsTheWorkspace().
    template <typename Page> Page *open(Page *page)
    {
        auto *scope =
            new SupportScope(*session.controller, context().copy, [page] { return page; });
        navigator.push(AppRoute::page(scope));
        return page;
    }

    // Gives back the full path inside the temporary directory. The file is closed as the function
    // returns, so its bytes are on disk before a picker hands the path out.
    QString file(const QString &name, const QByteArray &bytes)
    {
        QFile out(dir.filePath(name));
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        return out.fileName();
    }

    // The one on screen: a page rebuilt a moment ago may still hold the old one, hidden.
    template <typename T> T *find(const QString &name) const
    {
        const QList<T *> found = navigator.findChildren<T *>(name);
        for (T *widget : found) {
            if (widget->isVisible())
                return widget;
        }
        // Falls back to a hidden match, or null when there is none. A non-null result thus proves
        // only that the widget exists, so visibility is checked with shown(), while waiting for
        // !find() waits until the old widget is really destroyed.
        return found.value(0);
    }

    // The order of these members matters, as they are destroyed from last to first: the navigator
    // goes with its pages before the service and the session those pages point to.
    SessionFixture session;
    std::unique_ptr<SupportService> support;
    AppNavigator navigator;
    QTemporaryDir dir;
    // One entry per press of the add button, taken from the front.
    QList<QStringList> queuedPicks;
    int picks = 0;
};

// Takes null, so a missing widget and a hidden one both count as not shown. A negated check
// therefore passes in either case.
bool shown(const QWidget *widget)
{
    return widget && widget->isVisible();
}

} // namespace

// Qt Test runs these slots in the order they are declared. They share no state, since each makes
// its own fixture, so one can be run alone or moved.
class TestSupportPages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scopeFollowsTheWorkspace();
    void ticketListPages();
    void ticketListReturns();
    void replyKeepsItsTextOnFailure();
    void formValidatesOnSubmitOnly();
    void picksFailWhole();
    void retriedSubmitsCarryOneRequestId();
    void emojiSubjectReachesTheServiceCheck();
    void submitOpensTheTicketInTheFormsPlace();
    void switchDuringSubmitOpensNothing();
};

// Uses a factory that makes a new label on each call and counts the calls, which shows when the
// scope builds a page and when it only drops one.
void TestSupportPages::scopeFollowsTheWorkspace()
{
    PagesFixture f;
    int builds = 0;
    auto *scope = new SupportScope(*f.session.controller, f.context().copy, [&builds] {
        ++builds;
        auto *page = new QLabel(u"page"_s);
        page->setObjectName(u"scoped-page"_s);
        return page;
    });
    f.navigator.push(AppRoute::page(scope));
    QCOMPARE(builds, 1);
    // The identity joins user and organisation with a colon, so a change of either one makes it
    // differ.
    QCOMPARE(scope->identity(), f.session.controller->userId() + u":org-a"_s);
    QVERIFY(scope->page());

    awaitTask(f.session.controller->switchOrg(u"org-b"_s));
    // The scope lets go of its page by the time the switch is done, but the old label may be
    // deleted a little later, so its absence is polled for below.
    QVERIFY(!scope->page());
    QVERIFY(f.find<QLabel>(u"support-scope-changed"_s));
    QTRY_VERIFY(!f.find<QLabel>(u"scoped-page"_s));

    // Back in the recorded workspace: the page comes back, built anew.
    awaitTask(f.session.controller->switchOrg(u"org-a"_s));
    QVERIFY(scope->page());
    // One build on opening and one on the return: showing the notice for "org-b" built nothing.
    QCOMPARE(builds, 2);

    // Signing out ends in the same notice as a switch to another workspace.
    awaitTask(f.session.controller->signOut());
    QVERIFY(!scope->page());
    QTRY_VERIFY(shown(f.find<QLabel>(u"support-scope-changed"_s)));
}

// The first page is full with t0 to t49 and the second has t50 to t98, one ticket short. A full
// page of 50 is what allows a step forward, so the second page must be the last.
void TestSupportPages::ticketListPages()
{
    PagesFixture f;
    f.session.service.route("GET", "/api/support/tickets", [](const RecordedRequest &request) {
        const int offset = request.queryValue(u"offset").toInt();
        return FakeResponse::json({{"tickets", ticketsFrom(offset, offset == 0 ? 50 : 49)}});
    });
    f.open(new SupportTicketsPage(f.context()));
    QTRY_VERIFY(f.find<QAbstractButton>(u"support-ticket-t49"_s));
    // Looked up again on each use, because a reload may replace the buttons and leave a stored
    // pointer dangling.
    auto next = [&f] {
        return f.find<QPushButton>(u"support-tickets-next"_s);
    };
    auto previous = [&f] {
        return f.find<QPushButton>(u"support-tickets-previous"_s);
    };
    QVERIFY(next()->isEnabled());
    QVERIFY(!previous()->isEnabled());

    QVERIFY(ButtonDrive::drive(next(), u"press action"_s));
    QTRY_VERIFY(f.find<QAbstractButton>(u"support-ticket-t98"_s));
    QCOMPARE(f.session.service.lastRequest().queryValue(u"offset"), u"50"_s);
    // 49 tickets are not a full page.
    QVERIFY(!next()->isEnabled());
    QVERIFY(previous()->isEnabled());

    // Refresh reloads the same page.
    QTest::mouseClick(f.find<QPushButton>(u"support-tickets-refresh"_s), Qt::LeftButton);
    // The first load, the next page and this refresh make three requests.
    QTRY_COMPARE(f.session.service.requests("GET", "/api/support/tickets").size(), 3);
    QCOMPARE(f.session.service.lastRequest().queryValue(u"offset"), u"50"_s);

    // The request is counted before its reply has been handled, so this waits for a button that is
    // both present and enabled before pressing it.
    QTRY_VERIFY(previous() && previous()->isEnabled());
    QTest::mouseClick(previous(), Qt::LeftButton);
    QTRY_VERIFY(f.find<QAbstractButton>(u"support-ticket-t0"_s));
    QCOMPARE(f.session.service.lastRequest().queryValue(u"offset"), u"0"_s);

    // From here the state is tested without a page. At the highest offset even a full page of 50
    // must not lead further, and an empty first page leads nowhere in either direction.
    SupportTicketsPageState state(*f.support);
    f.session.service.route(
        "GET", "/api/support/tickets", FakeResponse::json({{"tickets", ticketsFrom(0, 50)}}));
    awaitTask(state.reload(SupportTicketsPageState::kMaxOffset));
    QVERIFY(!state.canGoForward());
    // Routing the same method and path again replaces the earlier reply.
    f.session.service.route(
        "GET", "/api/support/tickets", FakeResponse::json({{"tickets", Json::array()}}));
    awaitTask(state.reload(0));
    QVERIFY(!state.canGoForward());
    QVERIFY(!state.canGoBack());
}

// Every page is full here, so any offset can be loaded: offset 100 gives t100 to t149. The test
// tells two ways back apart: closing a ticket keeps the offset, closing the form resets it.
void TestSupportPages::ticketListReturns()
{
    PagesFixture f;
    f.session.service.route("GET", "/api/support/tickets", [](const RecordedRequest &request) {
        const int offset = request.queryValue(u"offset").toInt();
        return FakeResponse::json({{"tickets", ticketsFrom(offset, 50)}});
    });
    f.session.service.route(
        "GET",
        "/api/support/tickets/t100",
        FakeResponse::json({{"ticket", {{"id", "t100"}}}, {"messages", Json::array()}}));
    auto *page = f.open(new SupportTicketsPage(f.context()));
    // Lets the first load finish, so that its reply cannot mix with the reload at offset 100.
    QTRY_VERIFY(page->state().hasResult());
    awaitTask(page->state().reload(100));
    QVERIFY(!page->state().isLoading());
    QTRY_VERIFY(shown(f.find<QAbstractButton>(u"support-ticket-t100"_s)));

    // Back from a ticket: the same page again.
    QVERIFY(
        ButtonDrive::drive(f.find<QAbstractButton>(u"support-ticket-t100"_s), u"press action"_s));
    QTRY_COMPARE(f.navigator.depth(), 2);
    // Taken while the ticket is open, so exactly one further list request must come from going
    // back.
    const qsizetype before = f.session.service.requests("GET", "/api/support/tickets").size();
    f.navigator.pop();
    QTRY_COMPARE(f.session.service.requests("GET", "/api/support/tickets").size(), before + 1);
    QCOMPARE(f.session.service.lastRequest().queryValue(u"offset"), u"100"_s);
    // Going back started a reload, which has to end before the next button is pressed.
    QTRY_VERIFY(!page->state().isLoading());

    // Back from the new-ticket form: the first page.
    QTRY_VERIFY(shown(f.find<QPushButton>(u"support-create"_s)));
    QVERIFY(ButtonDrive::drive(f.find<QPushButton>(u"support-create"_s), u"press action"_s));
    QTRY_COMPARE(f.navigator.depth(), 2);
    f.navigator.pop();
    // The offset falls from 100 to 0, and the request that follows must carry it too.
    QTRY_COMPARE(page->state().offset(), 0);
    QTRY_COMPARE(f.session.service.lastRequest().queryValue(u"offset"), u"0"_s);
}

// Sends three replies through the same field and button: a blank one that must not leave the page,
// one the server refuses and the same text again once the server accepts it.
void TestSupportPages::replyKeepsItsTextOnFailure()
{
    PagesFixture f;
    f.session.service.route(
        "GET",
        "/api/support/tickets/t1",
        FakeResponse::json(
            {{"ticket", {{"id", "t1"}, {"subject", "Login"}, {"status", "resolved"}}},
             {"messages", Json::array({Json{{"author_kind", "operator"}, {"body", "Hello"}}})},
             {"attachments", Json::array({Json{{"id", "a1"}, {"name", "s.png"}}})}}));
    f.session.service.route("GET",
                            "/api/support/tickets/t1/attachments/a1",
                            FakeResponse::bytes(pngBytes(40, 30), "image/png"));
    f.session.service.route(
        "PATCH", "/api/support/tickets/t1", FakeResponse::error(500, u"down"_s, u"Down"_s));
    f.open(new SupportTicketPage(f.context(), u"t1"_s));
    QTRY_VERIFY(shown(f.find<QLabel>(u"support-ticket-subject"_s)));
    // The image label appears only once its bytes arrive.
    const auto attachmentShown = [&] {
        // A label without a picture has a null pixmap, so finding the label alone would not prove
        // that the image was decoded.
        const auto *image = f.find<QLabel>(u"support-attachment-a1-image"_s);
        return image && !image->pixmap().isNull();
    };
    QTRY_VERIFY(attachmentShown());

    auto *reply = f.find<QPlainTextEdit>(u"support-reply"_s);
    auto *send = f.find<QPushButton>(u"support-send"_s);
    reply->setPlainText(u"   "_s);
    QVERIFY(ButtonDrive::drive(send, u"press action"_s));
    // The count is zero from the start, so polling would pass at once. The wait gives a wrongly
    // sent request time to turn up.
    QTest::qWait(50);
    QCOMPARE(f.session.service.requests("PATCH", "/api/support/tickets/t1").size(), 0);

    reply->setPlainText(u"It still fails"_s);
    QVERIFY(ButtonDrive::drive(send, u"press action"_s));
    QTRY_VERIFY(shown(f.find<QLabel>(u"support-reply-failed"_s)));
    QCOMPARE(reply->toPlainText(), u"It still fails"_s);
    // The button has to be usable again, as the retry below presses it without touching the text.
    QVERIFY(send->isEnabled());

    f.session.service.route("PATCH", "/api/support/tickets/t1", FakeResponse::json(Json::object()));
    // Read before the press: a reply that succeeds empties the field and loads the ticket once
    // more.
    const qsizetype loads = f.session.service.requests("GET", "/api/support/tickets/t1").size();
    QVERIFY(ButtonDrive::drive(send, u"press action"_s));
    QTRY_COMPARE(reply->toPlainText(), QString());
    QTRY_COMPARE(f.session.service.requests("GET", "/api/support/tickets/t1").size(), loads + 1);
    QVERIFY(!shown(f.find<QLabel>(u"support-reply-failed"_s)));
}

// Leaves all three inputs unusable: no category, a subject of spaces only and an empty
// description. Messages may appear only after the press, and no request may be sent.
void TestSupportPages::formValidatesOnSubmitOnly()
{
    PagesFixture f;
    f.open(new NewSupportTicketPage(f.context()));
    // The label exists from the start and is merely hidden, so the pointer taken here is the one
    // that shows up later.
    auto *categoryError = f.find<QLabel>(u"support-category-error"_s);
    QVERIFY(!shown(categoryError));
    f.find<QLineEdit>(u"support-subject"_s)->setText(u"   "_s);

    QVERIFY(ButtonDrive::drive(f.find<QPushButton>(u"support-submit"_s), u"press action"_s));
    // A screen reader's press clicks a moment later.
    QTRY_VERIFY(shown(categoryError));
    QCOMPARE(categoryError->text(), u"Select a category"_s);
    // Subject and description use the same object name for their messages, and find() would return
    // just one of them.
    const QList<QLabel *> errors =
        f.navigator.findChildren<QLabel *>(u"counted-text-field-error"_s);
    QCOMPARE(errors.size(), 2);
    for (QLabel *error : errors) {
        QVERIFY(shown(error));
        QCOMPARE(error->text(), u"Required"_s);
    }
    QTest::qWait(50);
    QCOMPARE(f.session.service.requests("POST", "/api/support/tickets").size(), 0);
}

// A pick is added as a whole or not at all. The number of screenshots goes 1, 1, 1, 1, 3 over the
// five picks, with one bad file or one file too many enough to refuse the good ones beside it.
void TestSupportPages::picksFailWhole()
{
    PagesFixture f;
    auto *page = f.open(new NewSupportTicketPage(f.context()));
    const QString a = f.file(u"a.png"_s, pngBytes(20, 20));
    const QString b = f.file(u"b.png"_s, pngBytes(30, 20));
    // PNG bytes under a .jpg name, which are accepted all the same.
    const QString c = f.file(u"c.jpg"_s, pngBytes(10, 40));
    const QString gif =
        f.file(u"g.png"_s,
               QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7"));
    // At 11 MiB this is over the 10 MiB a screenshot may have. Resizing sets the length without
    // writing the data.
    QFile big(f.dir.filePath(u"big.png"_s));
    QVERIFY(big.open(QIODevice::WriteOnly));
    QVERIFY(big.resize(11 * 1024 * 1024));
    big.close();
    auto *add = f.find<QPushButton>(u"support-add-screenshots"_s);
    QCOMPARE(add->text(), u"+  Add screenshots (0/3)"_s);

    // The list is queued before the press, since the picker takes it as soon as it is called. It
    // then waits for the call and for the files to be processed. A failed check in here leaves
    // only the lambda, and the test itself goes on.
    const auto pick = [&](const QStringList &files) {
        f.queuedPicks.append(files);
        const int before = f.picks;
        QVERIFY(ButtonDrive::drive(add, u"press action"_s));
        QTRY_COMPARE(f.picks, before + 1);
        QTRY_VERIFY(!page->state().isPicking());
    };
    pick({a});
    QCOMPARE(page->state().screenshots().size(), 1);
    QCOMPARE(page->state().screenshots()[0].name, u"a.png.png"_s);
    // One over the count: nothing of it is added.
    pick({a, b, c});
    QCOMPARE(page->state().screenshots().size(), 1);
    QVERIFY(shown(f.find<QLabel>(u"support-pick-failed"_s)));
    // The first file is fine by itself but is dropped along with the oversized one.
    pick({b, QFileInfo(big).filePath()});
    QCOMPARE(page->state().screenshots().size(), 1);
    pick({gif});
    QCOMPARE(page->state().screenshots().size(), 1);
    // Fills the form exactly, 1 + 2 = 3, and a pick that succeeds also takes the earlier failure
    // message away.
    pick({b, c});
    QCOMPARE(page->state().screenshots().size(), 3);
    QVERIFY(!shown(f.find<QLabel>(u"support-pick-failed"_s)));
    QTRY_VERIFY(f.find<QPushButton>(u"support-remove-screenshot-2"_s));
    QVERIFY(!add->isEnabled());
    QCOMPARE(add->text(), u"+  Add screenshots (3/3)"_s);

    // Buttons are numbered by position from 0. Removing one makes room, so adding is allowed
    // again.
    QVERIFY(ButtonDrive::drive(f.find<QPushButton>(u"support-remove-screenshot-0"_s),
                               u"press action"_s));
    QTRY_COMPARE(page->state().screenshots().size(), 2);
    QVERIFY(add->isEnabled());
    // Five calls for five picks: a press opens the picker once.
    QCOMPARE(f.picks, 5);
}

// A retry must carry the id of the first try, by which both requests can be recognised as one
// ticket.
void TestSupportPages::retriedSubmitsCarryOneRequestId()
{
    PagesFixture f;
    f.session.service.route(
        "POST", "/api/support/tickets", FakeResponse::error(500, u"down"_s, u"Down"_s));
    auto *page = f.open(new NewSupportTicketPage(f.context()));
    page->state().setCategory(u"plans"_s);
    f.find<QLineEdit>(u"support-subject"_s)->setText(u"  Plan  "_s);
    f.find<QPlainTextEdit>(u"support-description"_s)->setPlainText(u"It broke."_s);
    auto *submit = f.find<QPushButton>(u"support-submit"_s);

    for (int attempt = 1; attempt <= 2; ++attempt) {
        QVERIFY(ButtonDrive::drive(submit, u"press action"_s));
        // The request count is checked first, as on the second round the message from the first
        // could still be on screen.
        QTRY_COMPARE(f.session.service.requests("POST", "/api/support/tickets").size(), attempt);
        QTRY_VERIFY(shown(f.find<QLabel>(u"support-submit-failed"_s)));
        QTRY_VERIFY(submit->isEnabled());
    }
    const QList<RecordedRequest> posts = f.session.service.requests("POST", "/api/support/tickets");
    // Gives an empty array when the part is missing.
    const auto requestId = [](const RecordedRequest &request) {
        for (const RecordedRequest::FormPart &part : request.formParts) {
            if (part.name == u"clientRequestId"_s)
                return part.content;
        }
        return QByteArray();
    };
    // Compared with the form's own id first: two requests that both lacked the part would
    // otherwise match each other as empty arrays.
    QCOMPARE(requestId(posts[0]), page->state().clientRequestId().toUtf8());
    QCOMPARE(requestId(posts[1]), requestId(posts[0]));
    // The form keeps what was entered.
    QCOMPARE(f.find<QLineEdit>(u"support-subject"_s)->text(), u"  Plan  "_s);
}

// The route would accept the ticket, so the failure shown cannot come from the server. With no
// request recorded, the submit must have been stopped before sending.
void TestSupportPages::emojiSubjectReachesTheServiceCheck()
{
    PagesFixture f;
    f.session.service.route("POST", "/api/support/tickets", FakeResponse::json({{"id", "x"}}));
    auto *page = f.open(new NewSupportTicketPage(f.context()));
    page->state().setCategory(u"other"_s);
    QString emoji;
    for (int i = 0; i < 100; ++i)
        emoji += u"\U0001F600"_s;
    auto *subject = f.find<QLineEdit>(u"support-subject"_s);
    subject->setText(emoji);
    // 100 characters to the eye fit the counter's 160, though they are 200 UTF-16 units.
    QCOMPARE(subject->text(), emoji);
    f.find<QPlainTextEdit>(u"support-description"_s)->setPlainText(u"d"_s);

    QVERIFY(ButtonDrive::drive(f.find<QPushButton>(u"support-submit"_s), u"press action"_s));
    QTRY_VERIFY(shown(f.find<QLabel>(u"support-submit-failed"_s)));
    QCOMPARE(f.session.service.requests("POST", "/api/support/tickets").size(), 0);

    // Past the counter's limit the field keeps the first 160 characters.
    subject->setText(emoji + emoji);
    // An emoji here takes two UTF-16 units, so 160 of them are 320 units of the 400 that were set.
    QCOMPARE(subject->text(), (emoji + emoji).left(320));
}

// After submitting, the new ticket replaces the form instead of being stacked on it.
void TestSupportPages::submitOpensTheTicketInTheFormsPlace()
{
    PagesFixture f;
    f.session.service.route("POST", "/api/support/tickets", FakeResponse::json({{"id", "t-new"}}));
    f.session.service.route(
        "GET",
        "/api/support/tickets/t-new",
        FakeResponse::json(
            {{"ticket", {{"id", "t-new"}, {"subject", "Created"}}}, {"messages", Json::array()}}));
    // Something below the form makes the depth telling: replacing keeps it at 2, while a plain
    // push would give 3.
    f.navigator.push(AppRoute::page(new QLabel(u"home"_s)));
    auto *page = f.open(new NewSupportTicketPage(f.context()));
    page->state().setCategory(u"account"_s);
    f.find<QLineEdit>(u"support-subject"_s)->setText(u"Created"_s);
    f.find<QPlainTextEdit>(u"support-description"_s)->setPlainText(u"d"_s);

    QVERIFY(ButtonDrive::drive(f.find<QPushButton>(u"support-submit"_s), u"press action"_s));
    QTRY_VERIFY(f.find<SupportTicketPage>(u"support-ticket-page"_s));
    QTRY_VERIFY(!f.find<NewSupportTicketPage>(u"support-new-ticket-page"_s));
    QCOMPARE(f.navigator.depth(), 2);
    // Returns an empty string until the ticket page has its label, so it can be polled.
    const auto subject = [&f] {
        const QLabel *label = f.find<QLabel>(u"support-ticket-subject"_s);
        return label ? label->text() : QString();
    };
    QTRY_COMPARE(subject(), u"Created"_s);
}

// The reply is held back for 300 ms, and the workspace changes in between. A ticket created for
// "org-a" must not open once "org-b" is current.
void TestSupportPages::switchDuringSubmitOpensNothing()
{
    PagesFixture f;
    f.session.service.route(
        "POST", "/api/support/tickets", FakeResponse::json({{"id", "t-late"}}).withDelay(300));
    auto *page = f.open(new NewSupportTicketPage(f.context()));
    page->state().setCategory(u"billing"_s);
    f.find<QLineEdit>(u"support-subject"_s)->setText(u"s"_s);
    f.find<QPlainTextEdit>(u"support-description"_s)->setPlainText(u"d"_s);

    QVERIFY(ButtonDrive::drive(f.find<QPushButton>(u"support-submit"_s), u"press action"_s));
    // The switch has to wait until the request is out, otherwise there would be no submit to
    // interrupt.
    QTRY_COMPARE(f.session.service.requests("POST", "/api/support/tickets").size(), 1);
    awaitTask(f.session.controller->switchOrg(u"org-b"_s));
    QTRY_VERIFY(shown(f.find<QLabel>(u"support-scope-changed"_s)));
    QTRY_VERIFY(!f.find<NewSupportTicketPage>(u"support-new-ticket-page"_s));
    // Longer than the 300 ms delay, so the late reply has had its chance to open a page. Depth 1
    // is the scope alone, now showing its notice.
    QTest::qWait(500);
    QVERIFY(!f.find<SupportTicketPage>(u"support-ticket-page"_s));
    QCOMPARE(f.navigator.depth(), 1);
}

// Widgets need the full application object that this macro creates. The moc file is included below
// because the test class is declared in this source file.
QTEST_MAIN(TestSupportPages)
#include "tst_support_pages.moc"
