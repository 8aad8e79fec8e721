/*
 * Drives the Tavvi projects list and its creation page through real widgets and compares what they
 * show with the requests a fake HTTP service recorded. Canned answers are held per organisation
 * and looked up by the request's organisation header, so the same client gets different results
 * after a switch. A test normally prepares its answers, opens the window, waits for the first load
 * to settle and then clicks or types. Answers arrive asynchronously, so results are polled with
 * the QTRY macros, while a plain check right after an action asserts that the change was
 * immediate. The last test leaves the canned answers aside and walks the same pages over the
 * development service's fixtures.
 */
#include "features/studio/shared/studio_service.h"
#include "features/studio/shared/tavvi/tavvi_service.h"
#include "features/studio/studio_page.h"
#include "features/studio/tavvi/create_tavvi_project_page_state.h"
#include "features/studio/tavvi/tavvi_project_card_model.h"
#include "features/studio/tavvi/tavvi_project_card_view.h"
#include "features/studio/tavvi/tavvi_projects_page.h"
#include "features/studio/tavvi/tavvi_projects_page_state.h"
#include "features/studio/tavvi/tavvi_script_import.h"

#include "core/auth/auth_session_controller.h"
#include "core/detached_task.h"
#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "platform/controls/painted_list_accessible.h"
#include "platform/navigation/app_navigator.h"

#include "support/await_task.h"
#include "support/dev_service/studio.h"
#include "support/dev_service/tavvi.h"
#include "support/dev_service_fixtures.h"
#include "support/session_fixture.h"
#include "support/test_paths.h"

#include <QAccessible>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QMutexLocker>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Absolute directory for the screenshots, created on demand by shoot(). Files from an earlier run
// are overwritten when the names match.
const QString kShots = u"/tmp/shots/tavvi"_s;

// Builds one project as the service would send it. Leaving out the stage argument sends stage 0,
// while passing std::nullopt leaves the key out altogether, which is the case behind the "missing"
// row of the stage labels.
Json project(const QString &id, const QString &title, std::optional<int> stage = 0)
{
    Json entry = {{"id", id.toStdString()}, {"version", 1}, {"title", title.toStdString()}};
    if (stage)
        entry["stage"] = *stage;
    return entry;
}

// Builds the body of one list answer. Without a next offset the key is absent, which marks the
// last page: page({p1}, 1) invites a further request at offset 1, page({p3}) ends the list.
Json page(const QList<Json> &projects, std::optional<qint64> next = std::nullopt)
{
    // The array is created up front so that an empty list is sent as an empty array and not as a
    // missing or null field.
    Json body = {{"projects", Json::array()}};
    for (const Json &entry : projects)
        body["projects"].push_back(entry);
    if (next)
        body["nextOffset"] = *next;
    return body;
}

// The Tavvi session, project pages and creation of each organisation, answered from the
// fake service's thread.
class TavviAnswers
{
public:
    // Stores the body for one offset and replaces what was there. Handlers look it up on each
    // request, so a change affects later requests even in an open window. The setters lock because
    // the handlers run on another thread.
    void setPage(const QString &org, qint64 offset, const Json &body)
    {
        const QMutexLocker locker(&m_mutex);
        m_pages[org][offset] = body;
    }
    // Milliseconds added to the project list answers of this organisation. Its session answer is
    // not delayed, and creation has its own delay.
    void setDelay(const QString &org, int ms)
    {
        const QMutexLocker locker(&m_mutex);
        m_delays[org] = ms;
    }
    // Failure takes precedence over stored pages but does not discard them, so switching it off
    // again brings the same list back.
    void setFailing(const QString &org, bool failing)
    {
        const QMutexLocker locker(&m_mutex);
        m_failing[org] = failing;
    }
    // There is no way back to the owner role within one TavviAnswers, so a test that needs both
    // roles has to do the owner's part first.
    void setReadOnly(const QString &org)
    {
        const QMutexLocker locker(&m_mutex);
        m_readOnly.insert(org);
    }

    // Registers the three routes on the service. The handlers keep a pointer to this object and
    // read its current state when a request arrives, which is why tests can alter the answers
    // after installation.
    void install(FakeService &service)
    {
        service.route("GET", "/api/studio/tavvi/session", [this](const RecordedRequest &request) {
            const QMutexLocker locker(&m_mutex);
            // The organisation is taken from the request and not from the controller, so a request
            // sent before a switch is still answered for the old organisation.
            const QString org = QString::fromLatin1(request.header("x-org-id"));
            return FakeResponse::json({{"orgId", org.toStdString()},
                                       {"role", m_readOnly.contains(org) ? "readonly" : "owner"},
                                       {"credits", {{"perUsd", 100}}}});
        });
        service.route("GET", "/api/studio/tavvi/projects", [this](const RecordedRequest &request) {
            const QMutexLocker locker(&m_mutex);
            const QString org = QString::fromLatin1(request.header("x-org-id"));
            // A missing or non-numeric offset converts to 0 and therefore gets the first page.
            const qint64 offset = request.queryValue(u"offset").toLongLong();
            // A failing organisation gets a 500. Otherwise an unknown organisation or offset falls
            // back to an empty last page, so a test that stores nothing still has a successful
            // load.
            FakeResponse answer =
                m_failing.value(org)
                    ? FakeResponse::json({{"detail", "down"}}, 500)
                    : FakeResponse::json(m_pages.value(org).value(offset, page({})));
            return answer.withDelay(m_delays.value(org));
        });
        service.route("POST", "/api/studio/tavvi/projects", [this](const RecordedRequest &request) {
            const QMutexLocker locker(&m_mutex);
            // The creation answer echoes the submitted fields and adds the id and version a stored
            // project carries. The id is fixed, so two creations in one test would not be told
            // apart by it.
            Json created = request.json();
            created["id"] = "created-1";
            created["version"] = 1;
            return FakeResponse::json({{"project", created}}, 201).withDelay(createDelay);
        });
    }

    // Milliseconds before a creation is answered, the same for both organisations. Set it before
    // submitting the form, since the handler reads it when the request arrives.
    int createDelay = 0;

private:
    // Guards the maps and the set below, which the test thread writes and the service thread
    // reads.
    QMutex m_mutex;
    QHash<QString, QHash<qint64, Json>> m_pages;
    QHash<QString, int> m_delays;
    QHash<QString, bool> m_failing;
    QSet<QString> m_readOnly;
};

// A session in two organisations over the fake service and a Tavvi client over it.
struct Fixture
{
    // Memberships and routes are put in place before signing in, so the session starts with both
    // organisations and the client finds its answers. With signIn false the session is only
    // initialised, which lets a test replace the memberships before it signs in by itself.
    explicit Fixture(bool signIn = true)
    {
        session.setMemberships(
            Json::array({SessionFixture::membership(u"org-a"_s, u"organization"_s),
                         SessionFixture::membership(u"org-b"_s, u"personal"_s)}));
        answers.install(session.service);
        tavvi = std::make_shared<TavviService>(*session.client, *session.preferences);
        if (signIn)
            session.signIn();
        else
            session.initialize();
    }

    // Reads the organisation in effect now, so its result changes after switchOrg() and is empty
    // when there is none. Tests that switch keep the names in variables first.
    QString org() const { return session.controller->effectiveOrgId(); }
    // The counterpart of org(), evaluated just as late: after a switch from org-a to org-b it
    // returns org-a.
    QString otherOrg() const { return org() == u"org-a"_s ? u"org-b"_s : u"org-a"_s; }
    qsizetype listRequests() const
    {
        return session.service.requests("GET", "/api/studio/tavvi/projects").size();
    }
    // Offsets in the order the requests were recorded, so a repeated or unwanted page request
    // shows up as an extra entry and not merely as a wrong total.
    QList<qint64> offsetsAsked() const
    {
        QList<qint64> offsets;
        for (const RecordedRequest &request :
             session.service.requests("GET", "/api/studio/tavvi/projects"))
            offsets.append(request.queryValue(u"offset").toLongLong());
        return offsets;
    }
    // Gives a started state without any page, for tests that need no widgets. A state taken from a
    // window's page must not be started again through this.
    std::unique_ptr<TavviProjectsPageState> makeState()
    {
        auto state = std::make_unique<TavviProjectsPageState>(tavvi, *session.controller);
        state->start();
        return state;
    }

    // Declared first so that it is built before, and destroyed after, the client that is
    // constructed from its HTTP client and preferences.
    SessionFixture session;
    TavviAnswers answers;
    std::shared_ptr<TavviService> tavvi;
};

// Keeps the order of the state's list, so comparing the result checks the sequence as well as the
// content.
QStringList titles(const TavviProjectsPageState &state)
{
    QStringList titles;
    for (const TavviProject &entry : state.projects())
        titles.append(entry.title());
    return titles;
}

// The list page as the first route of a navigator, in a theme and a language.
struct Window
{
    // Nests theme, strings, navigator and page in that order, so that the page sits inside both
    // scopes. The push runs detached because the constructor must go on to size and show the
    // window without waiting for it. The fixed size keeps the screenshots comparable.
    explicit Window(Fixture &fixture, bool dark = false, bool chinese = false)
    {
        theme = std::make_unique<ThemeScope>(
            VantleAppTheme::standard(dark ? VantleBrightness::Dark : VantleBrightness::Light));
        auto *strings =
            new AppStringsScope(chinese ? AppStrings::chinese() : AppStrings::english());
        theme->setChild(strings);
        navigator = new AppNavigator;
        strings->setChild(navigator);
        page = new TavviProjectsPage(fixture.tavvi, *fixture.session.controller);
        runDetached(navigator->push(AppRoute::page(page)));
        theme->resize(1100, 760);
        theme->show();
    }

    // Searches all descendants of the navigator by type and object name, and returns null when
    // either does not match. The result is not limited to the route on top.
    template <typename T> T *find(const QString &name) const
    {
        return navigator->findChild<T *>(name);
    }
    QWidget *top() const { return navigator->currentRoute()->widget; }
    // Null while another page is on top, so tests poll this after pressing the create button
    // before they touch the form.
    CreateTavviProjectPage *creation() const
    {
        return qobject_cast<CreateTavviProjectPage *>(top());
    }
    // Pending events are handled first so that queued layout and updates are in the picture.
    // QVERIFY returns from this helper only: a failed save marks the test as failed, but the
    // calling test continues.
    void shoot(const QString &name) const
    {
        QDir().mkpath(kShots);
        QCoreApplication::processEvents();
        QVERIFY(theme->grab().save(kShots + u'/' + name + u".png"_s));
    }

    // The one owning pointer of the window. The raw pointers below refer to widgets in the tree
    // under it and are not to be used once it is gone.
    std::unique_ptr<ThemeScope> theme;
    AppNavigator *navigator = nullptr;
    TavviProjectsPage *page = nullptr;
};

// Tells whether the widget would be visible if its window were, so hidden ancestors count but the
// state of the window itself does not. A null widget, as from a failed lookup, counts as not
// shown; a negated check therefore also passes for a misspelt name.
bool shown(QWidget *widget)
{
    return widget && widget->isVisibleTo(widget->window());
}

} // namespace

// The short-drama projects list and the creation page against the fake service with delays.
class TstTavviProjectsPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test function and each data row, passed or failed. It drops the picker set
    // by the import test, whose lambda refers to local variables of that test.
    void cleanup() { setTavviScriptPicker({}); }
    void switchDuringTheFirstPageDropsTheLateAnswer();
    void loadMoreAppendsAndRefreshReplaces();
    void withoutUserOrOrganisationNothingIsSent_data();
    void withoutUserOrOrganisationNothingIsSent();
    void failedLoadKeepsTheListWithRetry();
    void failedFirstLoadAfterASwitchLeavesNoLoadMore();
    void stageLabels_data();
    void stageLabels();
    void readOnlySessionOpensButCannotCreate();
    void blankFieldsAreRefused();
    void bodyIsTrimmedInKeyOrderWithDefaults();
    void answerAfterASwitchKeepsTheNoticeAndOpensNothing();
    void signingOutEmptiesTheFormAtOnce();
    void leavingIsRefusedWhileBusy();
    void importReplacesTheScriptOrShowsItsFailure();
    void shots();
    void fromTheStudioHomeAProjectIsCreatedAndOpened();
};

void TstTavviProjectsPage::switchDuringTheFirstPageDropsTheLateAnswer()
{
    Fixture fixture;
    const QString first = fixture.org();
    const QString second = fixture.otherOrg();
    fixture.answers.setPage(first, 0, page({project(u"a1"_s, u"Old org"_s)}));
    // Holds the first answer back for 400 ms, long enough for the switch to overtake it. The 600
    // ms wait further down then outlasts this delay.
    fixture.answers.setDelay(first, 400);
    fixture.answers.setPage(second, 0, page({project(u"b1"_s, u"New org"_s)}));
    auto state = fixture.makeState();
    QVERIFY(state->loading());
    // The request has to reach the service before the switch; otherwise no late answer would exist
    // and the test would prove nothing.
    QTRY_COMPARE(fixture.listRequests(), 1);
    awaitTask(fixture.session.controller->switchOrg(second));
    QTRY_COMPARE(titles(*state), QStringList{u"New org"_s});
    QVERIFY(!state->loading());
    // The old organisation's answer comes in meanwhile and changes nothing.
    QTest::qWait(600);
    QCOMPARE(titles(*state), QStringList{u"New org"_s});
    QCOMPARE(state->session()->orgId, second);
    QVERIFY(!state->loading());
}

void TstTavviProjectsPage::loadMoreAppendsAndRefreshReplaces()
{
    Fixture fixture;
    const QString org = fixture.org();
    // Three pages of one project each, chained by their next offsets: 0 leads to 1, 1 leads to 2,
    // and the page at 2 names no successor.
    fixture.answers.setPage(org, 0, page({project(u"p1"_s, u"One"_s)}, 1));
    fixture.answers.setPage(org, 1, page({project(u"p2"_s, u"Two"_s)}, 2));
    fixture.answers.setPage(org, 2, page({project(u"p3"_s, u"Three"_s)}));
    Window window(fixture);
    TavviProjectsPageState &state = window.page->state();
    auto *more = window.find<QPushButton>(u"tavvi-load-more"_s);
    QTRY_VERIFY(!state.loading() && state.session());
    QVERIFY(shown(more));
    QTest::mouseClick(more, Qt::LeftButton);
    // A second press while that load runs does nothing.
    QVERIFY(!more->isEnabled());
    // Calls the state directly, past the disabled button, to check that the state itself refuses a
    // second load. Had it sent one, the offsets compared at the end would contain 1 twice.
    awaitTask(state.load(true));
    QTRY_VERIFY(!state.loading());
    QCOMPARE(window.page->cards()->rowCount(), 2);
    QTest::mouseClick(more, Qt::LeftButton);
    QTRY_COMPARE(titles(state), (QStringList{u"One"_s, u"Two"_s, u"Three"_s}));
    QTRY_VERIFY(!state.loading());
    QCOMPARE(window.page->cards()->rowCount(), 3);
    // No next offset, no button.
    QVERIFY(!state.nextOffset());
    QVERIFY(!shown(more));
    // Refresh starts over at offset 0, so the three rows shrink to the one of the first page and
    // its next offset brings the button back.
    QTest::mouseClick(window.find<QToolButton>(u"tavvi-refresh"_s), Qt::LeftButton);
    QTRY_VERIFY(!state.loading());
    QCOMPARE(titles(state), QStringList{u"One"_s});
    QCOMPARE(state.nextOffset(), std::optional<qint64>(1));
    QVERIFY(shown(more));
    // Covers the whole test: first load, two presses of the button and the refresh, with no
    // request for the press that was ignored.
    QCOMPARE(fixture.offsetsAsked(), (QList<qint64>{0, 1, 2, 0}));
}

void TstTavviProjectsPage::withoutUserOrOrganisationNothingIsSent_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::newRow("signed out") << false;
    QTest::newRow("no organisation") << true;
}

void TstTavviProjectsPage::withoutUserOrOrganisationNothingIsSent()
{
    QFETCH(bool, signedIn);
    Fixture fixture(false);
    if (signedIn) {
        // The memberships must be emptied before signing in. The provisioning route answers with
        // an empty object, so the account ends up signed in but with no organisation.
        fixture.session.setMemberships(Json::array());
        fixture.session.service.route(
            "POST", "/api/organizations/provision-personal", FakeResponse::json(Json::object()));
        fixture.session.signIn();
        QTRY_VERIFY(fixture.session.controller->user());
        QVERIFY(fixture.org().isEmpty());
    }
    Window window(fixture);
    TavviProjectsPageState &state = window.page->state();
    // Asks for a load explicitly, so that the missing request below comes from a refused load and
    // not from one that was never attempted.
    awaitTask(state.load());
    QVERIFY(!state.loading());
    QCOMPARE(fixture.session.service.requests("GET", "/api/studio/tavvi/session").size(), 0);
    // The sign-in hint belongs to the signed-out case alone, whereas the create button is hidden
    // in both.
    QCOMPARE(shown(window.find<QLabel>(u"tavvi-sign-in"_s)), !signedIn);
    QVERIFY(!shown(window.find<QPushButton>(u"tavvi-create"_s)));
}

void TstTavviProjectsPage::failedLoadKeepsTheListWithRetry()
{
    Fixture fixture;
    const QString org = fixture.org();
    fixture.answers.setPage(org, 0, page({project(u"p1"_s, u"Kept"_s)}, 1));
    Window window(fixture);
    TavviProjectsPageState &state = window.page->state();
    QTRY_VERIFY(!state.loading() && state.session());
    // Failure is switched on only after the first page has arrived, so there is a list and a next
    // offset that the failed load could damage.
    fixture.answers.setFailing(org, true);
    awaitTask(state.load(true));
    QVERIFY(state.error());
    QCOMPARE(titles(state), QStringList{u"Kept"_s});
    // The offset survives the failure, so loading more can continue from the same place.
    QCOMPARE(state.nextOffset(), std::optional<qint64>(1));
    auto *retry = window.find<QPushButton>(u"tavvi-retry"_s);
    QVERIFY(shown(retry));
    // The text is the app's general message; the detail "down" from the 500 answer does not reach
    // the user.
    QCOMPARE(window.find<QLabel>(u"tavvi-error"_s)->text(),
             u"The operation did not finish. Check your connection and refresh task status "
             u"before retrying."_s);
    fixture.answers.setFailing(org, false);
    QTest::mouseClick(retry, Qt::LeftButton);
    QTRY_VERIFY(!state.loading());
    QVERIFY(!state.error());
    QVERIFY(!shown(retry));
}

void TstTavviProjectsPage::failedFirstLoadAfterASwitchLeavesNoLoadMore()
{
    Fixture fixture;
    const QString second = fixture.otherOrg();
    // The first organisation has a further page on purpose: its next offset is what must not leak
    // into the second one, whose first load fails.
    fixture.answers.setPage(fixture.org(), 0, page({project(u"p1"_s, u"One"_s)}, 1));
    fixture.answers.setFailing(second, true);
    Window window(fixture);
    TavviProjectsPageState &state = window.page->state();
    // Waiting for the offset makes sure the old value is really there before the switch.
    QTRY_VERIFY(state.nextOffset());
    awaitTask(fixture.session.controller->switchOrg(second));
    QTRY_VERIFY(state.error());
    QVERIFY(!state.loading());
    QVERIFY(state.projects().isEmpty());
    QVERIFY(!state.nextOffset());
    QVERIFY(!shown(window.find<QPushButton>(u"tavvi-load-more"_s)));
    QVERIFY(shown(window.find<QPushButton>(u"tavvi-retry"_s)));
}

void TstTavviProjectsPage::stageLabels_data()
{
    QTest::addColumn<std::optional<int>>("stage");
    QTest::addColumn<QString>("label");
    // A project without a stage still gets a label, so the card never has to show an empty one for
    // it.
    QTest::newRow("missing") << std::optional<int>() << u"Script"_s;
    QTest::newRow("2") << std::optional<int>(2) << u"Storyboard"_s;
    QTest::newRow("7") << std::optional<int>(7) << u"Export & subtitles"_s;
}

void TstTavviProjectsPage::stageLabels()
{
    QFETCH(std::optional<int>, stage);
    QFETCH(QString, label);
    Fixture fixture;
    fixture.answers.setPage(fixture.org(), 0, page({project(u"p1"_s, u"Staged"_s, stage)}));
    Window window(fixture);
    QTRY_COMPARE(window.page->cards()->rowCount(), 1);
    const QModelIndex card = window.page->cards()->index(0);
    QCOMPARE(card.data(TavviProjectCardModel::StageLabelRole).toString(), label);
    // The key is the project's id behind a fixed prefix, the same form the last test passes to
    // rowOfKey().
    QCOMPARE(card.data(TavviProjectCardModel::KeyRole).toString(), u"tavvi-project-p1"_s);
}

void TstTavviProjectsPage::readOnlySessionOpensButCannotCreate()
{
    Fixture fixture;
    // Set before the window opens, because the role arrives with the session answer that the page
    // asks for on its first load.
    fixture.answers.setReadOnly(fixture.org());
    fixture.answers.setPage(fixture.org(), 0, page({project(u"p1"_s, u"Viewed"_s, 1)}));
    Window window(fixture);
    TavviProjectsPageState &state = window.page->state();
    QTRY_VERIFY(!state.loading() && state.session());
    QVERIFY(shown(window.find<QLabel>(u"tavvi-read-only"_s)));
    QVERIFY(!shown(window.find<QPushButton>(u"tavvi-create"_s)));
    // A screen reader's press on the card opens the project.
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(window.page->cardView());
    QVERIFY(list);
    // Child 0 of the list's accessible interface is the first card. Its name is the project title,
    // which is what a screen reader announces.
    QAccessibleInterface *card = list->child(0);
    QVERIFY(card);
    QCOMPARE(card->text(QAccessible::Name), u"Viewed"_s);
    card->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(window.top()->objectName(), u"tavvi-workspace-page"_s);
    // Counted before going back, so that the comparison covers exactly the one reload caused by
    // the return.
    const qsizetype before = fixture.listRequests();
    window.navigator->pop();
    // Back from the workspace, the list loads again.
    QTRY_COMPARE(fixture.listRequests(), before + 1);
}

void TstTavviProjectsPage::blankFieldsAreRefused()
{
    Fixture fixture;
    Window window(fixture);
    TavviProjectsPageState &state = window.page->state();
    QTRY_VERIFY(!state.loading() && state.session());
    QTest::mouseClick(window.find<QPushButton>(u"tavvi-create"_s), Qt::LeftButton);
    QTRY_VERIFY(window.creation());
    CreateTavviProjectPage *creation = window.creation();
    // Spaces alone count as a missing title. The script is left untouched, so one submit covers
    // both a blank and an empty field.
    QTest::keyClicks(creation->findChild<QLineEdit *>(u"tavvi-title"_s), u"   "_s);
    QTest::mouseClick(creation->findChild<QPushButton *>(u"tavvi-create-submit"_s), Qt::LeftButton);
    // Gives a wrongly sent request time to arrive; a count of zero taken directly after the click
    // would say little.
    QTest::qWait(50);
    QCOMPARE(fixture.session.service.requests("POST", "/api/studio/tavvi/projects").size(), 0);
    QVERIFY(creation->state().titleMissing());
    QVERIFY(creation->state().scriptMissing());
    const QList<QLabel *> errors = creation->findChildren<QLabel *>(u"counted-text-field-error"_s);
    // One error for each of the two required fields, title and script.
    QCOMPARE(errors.size(), 2);
    for (QLabel *error : errors) {
        QCOMPARE(error->text(), u"This field is required"_s);
        QVERIFY(shown(error));
    }
}

void TstTavviProjectsPage::bodyIsTrimmedInKeyOrderWithDefaults()
{
    Fixture fixture;
    Window window(fixture);
    TavviProjectsPageState &state = window.page->state();
    QTRY_VERIFY(!state.loading() && state.session());
    QTest::mouseClick(window.find<QPushButton>(u"tavvi-create"_s), Qt::LeftButton);
    QTRY_VERIFY(window.creation());
    CreateTavviProjectPage *creation = window.creation();
    // Surrounding line breaks and spaces are in the script on purpose, and in the title below, to
    // show that both are trimmed before sending.
    creation->findChild<QPlainTextEdit *>(u"tavvi-script"_s)
        ->setPlainText(u"\n  Mei boards the ferry.  \n"_s);
    auto *title = creation->findChild<QLineEdit *>(u"tavvi-title"_s);
    title->setFocus();
    QTest::keyClicks(title, u"  Lantern  "_s);
    // The form is sent from the keyboard.
    QTest::keyClick(title, Qt::Key_Return);
    QTRY_COMPARE(fixture.session.service.requests("POST", "/api/studio/tavvi/projects").size(), 1);
    const RecordedRequest sent =
        fixture.session.service.requests("POST", "/api/studio/tavvi/projects").constFirst();
    // Compared byte by byte, so the order of the keys matters as well as the values. Style, ratio,
    // stage and the empty lists were never entered here; they are the defaults of a new project.
    QCOMPARE(sent.body,
             QByteArray(R"({"title":"Lantern","script":"Mei boards the ferry.",)"
                        R"("style":"xianxia-live-action","ratio":"16:9","stage":0,)"
                        R"("shots":[],"characters":[],"scenes":[]})"));
    QCOMPARE(sent.header("x-org-id"), fixture.org().toLatin1());
    // The created project opens in the workspace.
    QTRY_COMPARE(window.top()->objectName(), u"tavvi-workspace-page"_s);
}

void TstTavviProjectsPage::answerAfterASwitchKeepsTheNoticeAndOpensNothing()
{
    Fixture fixture;
    // Leaves 400 ms between sending the creation and its answer, in which the organisation is
    // switched.
    fixture.answers.createDelay = 400;
    Window window(fixture);
    TavviProjectsPageState &state = window.page->state();
    QTRY_VERIFY(!state.loading() && state.session());
    QTest::mouseClick(window.find<QPushButton>(u"tavvi-create"_s), Qt::LeftButton);
    QTRY_VERIFY(window.creation());
    CreateTavviProjectPage *creation = window.creation();
    QTest::keyClicks(creation->findChild<QLineEdit *>(u"tavvi-title"_s), u"Tide"_s);
    QTest::keyClicks(creation->findChild<QPlainTextEdit *>(u"tavvi-script"_s), u"Script"_s);
    QTest::mouseClick(creation->findChild<QPushButton *>(u"tavvi-create-submit"_s), Qt::LeftButton);
    QTRY_VERIFY(creation->state().busy());
    // The checks after this line do not poll: by the time the switch has finished, the notice must
    // be up and the form empty, even though the creation is still under way.
    awaitTask(fixture.session.controller->switchOrg(fixture.otherOrg()));
    QVERIFY(shown(creation->findChild<QLabel *>(u"tavvi-workspace-changed"_s)));
    QVERIFY(creation->state().title().isEmpty());
    QVERIFY(creation->findChild<QLineEdit *>(u"tavvi-title"_s)->text().isEmpty());
    // Busy ends when the delayed answer has been handled, so only from here on can the test tell
    // whether the answer opened a page.
    QTRY_VERIFY(!creation->state().busy());
    // The project was made, yet the page stays on the notice.
    QCOMPARE(window.top(), creation);
    QVERIFY(shown(creation->findChild<QLabel *>(u"tavvi-workspace-changed"_s)));
    window.navigator->pop();
    // Waits a little after leaving the form, in case the finished creation would still push a
    // workspace on top of the list.
    QTest::qWait(100);
    QCOMPARE(window.top(), window.page);
}

void TstTavviProjectsPage::signingOutEmptiesTheFormAtOnce()
{
    Fixture fixture;
    Window window(fixture);
    TavviProjectsPageState &state = window.page->state();
    QTRY_VERIFY(!state.loading() && state.session());
    QTest::mouseClick(window.find<QPushButton>(u"tavvi-create"_s), Qt::LeftButton);
    QTRY_VERIFY(window.creation());
    CreateTavviProjectPage *creation = window.creation();
    QTest::keyClicks(creation->findChild<QLineEdit *>(u"tavvi-title"_s), u"Tide"_s);
    QTest::keyClicks(creation->findChild<QPlainTextEdit *>(u"tavvi-script"_s), u"Script"_s);
    awaitTask(fixture.session.controller->signOut());
    // No turn of the event loop between the notification and what the page shows.
    QVERIFY(shown(creation->findChild<QLabel *>(u"tavvi-workspace-changed"_s)));
    QVERIFY(creation->state().title().isEmpty());
    QVERIFY(creation->state().script().isEmpty());
    QVERIFY(creation->findChild<QLineEdit *>(u"tavvi-title"_s)->text().isEmpty());
    QVERIFY(creation->findChild<QPlainTextEdit *>(u"tavvi-script"_s)->toPlainText().isEmpty());
    QVERIFY(!creation->state().validScope());
    // Typed again, the form still creates nothing for the signed-out account.
    creation->state().setTitle(u"Tide"_s);
    creation->state().setScript(u"Script"_s);
    // Counts requests of every kind, so a session or list request triggered by create() would be
    // noticed too.
    const qsizetype before = fixture.session.service.requestCount();
    awaitTask(creation->state().create());
    QCOMPARE(fixture.session.service.requestCount(), before);
    QCOMPARE(window.top(), creation);
}

void TstTavviProjectsPage::leavingIsRefusedWhileBusy()
{
    Fixture fixture;
    fixture.answers.createDelay = 300;
    Window window(fixture);
    TavviProjectsPageState &state = window.page->state();
    QTRY_VERIFY(!state.loading() && state.session());
    QTest::mouseClick(window.find<QPushButton>(u"tavvi-create"_s), Qt::LeftButton);
    QTRY_VERIFY(window.creation());
    CreateTavviProjectPage *creation = window.creation();
    QTest::keyClicks(creation->findChild<QLineEdit *>(u"tavvi-title"_s), u"Tide"_s);
    QTest::keyClicks(creation->findChild<QPlainTextEdit *>(u"tavvi-script"_s), u"Script"_s);
    fixture.answers.createDelay = 300;
    QTest::mouseClick(creation->findChild<QPushButton *>(u"tavvi-create-submit"_s), Qt::LeftButton);
    QTRY_VERIFY(creation->state().busy());
    QVERIFY(!creation->findChild<QLineEdit *>(u"tavvi-title"_s)->isEnabled());
    QVERIFY(!creation->findChild<QPushButton *>(u"tavvi-import"_s)->isEnabled());
    // maybePop() asks the page whether it may be left and returns false on refusal. It is used
    // here instead of pop(), which the other tests call to go back.
    QVERIFY(!window.navigator->maybePop());
    QCOMPARE(window.top(), creation);
    window.shoot(u"create_busy"_s);
    // Once the answer is in, the page gives way to the workspace by itself, so the refusal lasts
    // no longer than the creation.
    QTRY_COMPARE(window.top()->objectName(), u"tavvi-workspace-page"_s);
}

void TstTavviProjectsPage::importReplacesTheScriptOrShowsItsFailure()
{
    Fixture fixture;
    Window window(fixture);
    TavviProjectsPageState &state = window.page->state();
    QTRY_VERIFY(!state.loading() && state.session());
    QTest::mouseClick(window.find<QPushButton>(u"tavvi-create"_s), Qt::LeftButton);
    QTRY_VERIFY(window.creation());
    CreateTavviProjectPage *creation = window.creation();
    QTemporaryDir folder;
    const QString path = folder.filePath(u"script.md"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Leading spaces and a Windows line ending show what the import keeps: the indentation stays,
    // while the editor reports the line end as a single line feed.
    file.write("  # Act one\r\n");
    file.close();
    // Captured by reference in the picker below, so assigning another path later changes what the
    // next press of the import button picks.
    std::optional<QString> chosen = path;
    setTavviScriptPicker([&](QWidget *, FileDialogOptions) -> QCoro::Task<std::optional<QString>> {
        co_return chosen;
    });
    auto *script = creation->findChild<QPlainTextEdit *>(u"tavvi-script"_s);
    // Existing text makes the difference between replacing and appending visible.
    script->setPlainText(u"old"_s);
    QTest::mouseClick(creation->findChild<QPushButton *>(u"tavvi-import"_s), Qt::LeftButton);
    QTRY_COMPARE(script->toPlainText(), u"  # Act one\r\n"_s.replace(u"\r\n"_s, u"\n"_s));
    QCOMPARE(creation->state().script(), script->toPlainText());
    // Despite its name this file does exist: it is written below with 150001 letters, beyond both
    // limits named in the expected message.
    chosen = folder.filePath(u"missing.txt"_s);
    QFile big(*chosen);
    QVERIFY(big.open(QIODevice::WriteOnly));
    big.write(QByteArray(150001, 'a'));
    big.close();
    QTest::mouseClick(creation->findChild<QPushButton *>(u"tavvi-import"_s), Qt::LeftButton);
    auto *error = creation->findChild<QLabel *>(u"tavvi-create-error"_s);
    QTRY_VERIFY(shown(error));
    QCOMPARE(error->text(), u"Scripts may contain up to 150 KB and 40,000 characters."_s);
    // A refused file must release the form again, or its fields would stay disabled.
    QVERIFY(!creation->state().busy());
}

// The list in its states and the form with its errors, in both themes and languages.
void TstTavviProjectsPage::shots()
{
    // Four rounds with six pictures each, 24 files in all. The suffix keeps them apart, for
    // example projects_list_dark_zh.png. Each round has its own fixture, so the failure and
    // read-only settings of one do not reach the next.
    for (const bool dark : {false, true}) {
        for (const bool chinese : {false, true}) {
            const QString suffix =
                u"_%1_%2"_s.arg(dark ? u"dark"_s : u"light"_s, chinese ? u"zh"_s : u"en"_s);
            Fixture fixture;
            const QString org = fixture.org();
            QList<Json> entries;
            entries.append(project(u"p0"_s,
                                   u"A title long enough to need a second line and then an "
                                   u"ellipsis for the rest of what it says about the night"_s,
                                   std::nullopt));
            // Adds four ordinary cards with stages 1, 2, 3 and 7; the last one jumps ahead so that
            // a late stage label is in the picture.
            for (int i = 1; i <= 4; ++i)
                entries.append(project(u"p%1"_s.arg(i), u"Episode %1"_s.arg(i), i == 4 ? 7 : i));
            // Five entries with next offset 5, so the load-more button appears in the picture of
            // the list.
            fixture.answers.setPage(org, 0, page(entries, 5));
            // Keeps the first load running long enough to be photographed. The delay is removed
            // afterwards, as the later pictures show settled states.
            fixture.answers.setDelay(org, 300);
            Window window(fixture, dark, chinese);
            QTRY_VERIFY(window.page->state().loading());
            window.shoot(u"projects_loading"_s + suffix);
            QTRY_VERIFY(!window.page->state().loading());
            window.shoot(u"projects_list"_s + suffix);
            fixture.answers.setFailing(org, true);
            fixture.answers.setDelay(org, 0);
            awaitTask(window.page->state().load());
            window.shoot(u"projects_error"_s + suffix);

            fixture.answers.setFailing(org, false);
            fixture.answers.setPage(org, 0, page({}));
            awaitTask(window.page->state().load());
            window.shoot(u"projects_empty"_s + suffix);

            QTest::mouseClick(window.find<QPushButton>(u"tavvi-create"_s), Qt::LeftButton);
            QTRY_VERIFY(window.creation());
            QTest::mouseClick(window.creation()->findChild<QPushButton *>(u"tavvi-create-submit"_s),
                              Qt::LeftButton);
            window.shoot(u"create_errors"_s + suffix);
            window.navigator->pop();

            // Comes last in the round because the role cannot be set back, and the creation form
            // above needs an owner.
            fixture.answers.setReadOnly(org);
            fixture.answers.setPage(org, 0, page(entries.mid(0, 2)));
            awaitTask(window.page->state().load());
            window.shoot(u"projects_read_only"_s + suffix);
        }
    }
}

// The whole road over the development service: the studio home opens the list, a project is
// created and opens in its workspace.
void TstTavviProjectsPage::fromTheStudioHomeAProjectIsCreatedAndOpened()
{
    SessionFixture session;
    DevServiceFixtures fixtures;
    QVERIFY2(fixtures.load(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES)),
             qPrintable(fixtures.error()));
    // Both areas are registered before signing in, so the studio home and the Tavvi pages find
    // their routes from their first request on.
    registerStudioDevService(session.service, fixtures.area(u"studio"_s));
    registerTavviDevService(session.service, fixtures.area(u"tavvi"_s));
    session.signIn();
    StudioService studio(*session.client);
    ThemeScope theme;
    auto *navigator = new AppNavigator;
    theme.setChild(navigator);
    auto *home = new StudioPage(
        {.session = *session.controller,
         .studio = studio,
         .tavvi = std::make_shared<TavviService>(*session.client, *session.preferences),
         .onLogin = [] {
         }});
    runDetached(navigator->push(AppRoute::page(home)));
    theme.resize(1200, 900);
    theme.show();
    QTRY_VERIFY(navigator->findChild<QAbstractButton *>(u"studio-open-tavvi"_s));
    QTest::mouseClick(navigator->findChild<QAbstractButton *>(u"studio-open-tavvi"_s),
                      Qt::LeftButton);
    QTRY_VERIFY(qobject_cast<TavviProjectsPage *>(navigator->currentRoute()->widget.data()));
    auto *list = qobject_cast<TavviProjectsPage *>(navigator->currentRoute()->widget.data());
    QTRY_VERIFY(list->cards()->rowCount() > 0);
    // Checks the order of the fixture projects: the one in stage seven comes directly below the
    // one without a stage.
    QCOMPARE(list->cards()->rowOfKey(u"tavvi-project-dev-tavvi-stage-seven"_s),
             list->cards()->rowOfKey(u"tavvi-project-dev-tavvi-no-stage"_s) + 1);
    QTest::mouseClick(list->findChild<QPushButton *>(u"tavvi-create"_s), Qt::LeftButton);
    QTRY_VERIFY(qobject_cast<CreateTavviProjectPage *>(navigator->currentRoute()->widget.data()));
    QWidget *creation = navigator->currentRoute()->widget;
    QTest::keyClicks(creation->findChild<QLineEdit *>(u"tavvi-title"_s), u"Harbour lights"_s);
    QTest::keyClicks(creation->findChild<QPlainTextEdit *>(u"tavvi-script"_s), u"Mei waits."_s);
    QTest::mouseClick(creation->findChild<QPushButton *>(u"tavvi-create-submit"_s), Qt::LeftButton);
    QTRY_COMPARE(navigator->currentRoute()->widget->objectName(), u"tavvi-workspace-page"_s);
    // Going back reloads the list, and the new project is expected in first place. This relies on
    // the development service keeping what was created, which the canned answers do not do.
    navigator->pop();
    QTRY_COMPARE(list->cards()->project(0).title(), u"Harbour lights"_s);
}

// Supplies main() with a QApplication and runs the slots above. The moc include after it is needed
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TstTavviProjectsPage)
#include "tst_tavvi_projects_page.moc"
