/*
 * Tests sharing of one artifact at three levels: the state object that loads, creates and revokes
 * shares, the texts of its rows, and the widgets and dialogs on top. A harness sets up a fake
 * service with fixed lists of grants and links, fixes the clock and replaces the prompts with
 * recorded answers. The usual path is to add routes, call the state or drive a button, let the
 * task finish, and then check the requests sent, the clipboard texts and the message. Routes must
 * stand before the call that uses them, and a later route for the same method and path takes over
 * from the harness's own.
 */
#include "storage_service_fixture.h"
#include "storage_sheet_window.h"

#include "features/storage/storage_dialogs.h"
#include "features/storage/storage_expiry_field.h"
#include "features/storage/storage_share_rows.h"
#include "features/storage/storage_sharing_sheet.h"
#include "features/storage/storage_sharing_sheet_state.h"

#include "core/detached_task.h"
#include "core/iso_date_time.h"
#include "platform/desktop/modal_select_field.h"

#include "support/button_drive.h"
#include "support/manual_clock.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

// Lets Json travel through QVariant, which addColumn and QFETCH use for the table cells. It has to
// stand at global scope, ahead of the first table with a Json column.
Q_DECLARE_METATYPE(Json)

namespace {

// The a1 in both paths is the id that artifact() sets. If one changes without the other, the
// requests miss their routes and the counts stay at zero.
const QString kGrants = u"/api/artifacts/a1/grants"_s;
const QString kLinks = u"/api/artifacts/a1/share-links"_s;

// Only the share right varies between tests; the manage right stays on, so a hidden section can be
// put down to the share right or a capability.
StorageArtifact artifact(bool share = true)
{
    StorageArtifact made;
    made.id = u"a1"_s;
    made.title = u"Harbor at dawn"_s;
    made.permissions.share = share;
    made.permissions.manage = true;
    return made;
}

StorageCapabilities capabilities(bool direct = true, bool link = true)
{
    StorageCapabilities made;
    made.directShare = direct;
    made.linkShare = link;
    return made;
}

// Three entries here are live: grants g1 and g3 and invitation i1. The revoked g2 sits between the
// two live grants, so a filter that merely cuts the end of the list would be noticed. Together
// with link l1 they make the four revoke buttons that sections() counts.
Json overviewGrants()
{
    return {
        {"grants",
         {{{"id", "g1"},
           {"scope", "user"},
           {"recipientEmail", "mira@example.com"},
           {"recipientName", "Mira"},
           {"status", "accepted"}},
          {{"id", "g2"},
           {"scope", "user"},
           {"recipientEmail", "x@example.com"},
           {"status", "revoked"}},
          {{"id", "g3"},
           {"scope", "tenant"},
           {"recipientTenantName", "Kestrel"},
           {"status", "accepted"},
           {"expiresAt", "2027-01-31T12:00:00Z"}}}},
        {"invitations",
         {{{"id", "i1"}, {"email", "guest@example.com"}, {"scope", "user"}, {"status", "pending"}},
          {{"id", "i2"}, {"email", "old@example.com"}, {"status", "expired"}}}}};
}

// Only l1 is live. Its counts give the row text "3 / 10 accesses" that sheetView() expects.
Json overviewLinks()
{
    return {{"links",
             {{{"id", "l1"},
               {"status", "active"},
               {"access_count", 3},
               {"max_access_count", 10},
               {"passcodeRequired", true}},
              {{"id", "l2"}, {"status", "revoked"}}}}};
}

// A sharing state on the fake, its prompts answered and recorded by the test.
struct SharingHarness : StorageServiceFixture
{
    // The routes and the wall time come before the state because constructing it already starts
    // the first load. Waiting for that load means each test begins with filled lists and exactly
    // one GET per path on record. With the clock at 27 December 2026, the proposed expiry day a
    // week ahead is 3 January 2027.
    explicit SharingHarness(bool share = true, bool direct = true, bool link = true)
    {
        service.route("GET", kGrants, FakeResponse::json(overviewGrants()));
        service.route("GET", kLinks, FakeResponse::json(overviewLinks()));
        clock.setWallTime(QDateTime(QDate(2026, 12, 27), QTime(15, 30), Qt::LocalTime));
        state = std::make_unique<StorageSharingSheetState>(
            artifact(share), capabilities(direct, link), *storage, clock, prompts(), false);
        QTRY_VERIFY(!state->loading());
    }

    // Builds the answers that stand in for the dialogs and the clipboard. Each body captures only
    // the harness and awaits nothing, so it uses the answer held when the prompt is called. Tests
    // must therefore set the answers before they start the action, and the harness must outlive
    // every task that may still prompt.
    StorageSharingSheetState::Prompts prompts()
    {
        StorageSharingSheetState::Prompts made;
        // The lambdas keep nothing of the sheet: the clipboard outlives it.
        made.copy = [this](QString text) -> QCoro::Task<> {
            copied.append(text);
            co_return;
        };
        made.confirmRevoke = [this]() -> QCoro::Task<bool> {
            const bool answer = confirmAnswer;
            co_return answer;
        };
        // Stores the arguments in the order first, last, initial; expiryPicking() reads them back
        // by index.
        made.pickDate =
            [this](QDate first, QDate last, QDate initial) -> QCoro::Task<std::optional<QDate>> {
            dateAsked = {first, last, initial};
            const std::optional<QDate> answer = dateAnswer;
            co_return answer;
        };
        made.pickTime = [this](QTime initial) -> QCoro::Task<std::optional<QTime>> {
            timeAsked = initial;
            const std::optional<QTime> answer = timeAnswer;
            co_return answer;
        };
        return made;
    }

    // Gives the newest POST body for the path, or a null Json when nothing was posted.
    Json lastBody(const QString &path) const
    {
        const QList<RecordedRequest> sent = service.requests("POST", path);
        return sent.isEmpty() ? Json() : sent.constLast().json();
    }

    // Declared ahead of the state, which is constructed with it, so that it is built first and
    // destroyed last.
    ManualClock clock;
    std::unique_ptr<StorageSharingSheetState> state;
    QStringList copied;
    // Revoking goes through by default; a test sets this to false to play a user who declines.
    bool confirmAnswer = true;
    // Range start, range end and initial day of the latest date prompt; empty until one was shown.
    QList<QDate> dateAsked;
    // No value stands for a cancelled dialog, which is also the default.
    std::optional<QDate> dateAnswer;
    // Stays invalid until a time prompt is shown, so a test can tell that none was.
    QTime timeAsked;
    std::optional<QTime> timeAnswer;
};

} // namespace

// Qt Test runs the private slots and feeds each one from the slot of the same name ending in
// _data, if there is one. The class has no members, so no result passes from one test or row to
// the next.
class TestStorageSharing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sections_data();
    void sections();
    void onlyLiveEntriesShow();
    void rowTexts_data();
    void rowTexts();
    void linkLimit_data();
    void linkLimit();
    void passcodeIsSentWithTheSwitchOff();
    void clipboardText_data();
    void clipboardText();
    void busyUntilTheReloadEnds();
    void invitation_data();
    void invitation();
    void closingDuringAnInvitationStillCopies();
    void closingDuringALinkDoesNotCopy();
    void revoke_data();
    void revoke();
    void failedLoadKeepsTheLists();
    void expiryPicking_data();
    void expiryPicking();
    void expiryField();
    void pickers();
    void sheetView_data();
    void sheetView();
    void screenshots();
};

// The rows follow one rule: the link section needs the share right and the link capability, the
// invite section needs the share right and the direct capability.
void TestStorageSharing::sections_data()
{
    QTest::addColumn<bool>("share");
    QTest::addColumn<bool>("direct");
    QTest::addColumn<bool>("link");
    QTest::addColumn<bool>("linkSection");
    QTest::addColumn<bool>("inviteSection");
    QTest::newRow("everything") << true << true << true << true << true;
    QTest::newRow("links only") << true << false << true << true << false;
    QTest::newRow("invitations only") << true << true << false << false << true;
    QTest::newRow("neither capability") << true << false << false << false << false;
    QTest::newRow("no share right") << false << true << true << false << false;
}

// Checks the rule twice, on the harness's state and on the sheet, which loads with a state of its
// own.
void TestStorageSharing::sections()
{
    QFETCH(bool, share);
    QFETCH(bool, direct);
    QFETCH(bool, link);
    QFETCH(bool, linkSection);
    QFETCH(bool, inviteSection);
    SharingHarness h(share, direct, link);
    QCOMPARE(h.state->showsLinkSection(), linkSection);
    QCOMPARE(h.state->showsInviteSection(), inviteSection);
    SheetWindow w;
    // The sheet lives on the stack and is declared after the window and the harness, so it is gone
    // before either of them. The same order is kept in the other sheet tests.
    StorageSharingSheet sheet(
        artifact(share), capabilities(direct, link), *h.storage, h.clock, h.prompts(), w.home);
    sheet.show();
    QTRY_VERIFY(!sheet.state()->loading());
    QCOMPARE(sheet.linkSection()->isVisibleTo(&sheet), linkSection);
    QCOMPARE(sheet.inviteSection()->isVisibleTo(&sheet), inviteSection);
    // Existing access stays revocable whatever may be created.
    QCOMPARE(sheet.revokeButtons().size(), 4);
    // The first button belongs to g1, as accepted grants come first in the list. The harness
    // confirms by default, so the click leads to a DELETE. No route answers it here; only the
    // request counts.
    QTest::mouseClick(sheet.revokeButtons().constFirst(), Qt::LeftButton);
    QTRY_COMPARE(h.service.requests("DELETE", kGrants + u"/g1"_s).size(), 1);
}

void TestStorageSharing::onlyLiveEntriesShow()
{
    SharingHarness h;
    QCOMPARE(h.state->acceptedGrants().size(), 2);
    // With g2 dropped from the middle, g3 moves up to the end and the service's order is kept.
    QCOMPARE(h.state->acceptedGrants().constLast().id, u"g3"_s);
    QCOMPARE(h.state->pendingInvitations().size(), 1);
    QCOMPARE(h.state->activeLinks().size(), 1);
    QCOMPARE(h.state->activeLinks().constFirst().id, u"l1"_s);
}

// Each row gives the entry as the service sends it and the two texts expected from it. Missing
// fields are the point of several rows: they show which text steps in.
void TestStorageSharing::rowTexts_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Json>("json");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    // Only the day is shown. Noon UTC falls on 31 January in zones from UTC-12 to just short of
    // UTC+12, so there the text does not depend on the machine's time zone.
    const QString expiry = u"Expires at: 2027-01-31"_s;
    QTest::newRow("named user") << u"grant"_s
                                << Json{{"scope", "user"},
                                        {"recipientName", "Mira"},
                                        {"recipientEmail", "m@x.io"}}
                                << u"Mira"_s << u"m@x.io"_s;
    QTest::newRow("user without a name")
        << u"grant"_s << Json{{"scope", "user"}, {"recipientEmail", "m@x.io"}} << u"m@x.io"_s
        << u"m@x.io"_s;
    // With neither name nor address, the scope's own label becomes the title and the subtitle
    // stays empty.
    QTest::newRow("user without anything")
        << u"grant"_s << Json{{"scope", "user"}} << u"User only"_s << QString();
    QTest::newRow("organisation with expiry") << u"grant"_s
                                              << Json{{"scope", "tenant"},
                                                      {"recipientTenantName", "Kestrel"},
                                                      {"expiresAt", "2027-01-31T12:00:00Z"}}
                                              << u"Kestrel"_s << expiry;
    // An organisation's address never becomes its title, unlike a user's: the scope label does,
    // and the address stays in the subtitle.
    QTest::newRow("organisation without name")
        << u"grant"_s << Json{{"scope", "tenant"}, {"recipientEmail", "m@x.io"}}
        << u"Recipient's organization"_s << u"m@x.io"_s;
    // An invitation without a scope counts as one for a user.
    QTest::newRow("user invitation")
        << u"invitation"_s << Json{{"email", "g@x.io"}} << u"g@x.io"_s << u"User only"_s;
    QTest::newRow("organisation invitation")
        << u"invitation"_s << Json{{"email", "g@x.io"}, {"scope", "tenant"}} << u"g@x.io"_s
        << u"Recipient's organization"_s;
    // Parts of the subtitle are joined by a middle dot: 3 of 10 accesses, then the expiry.
    QTest::newRow("limited link with expiry")
        << u"link"_s
        << Json{{"access_count", 3},
                {"max_access_count", 10},
                {"expires_at", "2027-01-31T12:00:00Z"}}
        << u"Existing links"_s << u"3 / 10 accesses · "_s + expiry;
    // Without a maximum only the count is shown, with no slash.
    QTest::newRow("open link") << u"link"_s << Json{{"access_count", 12}} << u"Existing links"_s
                               << u"12 accesses"_s;
}

// Needs no service or window, since the rows are built from the parsed entry and the strings
// alone. Any kind other than grant and invitation is read as a link.
void TestStorageSharing::rowTexts()
{
    QFETCH(QString, kind);
    QFETCH(Json, json);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    const AppStrings &strings = AppStrings::english();
    const StorageShareRow row =
        kind == u"grant" ? StorageShareRow::ofGrant(strings, StorageShareGrant::fromJson(json))
        : kind == u"invitation"
            ? StorageShareRow::ofInvitation(strings, StorageShareInvitation::fromJson(json))
            : StorageShareRow::ofLink(strings, StorageShareLink::fromJson(json));
    QCOMPARE(row.title, title);
    QCOMPARE(row.subtitle, subtitle);
}

// Blank text means no limit and is sent, while zero and unreadable numbers stop the request. In
// the rows that are not sent the limit column is unused.
void TestStorageSharing::linkLimit_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<Json>("limit");
    QTest::newRow("empty: no limit") << QString() << true << Json(nullptr);
    QTest::newRow("blank: no limit") << u"  "_s << true << Json(nullptr);
    QTest::newRow("five") << u" 5 "_s << true << Json(5);
    QTest::newRow("zero") << u"0"_s << false << Json();
    // Twenty digits, about 10 to the 20th, exceed even an unsigned 64-bit number, so the text
    // cannot be converted and must not be cut down to some other limit.
    QTest::newRow("beyond 64 bits") << u"99999999999999999999"_s << false << Json();
    // This is 2 to the 63rd minus 1, the top of the signed 64-bit range, and it must arrive
    // without rounding.
    QTest::newRow("largest") << u"9223372036854775807"_s << true << Json(9223372036854775807LL);
}

void TestStorageSharing::linkLimit()
{
    QFETCH(QString, typed);
    QFETCH(bool, sent);
    QFETCH(Json, limit);
    SharingHarness h;
    // The route exists for the rejected rows too, so a count of zero shows that the state itself
    // stopped the request.
    h.service.route("POST", kLinks, FakeResponse::json({{"link", {{"url", "https://s/1"}}}}, 201));
    h.state->setMaxAccess(typed);
    awaitTask(h.state->createLink());
    QCOMPARE(h.service.requests("POST", kLinks).size(), sent ? 1 : 0);
    if (sent) {
        // The default is a null Json, so the rows without a limit accept an absent key as well as
        // an explicit null.
        QVERIFY(h.lastBody(kLinks).value("maxAccessCount", Json()) == limit);
        QCOMPARE(h.state->message(), StorageSharingSheetState::Message::created);
    } else {
        QCOMPARE(h.state->messageText(), u"The action failed. Please try again."_s);
        QVERIFY(h.copied.isEmpty());
    }
    // The field keeps its text either way.
    QCOMPARE(h.state->maxAccess(), typed);
}

// The switch and the passcode are independent in the request: turning the requirement off does not
// drop what was typed. Spaces around it are trimmed for sending, while the field keeps them.
void TestStorageSharing::passcodeIsSentWithTheSwitchOff()
{
    SharingHarness h;
    h.service.route("POST", kLinks, FakeResponse::json({{"link", {{"url", "https://s/1"}}}}, 201));
    h.state->setPasscode(u" secret "_s);
    h.state->setRequirePasscode(false);
    awaitTask(h.state->createLink());
    const Json body = h.lastBody(kLinks);
    QVERIFY(body.value("passcode", "") == "secret");
    // The default is the opposite of the expected value, so a missing key fails here instead of
    // passing unnoticed.
    QVERIFY(body.value("requirePasscode", true) == false);
    QCOMPARE(h.state->passcode(), u" secret "_s);
}

// The passcode in the clipboard text comes from the service's answer, as the test types none. It
// goes on a second line under the address, and that line disappears when the answer has no
// passcode.
void TestStorageSharing::clipboardText_data()
{
    QTest::addColumn<Json>("link");
    QTest::addColumn<QString>("copied");
    QTest::newRow("with passcode") << Json{{"url", "https://s/1"}, {"passcode", "4711"}}
                                   << u"https://s/1\nPasscode (leave blank to generate): 4711"_s;
    QTest::newRow("without passcode") << Json{{"url", "https://s/1"}} << u"https://s/1"_s;
}

void TestStorageSharing::clipboardText()
{
    QFETCH(Json, link);
    QFETCH(QString, copied);
    SharingHarness h;
    h.service.route("POST", kLinks, FakeResponse::json({{"link", link}}, 201));
    awaitTask(h.state->createLink());
    QCOMPARE(h.copied, QStringList{copied});
    QCOMPARE(h.state->messageText(), u"Share created and copied."_s);
}

// Creating a link has three steps: the POST, the copy, and a reload of the lists. The state must
// stay busy through the last one, and a second create in that time must send nothing.
void TestStorageSharing::busyUntilTheReloadEnds()
{
    SharingHarness h;
    h.service.route("POST", kLinks, FakeResponse::json({{"link", {{"url", "https://s/1"}}}}, 201));
    // Replaces the quick answer from the harness, leaving about 200 ms between the copy and the
    // end of the reload for the checks in between.
    FakeResponse slow = FakeResponse::json(overviewLinks());
    slow.delayMs = 200;
    h.service.route("GET", kLinks, slow);
    bool done = false;
    QCoro::connect(h.state->createLink(), h.state.get(), [&done] { done = true; });
    // The copy marks the point where the POST has been answered but the reload has not.
    QTRY_COMPARE(h.copied.size(), 1);
    QVERIFY(h.state->busy());
    QVERIFY(h.state->loading());
    // A second create waits for nothing: it does not start.
    awaitTask(h.state->createLink());
    QTRY_VERIFY(done);
    QVERIFY(!h.state->busy());
    // One POST from two calls: the second returned without sending.
    QCOMPARE(h.service.requests("POST", kLinks).size(), 1);
}

// The clipboard gets the invitation's address when the answer has one. A direct grant has nothing
// to pass on, so it copies nothing and has its own message.
void TestStorageSharing::invitation_data()
{
    QTest::addColumn<Json>("answer");
    QTest::addColumn<QStringList>("copied");
    QTest::addColumn<QString>("message");
    QTest::newRow("direct") << Json{{"grant", {{"direct", true}}}} << QStringList()
                            << u"Access granted directly."_s;
    QTest::newRow("invitation with address")
        << Json{{"invitation", {{"url", "https://i/1"}}}, {"grant", {{"direct", false}}}}
        << QStringList{u"https://i/1"_s} << u"Share created and copied."_s;
    QTest::newRow("invitation without address")
        << Json{{"invitation", Json::object()}} << QStringList() << u"Share created and copied."_s;
}

void TestStorageSharing::invitation()
{
    QFETCH(Json, answer);
    QFETCH(QStringList, copied);
    QFETCH(QString, message);
    SharingHarness h;
    h.service.route("POST", kGrants, FakeResponse::json(answer, 201));
    // Blank addresses send nothing.
    h.state->setEmail(u"   "_s);
    awaitTask(h.state->invite());
    QVERIFY(h.service.requests("POST", kGrants).isEmpty());
    // Surrounding spaces are trimmed before sending, as the body check below shows.
    h.state->setEmail(u"  guest@example.com "_s);
    h.state->setInviteScope(u"tenant"_s);
    h.state->setInviteCanDownload(false);
    awaitTask(h.state->invite());
    const Json body = h.lastBody(kGrants);
    QVERIFY(body.value("email", "") == "guest@example.com");
    QVERIFY(body.value("scope", "") == "tenant");
    QVERIFY(body.value("canDownload", true) == false);
    QCOMPARE(h.copied, copied);
    QCOMPARE(h.state->messageText(), message);
    // Success clears only the address. Scope and download choice stay, ready for the next guest.
    QVERIFY(h.state->email().isEmpty());
    QCOMPARE(h.state->inviteScope(), u"tenant"_s);
    QVERIFY(!h.state->inviteCanDownload());
}

// An invitation under way outlives its sheet: the state is destroyed while the answer is pending,
// and the address still reaches the clipboard through the prompt, which depends on the harness
// alone.
void TestStorageSharing::closingDuringAnInvitationStillCopies()
{
    SharingHarness h;
    FakeResponse slow = FakeResponse::json({{"invitation", {{"url", "https://i/9"}}}}, 201);
    slow.delayMs = 200;
    h.service.route("POST", kGrants, slow);
    h.state->setEmail(u"guest@example.com"_s);
    bool done = false;
    // The callback needs a context other than the state. Tied to the state it would be dropped by
    // the reset, and done would never become true.
    QObject context;
    QCoro::connect(h.state->invite(), &context, [&done] { done = true; });
    // The request must have reached the service before the reset, so that the closing falls within
    // the 200 ms delay.
    QTRY_COMPARE(h.service.requests("POST", kGrants).size(), 1);
    h.state.reset();
    QTRY_VERIFY(done);
    QCOMPARE(h.copied, QStringList{u"https://i/9"_s});
    // Nothing reloads for a closed sheet.
    QCOMPARE(h.service.requests("GET", kGrants).size(), 1);
}

// The counterpart for links: the same closing at the same point must leave the clipboard alone.
void TestStorageSharing::closingDuringALinkDoesNotCopy()
{
    SharingHarness h;
    FakeResponse slow = FakeResponse::json({{"link", {{"url", "https://s/9"}}}}, 201);
    slow.delayMs = 200;
    h.service.route("POST", kLinks, slow);
    bool done = false;
    QObject context;
    QCoro::connect(h.state->createLink(), &context, [&done] { done = true; });
    QTRY_COMPARE(h.service.requests("POST", kLinks).size(), 1);
    h.state.reset();
    // Waiting for the task to end matters here, because an empty clipboard proves nothing while
    // the answer is still on its way.
    QTRY_VERIFY(done);
    QVERIFY(h.copied.isEmpty());
}

// All rows use the id g1, so the kind alone decides the path. The last row declines the prompt and
// expects no request.
void TestStorageSharing::revoke_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("path");
    QTest::newRow("grant") << true << u"grant"_s << kGrants + u"/g1"_s;
    QTest::newRow("invitation") << true << u"invitation"_s << u"/api/artifacts/a1/invitations/g1"_s;
    QTest::newRow("link") << true << u"link"_s << kLinks + u"/g1"_s;
    QTest::newRow("refused") << false << u"grant"_s << kGrants + u"/g1"_s;
}

void TestStorageSharing::revoke()
{
    QFETCH(bool, confirm);
    QFETCH(QString, kind);
    QFETCH(QString, path);
    SharingHarness h;
    h.service.route("DELETE", path, FakeResponse::json({{"ok", true}}));
    h.confirmAnswer = confirm;
    // The harness's first load is already on record, so the reload is measured as a difference:
    // one more after a confirmed revoke, none after a refusal.
    const qsizetype loads = h.service.requests("GET", kGrants).size();
    awaitTask(h.state->revoke(kind, u"g1"_s));
    QCOMPARE(h.service.requests("DELETE", path).size(), confirm ? 1 : 0);
    QCOMPARE(h.service.requests("GET", kGrants).size() - loads, confirm ? 1 : 0);
    QVERIFY(!h.state->busy());
    // A successful revoke shows no message; the changed list is the only sign.
    QCOMPARE(h.state->message(), StorageSharingSheetState::Message::none);
}

// A failed reload reports the error and leaves the earlier lists in place. The second half covers
// a sheet that has no earlier lists to keep.
void TestStorageSharing::failedLoadKeepsTheLists()
{
    SharingHarness h;
    h.service.route("GET", kGrants, FakeResponse::error(500, u"boom"_s, u"Server says no"_s));
    awaitTask(h.state->refresh());
    QCOMPARE(h.state->messageText(), u"The action failed. Please try again."_s);
    QCOMPARE(h.state->acceptedGrants().size(), 2);

    // A first load that fails leaves both lists empty, with both empty texts under the line.
    SheetWindow w;
    StorageSharingSheet sheet(artifact(), capabilities(), *h.storage, h.clock, h.prompts(), w.home);
    sheet.show();
    QTRY_VERIFY(!sheet.state()->loading());
    QVERIFY(sheet.messageLabel()->isVisibleTo(&sheet));
    QCOMPARE(sheet.messageLabel()->text(), u"The action failed. Please try again."_s);
    QVERIFY(sheet.findChild<QLabel *>(u"storage-share-no-access"_s)->isVisibleTo(&sheet));
    // The links request still answers with the active l1, yet the list is empty: when the grants
    // fail, the links of that load are not shown either.
    QVERIFY(sheet.findChild<QLabel *>(u"storage-share-no-links"_s)->isVisibleTo(&sheet));
    QVERIFY(!sheet.progress()->isVisibleTo(&sheet));
}

// An expiry changes only when both day and time are chosen. The row with the date cancelled has a
// time ready, so it shows that the time prompt is not reached.
void TestStorageSharing::expiryPicking_data()
{
    QTest::addColumn<bool>("withCurrent");
    QTest::addColumn<bool>("dateChosen");
    QTest::addColumn<bool>("timeChosen");
    QTest::newRow("new, both chosen") << false << true << true;
    QTest::newRow("new, date cancelled") << false << false << true;
    QTest::newRow("new, time cancelled") << false << true << false;
    QTest::newRow("current, both chosen") << true << true << true;
    QTest::newRow("current, time cancelled") << true << true << false;
}

// Runs the two prompts with a set expiry and without one, checks what they were offered, and then
// whether the old value was replaced or kept.
void TestStorageSharing::expiryPicking()
{
    QFETCH(bool, withCurrent);
    QFETCH(bool, dateChosen);
    QFETCH(bool, timeChosen);
    SharingHarness h;
    const QDate today(2026, 12, 27);
    std::optional<QDateTime> before;
    // The current expiry is made by an earlier pick, which leaves its answers and recorded
    // arguments in the harness.
    if (withCurrent) {
        h.dateAnswer = QDate(2027, 3, 4);
        h.timeAnswer = QTime(9, 15);
        awaitTask(h.state->pickLinkExpiry());
        before = h.state->linkExpiresAt();
        QVERIFY(before);
    }
    // Today at an hour already gone is taken as chosen.
    h.dateAnswer = dateChosen ? std::optional<QDate>(today) : std::nullopt;
    h.timeAnswer = timeChosen ? std::optional<QTime>(QTime(0, 1)) : std::nullopt;
    // Clears what that first pick recorded; otherwise the check for an unasked time could see an
    // old value.
    h.timeAsked = QTime();
    awaitTask(h.state->pickLinkExpiry());
    QCOMPARE(h.dateAsked.value(0), today);
    // The range ends on the last day of the tenth year ahead: 2026 plus 10, 31 December.
    QCOMPARE(h.dateAsked.value(1), QDate(2036, 12, 31));
    // A set expiry is offered again; a new one starts a week ahead, at 23:59.
    QCOMPARE(h.dateAsked.value(2), withCurrent ? QDate(2027, 3, 4) : today.addDays(7));
    if (dateChosen)
        QCOMPARE(h.timeAsked, withCurrent ? QTime(9, 15) : QTime(23, 59));
    else
        QVERIFY(!h.timeAsked.isValid());
    if (dateChosen && timeChosen) {
        // 00:01 today lies more than fifteen hours before the clock's 15:30 and is still stored
        // unchanged.
        QCOMPARE(h.state->linkExpiresAt(),
                 std::optional<QDateTime>(QDateTime(today, QTime(0, 1), Qt::LocalTime)));
        h.service.route(
            "POST", kLinks, FakeResponse::json({{"link", {{"url", "https://s/1"}}}}, 201));
        awaitTask(h.state->createLink());
        const std::optional<QDateTime> sent =
            readIsoDateTime(QString::fromStdString(h.lastBody(kLinks).value("expiresAt", "")));
        // QDateTime compares points in time, so the body may write the expiry in UTC or with an
        // offset.
        QCOMPARE(sent, std::optional<QDateTime>(QDateTime(today, QTime(0, 1), Qt::LocalTime)));
    } else {
        QCOMPARE(h.state->linkExpiresAt(), before);
    }
    // The two expiries are separate: picking one for links leaves the invitation's unset.
    QVERIFY(!h.state->inviteExpiresAt());
}

// Follows one expiry field through its cycle: unset, picked, cleared. The clear button shows only
// while there is something to clear.
void TestStorageSharing::expiryField()
{
    SharingHarness h;
    SheetWindow w;
    StorageSharingSheet sheet(artifact(), capabilities(), *h.storage, h.clock, h.prompts(), w.home);
    sheet.show();
    QTRY_VERIFY(!sheet.state()->loading());
    auto *field = sheet.findChild<StorageExpiryField *>(u"storage-share-invite-expiry"_s);
    QVERIFY(field);
    QCOMPARE(field->pickButton()->text(), u"No expiry"_s);
    QVERIFY(!field->clearButton()->isVisibleTo(&sheet));
    h.dateAnswer = QDate(2027, 1, 2);
    h.timeAnswer = QTime(8, 5);
    QVERIFY(ButtonDrive::drive(field->pickButton(), u"press action"_s));
    // Picking runs through two asynchronous prompts, so the text is waited for. Clearing takes
    // effect at once and is compared directly below.
    QTRY_COMPARE(field->pickButton()->text(), u"2027-01-02 08:05"_s);
    QVERIFY(field->clearButton()->isVisibleTo(&sheet));
    QVERIFY(ButtonDrive::drive(field->clearButton(), u"click"_s));
    QCOMPARE(field->pickButton()->text(), u"No expiry"_s);
    QVERIFY(!sheet.state()->inviteExpiresAt());
}

// Uses the real dialogs, which the harness's prompts replace elsewhere.
void TestStorageSharing::pickers()
{
    SheetWindow w;
    const QDate first(2026, 12, 27);
    const QDate last(2036, 12, 31);
    // The outer optional tells whether the dialog has ended, the inner one what it returned. With
    // a single optional, a cancelled dialog would look like one still open.
    std::optional<std::optional<QDate>> day;
    // An initial day before the range starts at its first day.
    QCoro::connect(StorageDialogs::pickDate(w.home, first, last, QDate(2020, 1, 1)),
                   w.home,
                   [&day](std::optional<QDate> picked) { day = picked; });
    auto *calendar = w.wait<QCalendarWidget>(u"storage-date-picker-calendar"_s);
    QVERIFY(calendar);
    QCOMPARE(calendar->minimumDate(), first);
    QCOMPARE(calendar->maximumDate(), last);
    // 1 January 2020 was asked for and is raised to the start of the range.
    QCOMPARE(calendar->selectedDate(), first);
    calendar->setSelectedDate(QDate(2027, 2, 3));
    w.shot(&w.window, u"date-picker"_s);
    QVERIFY(ButtonDrive::drive(w.wait<QPushButton>(u"storage-date-picker-confirm"_s),
                               u"press action"_s));
    QTRY_VERIFY(day);
    QCOMPARE(*day, std::optional<QDate>(QDate(2027, 2, 3)));

    std::optional<std::optional<QTime>> time;
    QCoro::connect(StorageDialogs::pickTime(w.home, QTime(23, 59)),
                   w.home,
                   [&time](std::optional<QTime> picked) { time = picked; });
    auto *hour = w.wait<QSpinBox>(u"storage-time-picker-hour"_s);
    QVERIFY(hour);
    QCOMPARE(hour->value(), 23);
    hour->setValue(7);
    w.wait<QSpinBox>(u"storage-time-picker-minute"_s)->setValue(5);
    w.shot(&w.window, u"time-picker"_s);
    QTest::mouseClick(w.wait<QPushButton>(u"storage-time-picker-confirm"_s), Qt::LeftButton);
    QTRY_VERIFY(time);
    QCOMPARE(*time, std::optional<QTime>(QTime(7, 5)));

    // Cancelled: no time.
    time.reset();
    QCoro::connect(StorageDialogs::pickTime(w.home, QTime(10, 0)),
                   w.home,
                   [&time](std::optional<QTime> picked) { time = picked; });
    QTest::mouseClick(w.wait<QPushButton>(u"storage-time-picker-cancel"_s), Qt::LeftButton);
    QTRY_VERIFY(time);
    QVERIFY(!time->has_value());
}

// One row for each way of operating a button, named after it, so a failure tells which way broke.
void TestStorageSharing::sheetView_data()
{
    QTest::addColumn<QString>("way");
    for (const QString &way : ButtonDrive::ways())
        QTest::newRow(qPrintable(way)) << way;
}

// Goes through the sheet as a user would and compares the request with what was entered. Only the
// checkbox is driven in the row's way; the create button is pressed the same way in all rows.
void TestStorageSharing::sheetView()
{
    QFETCH(QString, way);
    SharingHarness h;
    h.service.route("POST", kLinks, FakeResponse::json({{"link", {{"url", "https://s/2"}}}}, 201));
    SheetWindow w;
    StorageSharingSheet sheet(artifact(), capabilities(), *h.storage, h.clock, h.prompts(), w.home);
    sheet.show();
    QTRY_VERIFY(!sheet.state()->loading());
    // Accepted grants come first, then pending invitations, each as title and subtitle.
    QCOMPARE(sheet.accessRowTexts(),
             (QStringList{u"Mira | mira@example.com"_s,
                          u"Kestrel | Expires at: 2027-01-31"_s,
                          u"guest@example.com | User only"_s}));
    QCOMPARE(sheet.linkRowTexts(), QStringList{u"Existing links | 3 / 10 accesses"_s});
    auto *passcode = sheet.findChild<QLineEdit *>(u"storage-share-passcode"_s);
    // Typed before the box is cleared, because clearing it hides the field. The text survives that
    // and is still sent.
    QTest::keyClicks(passcode, u"abc"_s);
    auto *require = sheet.findChild<QCheckBox *>(u"storage-share-require-passcode"_s);
    QVERIFY(ButtonDrive::drive(require, way));
    QVERIFY(!sheet.state()->requirePasscode());
    QVERIFY(!passcode->isVisibleTo(&sheet));
    auto *limit = sheet.findChild<QLineEdit *>(u"storage-share-max-access"_s);
    QTest::keyClicks(limit, u"1x2"_s);
    // The field drops the letter as it is typed, so 1x2 becomes 12.
    QCOMPARE(limit->text(), u"12"_s);
    auto *create = sheet.findChild<QPushButton *>(u"storage-share-create-link"_s);
    QVERIFY(ButtonDrive::drive(create, u"press action"_s));
    QTRY_COMPARE(h.copied, QStringList{u"https://s/2"_s});
    // The copy comes before the reload, so this second wait lets the reload finish as well.
    QTRY_VERIFY(!sheet.state()->busy());
    const Json body = h.lastBody(kLinks);
    QVERIFY(body.value("passcode", "") == "abc");
    QVERIFY(body.value("requirePasscode", true) == false);
    QVERIFY(body.value("maxAccessCount", Json()) == Json(12));
    QCOMPARE(sheet.messageLabel()->text(), u"Share created and copied."_s);
}

// Renders the sheet in both languages and both brightnesses, four pictures in all, each with a new
// harness and window.
void TestStorageSharing::screenshots()
{
    for (const bool chinese : {false, true}) {
        for (const VantleBrightness brightness :
             {VantleBrightness::Light, VantleBrightness::Dark}) {
            SharingHarness h;
            SheetWindow w(chinese ? AppStrings::chinese() : AppStrings::english(), brightness);
            // In its modal, as the window shows it.
            runDetached(
                StorageSharingSheet::open(w.home, artifact(), capabilities(), *h.storage, h.clock),
                u"sharing shot"_s);
            auto *sheet = w.wait<StorageSharingSheet>();
            QVERIFY(sheet);
            QTRY_VERIFY(!sheet->state()->loading());
            // Gives the event loop 50 ms to finish layout and painting before the picture is
            // taken.
            QTest::qWait(50);
            QVERIFY(!w.window.grab().isNull());
            w.shot(&w.window,
                   u"sharing-%1-%2"_s.arg(brightness == VantleBrightness::Dark ? u"dark"_s
                                                                               : u"light"_s,
                                          chinese ? u"zh"_s : u"en"_s));
            w.navigator->pop();
            // The sheet uses the harness's storage and clock, so it must be gone before they are
            // destroyed at the end of the round.
            QTRY_VERIFY(!w.window.findChild<StorageSharingSheet *>());
        }
    }
}

// Supplies main() with an application object for the widgets. The moc include after it is needed
// because the class with Q_OBJECT is defined in a source file.
QTEST_MAIN(TestStorageSharing)
#include "tst_storage_sharing.moc"
