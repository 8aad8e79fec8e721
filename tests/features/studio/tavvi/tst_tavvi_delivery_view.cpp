/*
 * Drives the delivery page inside a real window, with routed fake answers in place of the server.
 * init() builds the account, service and window, open() pushes the page and waits for its first
 * manifest, and choose() switches the action. The tests then compare the page's state, its row
 * models and its widgets, which must agree with each other. shoot() saves pictures of the window
 * in each look along the way. One test works the page through its accessibility interfaces instead
 * of the mouse, and cleanup() takes everything down in dependency order.
 */
#include "tavvi_service_fixture.h"

#include "features/studio/shared/tavvi/tavvi_service.h"
#include "features/studio/tavvi/tavvi_delivery_page.h"
#include "features/studio/tavvi/tavvi_delivery_page_state.h"
#include "features/studio/tavvi/tavvi_delivery_row_delegate.h"
#include "features/studio/tavvi/tavvi_delivery_row_model.h"
#include "features/studio/tavvi/tavvi_painted_rows_view.h"

#include "core/app_lifecycle.h"
#include "core/detached_task.h"
#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/controls/counted_text_field.h"
#include "platform/controls/painted_list_accessible.h"
#include "platform/controls/pull_to_refresh.h"
#include "platform/desktop/modal_select_field.h"
#include "platform/navigation/app_navigator.h"
#include "platform/navigation/app_route.h"

#include "support/button_drive.h"
#include "support/manual_clock.h"
#include "support/session_fixture.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kOrg = u"personal-1"_s;
const QString kShots = u"/tmp/shots/tavvi-delivery"_s;
const char kManifestPath[] = "/api/studio/tavvi/web/projects/p1/delivery-manifest";
const char kJobsPath[] = "/api/studio/tavvi/web/projects/p1/jobs";
const char kDeliverPath[] = "/api/studio/tavvi/web/projects/p1/deliveries";

// A finished, available item of episode 1. manifest() changes single fields afterwards to make the
// special cases.
Json item(const std::string &id, const char *kind, const std::string &name, qint64 shot)
{
    return Json{{"id", id},
                {"name", name},
                {"kind", kind},
                {"status", "succeeded"},
                {"episodeNumber", 1},
                {"episodeVersionId", "original"},
                {"available", true},
                {"adopted", false},
                {"shotId", shot},
                {"mime", "video/mp4"}};
}

// Eighteen items: v1, v2 and a1, the repaired v3, the unavailable x1, the export e1, and twelve
// plain shots s10 to s21. The counts in the tests follow from this: 18 rows in the list, and 17 in
// a media bundle because x1 cannot be taken. Adding an item here changes those numbers.
Json manifest()
{
    Json items = Json::array({item("v1", "video", "Dock at dusk", 1),
                              item("v2", "video", "=SUM(A1)", 2),
                              item("a1", "audio", "Narration", 3)});
    Json repaired = item("v3", "video", "Boarding (repaired)", 2);
    repaired["repairedFrom"] = "v2";
    items.push_back(repaired);
    Json gone = item("x1", "video", "Missing take", 4);
    gone["available"] = false;
    items.push_back(gone);
    Json cut = item("e1", "export", "Episode cut", 0);
    cut["created"] = "2026-05-01 20:15";
    items.push_back(cut);
    // Twelve more videos push the number of repairable takes past the repair limit of 12, so that
    // some must be left unchecked.
    for (int shot = 10; shot < 22; ++shot)
        items.push_back(
            item("s" + std::to_string(shot), "video", "Shot " + std::to_string(shot), shot));
    return Json{{"episodeNumber", 1}, {"episodeVersionId", "original"}, {"items", items}};
}

Json jobJson(const char *id, const char *kind, const char *status, Json extra = Json::object())
{
    Json job = {{"id", id},
                {"kind", kind},
                {"status", status},
                {"episodeNumber", 1},
                {"episodeVersionId", "original"}};
    // Extra fields are written last, so one with the same key replaces the default above.
    for (auto field = extra.begin(); field != extra.end(); ++field)
        job[field.key()] = field.value();
    return job;
}

// Gives empty bytes when the file cannot be opened, which lets a QTRY_ check keep asking until the
// page has written it.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestTavviDeliveryView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void shotsOfEveryAction();
    void readOnlyAndTasks();
    void drivenThroughAccessibility();
    void draftRootStopsAt400();

private:
    TavviDeliveryPage *open(bool readOnly = false);
    void setLook(bool dark, bool chinese);
    void shoot(const QString &name);
    void choose(const QString &kind);
    // The next shots show the widget of name, scrolled into view once laid out.
    void scrollTo(const QString &name) { m_scrollTarget = name; }

    QTemporaryDir m_temp;
    std::unique_ptr<TavviServiceFixture> m_tavvi;
    std::unique_ptr<SessionFixture> m_account;
    std::unique_ptr<AppLifecycle> m_lifecycle;
    std::unique_ptr<ManualClock> m_clock;
    std::shared_ptr<TavviService> m_service;
    // The paths handed out by the save dialog, in order. Its size also numbers the next file, so
    // the first is saved-0.
    QStringList m_saved;
    std::unique_ptr<AppStringsScope> m_window;
    ThemeScope *m_theme = nullptr;
    AppNavigator *m_navigator = nullptr;
    TavviDeliveryPage *m_page = nullptr;
    // Object name of the widget to bring into view; empty means no scrolling. shoot() clears it,
    // so it has to be set again before each shot that needs it.
    QString m_scrollTarget;
};

void TestTavviDeliveryView::init()
{
    m_tavvi = std::make_unique<TavviServiceFixture>();
    m_account = std::make_unique<SessionFixture>();
    // The second membership gives shotsOfEveryAction() an organisation to switch to while the page
    // is open.
    m_account->setMemberships(Json::array({SessionFixture::membership(kOrg, u"personal"_s),
                                           SessionFixture::membership(u"org-b"_s, u"team"_s)}));
    m_account->signIn();
    m_lifecycle = std::make_unique<AppLifecycle>();
    m_lifecycle->setStateForTesting(AppLifecycle::State::resumed);
    m_clock = std::make_unique<ManualClock>();
    m_service = std::make_shared<TavviService>(*m_tavvi->client, *m_tavvi->preferences);
    // Default answers: the manifest above, no jobs, and a queued bundle for a new delivery. A test
    // that needs other answers routes the same path again, before open() if the first load must
    // see them.
    m_tavvi->service.route("GET", kManifestPath, FakeResponse::json(manifest()));
    m_tavvi->service.route(
        "GET",
        kJobsPath,
        FakeResponse::json(Json{{"jobs", Json::array()}, {"nextOffset", nullptr}}));
    m_tavvi->service.route(
        "POST", kDeliverPath, FakeResponse::json(Json{{"job", jobJson("d1", "bundle", "queued")}}));
    m_saved.clear();

    m_window = std::make_unique<AppStringsScope>(AppStrings::english());
    m_theme = new ThemeScope(VantleAppTheme::standard(VantleBrightness::Light));
    m_window->setChild(m_theme);
    m_navigator = new AppNavigator;
    m_theme->setChild(m_navigator);
    // An empty page lies at the bottom of the stack, so the delivery page is opened on top of
    // another route.
    m_navigator->push(AppRoute::page(new QWidget, u"workspace"_s));
    m_window->resize(560, 900);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

// The window goes first, because the page in it was given raw pointers to the lifecycle and the
// clock and works on the account's controller. m_tavvi goes last, since the service was built on
// its client and preferences.
void TestTavviDeliveryView::cleanup()
{
    m_page = nullptr;
    m_window.reset();
    m_service.reset();
    m_clock.reset();
    m_lifecycle.reset();
    m_account.reset();
    m_tavvi.reset();
}

// Opens the page for project p1 and waits until its manifest is there and loading has ended. The
// waits only warn on a timeout: QVERIFY returns without a value, so it cannot be used in a
// function that returns a pointer. A page that failed to load is therefore still returned, and the
// test's own checks fail.
TavviDeliveryPage *TestTavviDeliveryView::open(bool readOnly)
{
    TavviProject project;
    project.id = u"p1"_s;
    project.version = 1;
    project.document = Json{{"title", "Drama"}};
    TavviSession session;
    session.orgId = kOrg;
    session.readOnly = readOnly;
    TavviDeliveryPageOptions options;
    options.lifecycle = m_lifecycle.get();
    options.clock = m_clock.get();
    // Stands in for the file dialog and accepts at once with a path in the temporary folder. The
    // name is made before the path is appended, so the count is that of earlier saves.
    options.saveDialog = [this](QWidget *,
                                FileDialogOptions) -> QCoro::Task<std::optional<QString>> {
        const QString path = QDir(m_temp.path()).filePath(u"saved-%1"_s.arg(m_saved.size()));
        m_saved.append(path);
        co_return path;
    };
    m_page = new TavviDeliveryPage(
        project, session, m_service, *m_account->controller, std::move(options));
    // The push is started without waiting for its result; the wait below is what tells that the
    // page has become the current route.
    runDetached(m_navigator->push(AppRoute::page(m_page, u"tavvi-delivery"_s)));
    if (!QTest::qWaitFor([this] { return m_navigator->isCurrent(m_page); }))
        qWarning("the delivery page did not become the current route");
    if (!QTest::qWaitFor(
            [this] { return m_page->state().manifest() && !m_page->state().loading(); }))
        qWarning("the delivery page did not load");
    return m_page;
}

// Sets the action on the page's state rather than through the modal, then checks that the field
// follows it. A failed check here leaves only this helper; the test function goes on.
void TestTavviDeliveryView::choose(const QString &kind)
{
    auto *action = m_page->findChild<ModalSelectField *>(u"tavvi-delivery-action"_s);
    QVERIFY(action && action->isEnabled());
    m_page->state().setKind(kind);
    QCOMPARE(action->value().toString(), kind);
}

void TestTavviDeliveryView::setLook(bool dark, bool chinese)
{
    m_theme->setTheme(
        VantleAppTheme::standard(dark ? VantleBrightness::Dark : VantleBrightness::Light));
    m_window->setStrings(chinese ? AppStrings::chinese() : AppStrings::english());
}

// Saves the window in light and dark, each in English and Chinese: shoot("bundle") writes four
// files, from bundle_light_en.png to bundle_dark_zh.png.
void TestTavviDeliveryView::shoot(const QString &name)
{
    QDir().mkpath(kShots);
    for (const bool dark : {false, true}) {
        for (const bool chinese : {false, true}) {
            setLook(dark, chinese);
            // New strings and colours change the layout, so the page gets time to settle first.
            // Scrolling is done afterwards and anew for each look, as the target may have moved.
            QTest::qWait(50);
            if (!m_scrollTarget.isEmpty()) {
                auto *scroll = m_page->findChild<QScrollArea *>(u"tavvi-delivery-scroll"_s);
                scroll->ensureWidgetVisible(m_page->findChild<QWidget *>(m_scrollTarget), 0, 0);
                QTest::qWait(20);
            }
            const QString look =
                u"_%1_%2.png"_s.arg(dark ? u"dark"_s : u"light"_s, chinese ? u"zh"_s : u"en"_s);
            QVERIFY(m_window->grab().save(kShots + u'/' + name + look));
        }
    }
    // Back to light and English, because the checks that follow a shot compare English labels.
    setLook(false, false);
    m_scrollTarget.clear();
}

// Walks one open page through the manifest, bundle, repair and draft actions and ends with a
// change of organisation. The steps build on each other: the same page and widgets are used
// throughout.
void TestTavviDeliveryView::shotsOfEveryAction()
{
    open();
    auto *csv = m_page->findChild<QPushButton *>(u"tavvi-delivery-export-csv"_s);
    auto *start = m_page->findChild<QPushButton *>(u"tavvi-start-delivery"_s);
    QVERIFY(csv->isVisible() && csv->isEnabled());
    QVERIFY(!start->isVisible());
    // One card per visible item, painted: no widget per row.
    QCOMPARE(m_page->itemModel()->rowCount(), 18);
    QCOMPARE(m_page->itemModel()->rows().first().title,
             u"Dock at dusk · Video generation · Completed"_s);
    shoot(u"manifest"_s);

    choose(u"bundle"_s);
    // All 18 items but the unavailable x1 are chosen from the start, against a limit of 200.
    QCOMPARE(start->text(), u"Media bundle · 17 / 200"_s);
    QVERIFY(m_page->itemModel()->rows().first().checked.value_or(false));
    shoot(u"bundle"_s);

    choose(u"repair_audio"_s);
    // At the limit: unchecked boxes are disabled, checked ones can be cleared.
    QCOMPARE(start->text(), u"Repair audio · 12 / 12"_s);
    // A row without a check box has no value in checked and matches neither comparison. The
    // unchecked row must have a key starting with "s", since x1 could be left out for being
    // unavailable and would prove nothing about the limit.
    const TavviDeliveryRowModel::Row *unchecked = nullptr;
    const TavviDeliveryRowModel::Row *checked = nullptr;
    for (const TavviDeliveryRowModel::Row &row : m_page->itemModel()->rows()) {
        if (row.checked == false && row.key.startsWith(u's'))
            unchecked = &row;
        if (row.checked == true)
            checked = &row;
    }
    QVERIFY(unchecked && checked);
    QVERIFY(!unchecked->checkEnabled);
    QVERIFY(checked->checkEnabled);
    QVERIFY(m_page->findChild<QLabel *>(u"tavvi-delivery-repair-note"_s)->isVisible());
    scrollTo(u"tavvi-start-delivery"_s);
    shoot(u"repair-limit"_s);

    choose(u"jianying"_s);
    QVERIFY(!m_page->itemView()->isVisible());
    auto *root = m_page->findChild<CountedTextField *>(u"tavvi-draft-root"_s);
    QVERIFY(root->isVisible());
    // Without a draft folder the delivery cannot start. Typing one enables the button, and the
    // trailing backslash must reach the state unchanged.
    QVERIFY(!start->isEnabled());
    QTest::keyClicks(root->editor(), u"C:\\Users\\me\\Drafts\\"_s);
    QCOMPARE(m_page->state().draftRoot(), u"C:\\Users\\me\\Drafts\\"_s);
    QVERIFY(start->isEnabled());
    // The editor draft's label has no count.
    QCOMPARE(start->text(), u"Jianying draft"_s);
    auto *source = m_page->findChild<ModalSelectField *>(u"tavvi-draft-source"_s);
    // The second source is the export e1, labelled with its creation time rather than its name.
    QCOMPARE(source->options().size(), 2);
    QCOMPARE(source->options().at(1).label, u"2026-05-01 20:15"_s);
    shoot(u"jianying"_s);

    // The page was opened for personal-1; once the account moves to org-b, it must report that its
    // scope has changed.
    awaitTask(m_account->controller->switchOrg(u"org-b"_s));
    QTRY_VERIFY(m_page->state().scopeChanged());
    QTRY_VERIFY(m_page->findChild<QLabel *>(u"tavvi-delivery-changed"_s)->isVisible());
    shoot(u"changed"_s);
}

void TestTavviDeliveryView::readOnlyAndTasks()
{
    Json repaired = jobJson("d2", "repair_audio", "succeeded");
    repaired["result"] = Json::parse(R"({"done":[{"id":"v3"}],"failed":[{"id":"v9"}]})");
    Json failed = jobJson("d1", "jianying", "failed");
    failed["error"] = "invalid_media_selection";
    // Four jobs but only three deliveries: v1 is a running video generation, so it gets no row in
    // the task list, which keeps the order d3, d2, d1.
    const Json jobs = Json::array(
        {jobJson("d3", "bundle", "running"), repaired, failed, jobJson("v1", "video", "running")});
    m_tavvi->service.route(
        "GET", kJobsPath, FakeResponse::json(Json{{"jobs", jobs}, {"nextOffset", nullptr}}));
    open(true);
    // An unfinished job in the list is enough to arm the next poll, even on a read-only page.
    QVERIFY(m_page->state().pollArmed());
    QVERIFY(m_page->findChild<QLabel *>(u"tavvi-delivery-read-only"_s)->isVisible());
    const QList<TavviDeliveryRowModel::Row> &tasks = m_page->taskModel()->rows();
    QCOMPARE(tasks.size(), 3);
    QCOMPARE(tasks.at(0).subtitle, u"Generating"_s);
    QVERIFY(tasks.at(0).buttons.isEmpty());
    // The two numbers are the lengths of the result's done and failed arrays, one entry in each.
    QCOMPARE(tasks.at(1).detail, u"Completed 1; failed 1"_s);
    QCOMPARE(tasks.at(1).buttons.first().label, u"Save or share"_s);
    QVERIFY(!tasks.at(2).error.isEmpty());
    choose(u"bundle"_s);
    // Read-only: no check box and no start, still preview and export.
    auto *start = m_page->findChild<QPushButton *>(u"tavvi-start-delivery"_s);
    QVERIFY(!start->isEnabled());
    QVERIFY(!m_page->itemModel()->rows().first().checkEnabled);
    QVERIFY(m_page->itemModel()->rows().first().buttons.first().enabled);
    scrollTo(u"tavvi-delivery-tasks"_s);
    shoot(u"read-only-tasks"_s);
    choose(u"manifest"_s);
    QVERIFY(m_page->findChild<QPushButton *>(u"tavvi-delivery-export-json"_s)->isEnabled());
}

void TestTavviDeliveryView::drivenThroughAccessibility()
{
    open();
    choose(u"bundle"_s);
    TavviPaintedRowsView *items = m_page->itemView();
    // The cast relies on the rows view being served by PaintedListAccessible. The cards are
    // painted, so their check boxes exist only as child interfaces of the list, addressed by row
    // and button.
    auto *painted =
        static_cast<PaintedListAccessible *>(QAccessible::queryAccessibleInterface(items));
    QVERIFY(painted);
    // The first card's check box, cleared by a screen reader's toggle.
    QAccessibleInterface *box = painted->buttonInterface(0, 0);
    QVERIFY(box && box->actionInterface());
    QVERIFY(
        box->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(!m_page->state().selected().contains(u"v1"_s));
    // The box is fetched again after the toggle instead of keeping the earlier pointer. The second
    // toggle puts v1 back, so the delivery below starts with the full choice.
    box = painted->buttonInterface(0, 0);
    box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(m_page->state().selected().contains(u"v1"_s));

    // The job list holds the delivery once it was asked for.
    auto asked = std::make_shared<std::atomic<bool>>(false);
    m_tavvi->service.route("POST", kDeliverPath, [asked](const RecordedRequest &) {
        *asked = true;
        return FakeResponse::json(Json{{"job", jobJson("d1", "bundle", "queued")}});
    });
    m_tavvi->service.route("GET", kJobsPath, [asked](const RecordedRequest &) {
        Json jobs = Json::array();
        if (*asked)
            jobs.push_back(jobJson("d1", "bundle", "queued"));
        return FakeResponse::json(Json{{"jobs", jobs}, {"nextOffset", nullptr}});
    });
    auto *start = m_page->findChild<QPushButton *>(u"tavvi-start-delivery"_s);
    QVERIFY(ButtonDrive::drive(start, u"press action"_s));
    QTRY_COMPARE(m_tavvi->service.requests("POST", kDeliverPath).size(), 1);
    // Waits for the request and the reload after it; only then does the task list hold d1, and
    // only then is the poll for it armed.
    QTRY_VERIFY(!m_page->state().busy() && !m_page->state().loading());
    QCOMPARE(m_page->state().tasks().first().id, u"d1"_s);
    QVERIFY(m_page->state().pollArmed());

    choose(u"manifest"_s);
    auto *csv = m_page->findChild<QPushButton *>(u"tavvi-delivery-export-csv"_s);
    QVERIFY(ButtonDrive::drive(csv, u"press action"_s));
    QTRY_COMPARE(m_saved.size(), 1);
    // The file opens with the UTF-8 byte order mark, then the quoted header. Reading is retried,
    // as the page writes the file after the dialog has answered.
    QTRY_VERIFY(readFile(m_saved.first()).startsWith("\xEF\xBB\xBF\"id\",\"name\""));
    // The name gains a leading apostrophe inside its quotes, so that a spreadsheet shows =SUM(A1)
    // as text and does not calculate it.
    QVERIFY(readFile(m_saved.first()).contains("\"'=SUM(A1)\""));

    // Counted just before the refresh, so the check holds however often the page loaded the
    // manifest earlier.
    const qsizetype before = m_tavvi->service.requests("GET", kManifestPath).size();
    QAccessibleInterface *pull = QAccessible::queryAccessibleInterface(m_page->pull());
    QVERIFY(pull && pull->actionInterface());
    pull->actionInterface()->doAction(PullToRefresh::kRefreshAction);
    QTRY_COMPARE(m_tavvi->service.requests("GET", kManifestPath).size(), before + 1);
}

void TestTavviDeliveryView::draftRootStopsAt400()
{
    open();
    choose(u"jianying"_s);
    auto *root = m_page->findChild<CountedTextField *>(u"tavvi-draft-root"_s);
    // Types 421 characters, the slash and 420 letters. The field and the page's state must both
    // stop at 400, or the request could carry text the user does not see.
    QTest::keyClicks(root->editor(), u"/"_s + QString(420, u'a'));
    QCOMPARE(root->text().size(), 400);
    QCOMPARE(m_page->state().draftRoot().size(), 400);
}

QTEST_MAIN(TestTavviDeliveryView)
#include "tst_tavvi_delivery_view.moc"
