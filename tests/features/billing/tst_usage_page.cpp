/*
 * Tests the usage feature end to end: loading a summary and transactions for a date range, paging,
 * CSV export, and the page and chart widgets. Cases that need a signed-in session build a Usage,
 * then await a state task or wait on its loading flags, and compare the result with the requests
 * the fake service recorded. A case that needs a slow or failing answer replaces the route after
 * building the fixture and before starting the load. The manual clock fixes today's date, so the
 * expected ranges are written as literal dates. Widget cases find the parts they press or read by
 * object name.
 */
#include "features/billing/usage/usage_chart.h"
#include "features/billing/usage/usage_chart_geometry.h"
#include "features/billing/usage/usage_page.h"
#include "features/billing/usage/usage_page_state.h"
#include "features/billing/usage/usage_service.h"

#include "core/detached_task.h"
#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"

#include "dev_service/billing.h"
#include "dev_service_fixtures.h"
#include "support/await_task.h"
#include "support/button_drive.h"
#include "support/manual_clock.h"
#include "support/session_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <ctime>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr const char *kSummary = "/api/usage/summary";
// The paged list and the CSV export share this path; only the query tells them apart, with page
// and pageSize for one and export=csv for the other.
constexpr const char *kTransactions = "/api/usage/recent-transactions";

// A usage page state over a signed-in session and the development service's usage routes,
// on a clock set to an afternoon in UTC.
struct Usage
{
    // Members are destroyed in reverse order, so the state goes before the service, and both go
    // before the clock and session they were built from.
    SessionFixture session;
    // Today is 20 December here, so the default seven-day range runs from the 14th to the 20th,
    // both ends counted.
    ManualClock clock{QDateTime(QDate(2026, 12, 20), QTime(15, 0), Qt::UTC)};
    std::unique_ptr<UsageService> service;
    std::unique_ptr<UsagePageState> state;

    Usage()
    {
        registerBillingDevService(session.service, DevServiceFixtures());
        // The second membership, org-2, is the account that the account-change test switches to.
        session.setMemberships(
            Json::array({SessionFixture::membership(u"personal-1"_s, u"personal"_s),
                         SessionFixture::membership(u"org-2"_s, u"organization"_s, u"admin"_s)}));
        session.signIn();
        service = std::make_unique<UsageService>(*session.client);
        state = std::make_unique<UsagePageState>(*session.controller, *service, clock);
    }

    // Counts the GET requests recorded for a path whatever their query, so list pages and exports
    // on the same path add up together.
    qsizetype requests(const char *path) const
    {
        return session.service.requests("GET", path).size();
    }
};

// A save dialog that answers with a path, or cancels, and remembers what it was asked.
struct RecordingSaveDialog
{
    // Left unset, the dialog answers with no path, and the export ends as cancelled.
    std::optional<QString> answer;
    QStringList suggested;

    // The callback keeps a pointer to this object, so the dialog has to outlive every call of it.
    UsagePageState::SaveLocation location()
    {
        return [this](QString name) -> QCoro::Task<std::optional<QString>> {
            suggested.append(name);
            // A copy: QCoro moves from what it returns.
            std::optional<QString> copy = answer;
            // The member must keep its value, because the export test reads the path from it again
            // afterwards.
            co_return copy;
        };
    }
};

// Returns a marker for a file that can't be opened, so a missing file is not mistaken for an empty
// one.
QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

// Qt Test runs the private slots as cases; a slot whose name ends in _data first fills the rows
// that the case of the same name reads with QFETCH. The class holds no members, so each case sets
// up what it needs and can be run alone.
class TestUsagePage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void queries();
    void presetsUseTheUtcDate();
    void stalePresetResultsAreDropped();
    void pageGuards();
    void accountChangeEndsTheLoading_data();
    void accountChangeEndsTheLoading();
    void summaryFailures();
    void exportWritesTheServedBytes();
    void exportCancelledSaysNothing();
    void failedExportKeepsTheOldFile_data();
    void failedExportKeepsTheOldFile();
    void pageShowsTheSummary();
    void presetChipsEveryWay_data();
    void presetChipsEveryWay();
    void chartModeEveryWay_data();
    void chartModeEveryWay();
    void sevenDaysChartEveryDayInsideTheAxis_data();
    void sevenDaysChartEveryDayInsideTheAxis();
};

// Compares whole request targets, so the order and presence of the query parameters count as well
// as their values.
void TestUsagePage::queries()
{
    Usage f;
    awaitTask(f.state->reloadRange(true));
    const RecordedRequest summary = f.session.service.requests("GET", kSummary).last();
    QCOMPARE(summary.target, QByteArray("/api/usage/summary?from=2026-12-14&to=2026-12-20"));
    const RecordedRequest page = f.session.service.requests("GET", kTransactions).last();
    QCOMPARE(page.target,
             QByteArray("/api/usage/recent-transactions?from=2026-12-14&to=2026-12-20&page=1&"
                        "pageSize=20"));
    QTemporaryDir folder;
    // Calls the service directly with a file path, which leaves out the save dialog. The export
    // asks for the whole range and must carry no page or pageSize.
    awaitTask(f.service->exportCsv(f.state->range(), folder.filePath(u"u.csv"_s)));
    QCOMPARE(f.session.service.requests("GET", kTransactions).last().target,
             QByteArray("/api/usage/recent-transactions?from=2026-12-14&to=2026-12-20&export=csv"));
}

// Shows that presets take their date from the clock's UTC day and not from the machine's local
// day.
void TestUsagePage::presetsUseTheUtcDate()
{
    // Late on 31 March in UTC, in a zone where it is already 1 April.
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "Pacific/Kiritimati");
    // Makes the C library read TZ again; without it, local time conversions could go on using the
    // earlier zone.
    tzset();
    Usage f;
    // The zone is 14 hours ahead, so 23:30 UTC on 31 March is 13:30 on 1 April there.
    f.clock.setWallTime(QDateTime(QDate(2026, 3, 31), QTime(23, 30), Qt::UTC));
    // Proves that the zone change took effect. Otherwise the checks below would also pass for
    // presets built from the local date.
    QCOMPARE(f.clock.wallTime().toLocalTime().date(), QDate(2026, 4, 1));
    // Seven days count both ends: 25 to 31 March. A local date would have given 26 March to 1
    // April.
    QCOMPARE(f.state->resolvePreset(UsageRangePreset::sevenDays),
             (UsageRange{u"2026-03-25"_s, u"2026-03-31"_s}));
    QCOMPARE(f.state->resolvePreset(UsageRangePreset::monthToDate),
             (UsageRange{u"2026-03-01"_s, u"2026-03-31"_s}));
    // The previous month ends on its own last day, the 28th, and does not borrow the 31 from
    // March.
    QCOMPARE(f.state->resolvePreset(UsageRangePreset::lastMonth),
             (UsageRange{u"2026-02-01"_s, u"2026-02-28"_s}));
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    tzset();
}

// Starts a slow load, changes the range while it runs, and checks that the late answer for the old
// range can't overwrite the new one.
void TestUsagePage::stalePresetResultsAreDropped()
{
    Usage f;
    // The route reads this through a reference, so a new value applies to requests handled from
    // then on. It is atomic so that the change is well defined whichever thread the handler runs
    // on.
    std::atomic<int> delay{300};
    // The answer shows which range it belongs to: 7 for the range starting on the 14th, 1 for any
    // other.
    f.session.service.route("GET", kSummary, [&delay](const RecordedRequest &request) {
        FakeResponse response = FakeResponse::json(
            {{"totals",
              {{"totalSpendUsd", request.queryValue(u"from") == u"2026-12-14" ? 7 : 1}}}});
        response.delayMs = delay;
        return response;
    });
    // Started without waiting for its end, so that the test can choose a preset while the load is
    // running.
    runDetached(f.state->reloadRange(true));
    // The first request has to arrive before the delay drops to 0, or it would not be the slow
    // one.
    QTRY_COMPARE(f.requests(kSummary), 1);
    delay = 0;
    // A preset chosen while both loads run: only its own results count.
    f.state->selectPreset(UsageRangePreset::oneDay);
    QVERIFY(!f.state->summary());
    QTRY_VERIFY(f.state->summary().has_value());
    QTRY_VERIFY(!f.state->isLoadingSummary());
    // Longer than the 300 ms of the first answer, so that answer has had time to arrive. Had it
    // been applied, the total below would be 7 and not 1.
    QTest::qWait(400);
    QCOMPARE(f.state->summary()->totalSpendUsd, 1.0);
    QCOMPARE(f.state->range(), (UsageRange{u"2026-12-20"_s, u"2026-12-20"_s}));
    QVERIFY(!f.state->isLoadingSummary());
}

// Checks which page changes are ignored: one below the first page, one to the page already shown,
// and one made while rows are loading.
void TestUsagePage::pageGuards()
{
    Usage f;
    // The default week holds 14 rows, as the export test counts, and fits one page of 20. Thirty
    // days are needed to get a next page.
    f.state->selectPreset(UsageRangePreset::thirtyDays);
    // Relies on selectPreset raising the loading flag before it returns; otherwise this wait would
    // end at once.
    QTRY_VERIFY(!f.state->isLoadingTransactions());
    QVERIFY(f.state->hasNextPage());
    const qsizetype before = f.requests(kTransactions);
    f.state->changeRecentPage(0);
    f.state->changeRecentPage(1);
    QCOMPARE(f.requests(kTransactions), before);
    const QString firstRow = f.state->transactions().first().createdAt;
    f.state->changeRecentPage(2);
    // The page number moves as soon as the change is accepted, before its rows arrive.
    QCOMPARE(f.state->page(), 2);
    // Loading: a second change waits, and the old rows stay listed.
    f.state->changeRecentPage(3);
    QCOMPARE(f.state->page(), 2);
    QCOMPARE(f.state->transactions().first().createdAt, firstRow);
    QTRY_VERIFY(!f.state->isLoadingTransactions());
    // The refused change to page 3 has sent nothing: the last request is still for page 2.
    QCOMPARE(f.session.service.requests("GET", kTransactions).last().queryValue(u"page"), u"2"_s);
    QVERIFY(f.state->transactions().first().createdAt != firstRow);
}

// Each row names the widget expected once loading has ended without a summary: the error view
// while still signed in, the login view after signing out.
void TestUsagePage::accountChangeEndsTheLoading_data()
{
    QTest::addColumn<bool>("signOut");
    QTest::addColumn<QString>("shown");
    QTest::newRow("organisation switched") << false << u"usage-error"_s;
    QTest::newRow("signed out and in again") << true << u"usage-login"_s;
}

void TestUsagePage::accountChangeEndsTheLoading()
{
    QFETCH(bool, signOut);
    QFETCH(QString, shown);
    Usage f;
    // Both answers are held back for 300 ms, so the account changes while the two loads are still
    // open.
    for (const char *path : {kSummary, kTransactions}) {
        f.session.service.route("GET", path, [](const RecordedRequest &) {
            FakeResponse response = FakeResponse::json({{"totals", {{"totalSpendUsd", 1}}}});
            response.delayMs = 300;
            return response;
        });
    }
    AppStringsScope scope(AppStrings::english());
    auto *page = new UsagePage(*f.session.controller, *f.service, f.clock, [](QWidget *) {});
    scope.setChild(page);
    scope.resize(900, 900);
    scope.show();
    // The page starts its load by itself. Waiting for the request makes sure the account change
    // meets a load in flight.
    QTRY_COMPARE(f.requests(kSummary), 1);
    QVERIFY(page->state().isLoadingSummary());
    if (signOut)
        awaitTask(f.session.controller->signOut());
    else
        awaitTask(f.session.controller->switchOrg(u"org-2"_s));
    // The answers for the old account are dropped, and with them the spinner.
    QTRY_VERIFY(!page->state().isLoadingSummary());
    QTRY_VERIFY(!page->state().isLoadingTransactions());
    // The service does answer with a total, so an empty summary here means that the old account's
    // answer was discarded and not merely late.
    QVERIFY(!page->state().summary());
    QTRY_VERIFY(page->findChild<QWidget *>(shown));
    if (signOut) {
        f.session.signIn();
        // Signing in again must not bring back the loading flag of the load that was abandoned.
        QVERIFY(!page->state().isLoadingSummary());
    }
}

// Failures end up in the state and not as exceptions, so awaiting reloadRange still returns
// normally. The summary and the transactions each record their own failure, and only a 402 for the
// summary sets billingRequired.
void TestUsagePage::summaryFailures()
{
    Usage f;
    f.session.service.route(
        "GET", kSummary, FakeResponse::error(402, u"billing_required"_s, u"Top up first"_s));
    f.session.service.route("GET", kTransactions, FakeResponse::error(500, u"down"_s, u"Down"_s));
    awaitTask(f.state->reloadRange(true));
    QVERIFY(f.state->summaryError());
    QVERIFY(f.state->summaryError()->billingRequired);
    QVERIFY(f.state->transactionsFailed());
    // The second failure has to replace the first one completely, or billingRequired would stay
    // set from the 402.
    f.session.service.route("GET", kSummary, FakeResponse::error(503, u"down"_s, u"Maintenance"_s));
    awaitTask(f.state->reloadRange(true));
    QVERIFY(!f.state->summaryError()->billingRequired);
    QCOMPARE(f.state->summaryError()->message, u"Maintenance"_s);
}

// Checks the outcome, the suggested name and the file itself, first as raw bytes and then through
// an independent CSV reader.
void TestUsagePage::exportWritesTheServedBytes()
{
    Usage f;
    QTemporaryDir folder;
    RecordingSaveDialog dialog;
    dialog.answer = folder.filePath(u"usage.csv"_s);
    const UsagePageState::ExportOutcome outcome = awaitTask(f.state->exportCsv(dialog.location()));
    QCOMPARE(outcome, UsagePageState::ExportOutcome::saved);
    // The suggested name carries both ends of the current range.
    QCOMPARE(dialog.suggested, QStringList{u"usage-2026-12-14-2026-12-20.csv"_s});
    QVERIFY(!f.state->isExporting());

    // Rows a CSV reader takes apart again, awkward fields included.
    const QByteArray written = read(*dialog.answer);
    // In the file the field is quoted because it holds a comma and quotes, and each inner quote is
    // doubled. The reader below must turn it back into the plain text.
    QVERIFY(written.contains("\"海报生成, \"\"夜景\"\"\""));
    QVERIFY(written.contains("\r\n"));
    QProcess python;
    // The script prints three lines: the number of rows, the third column of the row starting with
    // the Chinese text, and whether some sixth column holds a line break. Opening with newline=''
    // stops Python from translating line ends inside quoted fields.
    python.start(
        u"python3"_s,
        {u"-c"_s,
         u"import csv,sys;r=list(csv.reader(open(sys.argv[1],newline='',encoding='utf-8')));"
         "print(len(r));print([x for x in r if x[2].startswith('海报')][0][2]);"
         "print(any('\\n' in x[5] for x in r))"_s,
         *dialog.answer});
    // Also false when python3 could not be started, so this test needs it on the path.
    QVERIFY(python.waitForFinished(10000));
    const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split(u'\n');
    // One header row and two rows for each of the seven days make 15.
    QCOMPARE(lines.value(0).toInt(), 1 + 2 * 7);
    QCOMPARE(lines.value(1), u"海报生成, \"夜景\""_s);
    QCOMPARE(lines.value(2), u"True"_s);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{u"usage.csv"_s});
}

void TestUsagePage::exportCancelledSaysNothing()
{
    Usage f;
    RecordingSaveDialog dialog;
    QCOMPARE(awaitTask(f.state->exportCsv(dialog.location())),
             UsagePageState::ExportOutcome::cancelled);
    QVERIFY(!f.state->isExporting());
    // The dialog is asked before anything is fetched, so cancelling it costs no request.
    QCOMPARE(f.session.service.requests("GET", kTransactions).size(), 0);
}

void TestUsagePage::failedExportKeepsTheOldFile_data()
{
    QTest::addColumn<bool>("dropped");
    QTest::newRow("500") << false;
    // Part of the body arrives before the connection is cut, so an export that wrote straight into
    // the chosen file would already have destroyed the old one.
    QTest::newRow("dropped mid-body") << true;
}

void TestUsagePage::failedExportKeepsTheOldFile()
{
    QFETCH(bool, dropped);
    Usage f;
    // The match on export=csv limits this answer to the export; the paged list on the same path is
    // not affected.
    f.session.service.route("GET",
                            kTransactions,
                            FakeRouteMatch{.query = {{u"export"_s, u"csv"_s}}},
                            dropped ? FakeResponse::droppedAfter({"a,b\r\n"})
                                    : FakeResponse::error(500, u"down"_s, u"Down"_s));
    QTemporaryDir folder;
    const QString path = folder.filePath(u"usage.csv"_s);
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old export\r\n");
    old.close();
    RecordingSaveDialog dialog;
    dialog.answer = path;
    QCOMPARE(awaitTask(f.state->exportCsv(dialog.location())),
             UsagePageState::ExportOutcome::failed);
    QCOMPARE(read(path), QByteArray("old export\r\n"));
    // Hidden files are listed too, so a leftover temporary file with a leading dot would be
    // noticed.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{u"usage.csv"_s});
    QVERIFY(!f.state->isExporting());
}

void TestUsagePage::pageShowsTheSummary()
{
    Usage f;
    AppStringsScope scope(AppStrings::english());
    RecordingSaveDialog dialog;
    auto *page = new UsagePage(
        *f.session.controller, *f.service, f.clock, [](QWidget *) {}, dialog.location());
    scope.setChild(page);
    scope.resize(900, 900);
    scope.show();
    QTRY_VERIFY(page->findChild<QWidget *>(u"usage-summary-total"_s));
    QTRY_VERIFY(page->findChild<QAbstractButton *>(u"usage-preset-7d"_s));
    // Seven days is the preset chosen when the page opens.
    QVERIFY(page->findChild<QAbstractButton *>(u"usage-preset-7d"_s)->isChecked());
    QVERIFY(!page->findChild<QAbstractButton *>(u"usage-preset-1d"_s)->isChecked());
    QTRY_VERIFY(page->findChild<QPushButton *>(u"usage-previous"_s));
    // The first page has nothing before it.
    QVERIFY(!page->findChild<QPushButton *>(u"usage-previous"_s)->isEnabled());
    page->findChild<QAbstractButton *>(u"usage-preset-1d"_s)->click();
    // The button is looked up afresh on each try, so the test does not depend on the page keeping
    // the same widget across an update.
    QTRY_VERIFY(page->findChild<QAbstractButton *>(u"usage-preset-1d"_s) &&
                page->findChild<QAbstractButton *>(u"usage-preset-1d"_s)->isChecked());
    page->findChild<QPushButton *>(u"usage-export"_s)->click();
    // A one-day range starts and ends on the same date, so the name repeats it.
    QTRY_COMPARE(dialog.suggested, QStringList{u"usage-2026-12-20-2026-12-20.csv"_s});
    // The dialog has no answer, so this export is cancelled, and the button has to be usable again
    // afterwards.
    QTRY_VERIFY(page->findChild<QPushButton *>(u"usage-export"_s)->isEnabled());
    // Narrow: the cards stack, and the page settles.
    scope.resize(330, 700);
    QTest::qWait(200);
    QTRY_VERIFY(page->findChild<QWidget *>(u"usage-summary-total"_s));
}

void TestUsagePage::presetChipsEveryWay_data()
{
    QTest::addColumn<QString>("way");
    // One row for each way ButtonDrive knows of pressing a button, so a way added there is tested
    // here without a change.
    for (const QString &way : ButtonDrive::ways())
        QTest::newRow(qPrintable(way)) << way;
}

void TestUsagePage::presetChipsEveryWay()
{
    QFETCH(QString, way);
    Usage f;
    AppStringsScope scope(AppStrings::english());
    auto *page = new UsagePage(*f.session.controller, *f.service, f.clock, [](QWidget *) {});
    scope.setChild(page);
    scope.resize(900, 900);
    scope.show();
    QTRY_VERIFY(page->findChild<QAbstractButton *>(u"usage-preset-30d"_s));
    QVERIFY(ButtonDrive::drive(page->findChild<QAbstractButton *>(u"usage-preset-30d"_s), way));
    // Compared without waiting: the range changes within the press itself. Ten days of November
    // and twenty of December make the thirty.
    QCOMPARE(page->state().range(), (UsageRange{u"2026-11-21"_s, u"2026-12-20"_s}));
    QTRY_VERIFY(page->findChild<QAbstractButton *>(u"usage-preset-30d"_s) &&
                page->findChild<QAbstractButton *>(u"usage-preset-30d"_s)->isChecked());
    // The chosen chip again reloads its range, whichever way it is pressed.
    const qsizetype loads = f.requests(kSummary);
    QVERIFY(ButtonDrive::drive(page->findChild<QAbstractButton *>(u"usage-preset-30d"_s), way));
    QTRY_VERIFY(f.requests(kSummary) > loads);
    QTRY_VERIFY(page->findChild<QAbstractButton *>(u"usage-preset-30d"_s) &&
                page->findChild<QAbstractButton *>(u"usage-preset-30d"_s)->isChecked());
}

void TestUsagePage::chartModeEveryWay_data()
{
    // The rows are the same ways of pressing, so both tests share one table.
    presetChipsEveryWay_data();
}

void TestUsagePage::chartModeEveryWay()
{
    QFETCH(QString, way);
    UsageChart chart;
    // One series with 1.0 and then 2.0: the last row reads 2.0 by day and 1.0 + 2.0 = 3.0 when
    // cumulative. Going back to daily must give 2.0 again, which shows that the sums don't replace
    // the buckets.
    chart.setBuckets({{u"2026-12-01"_s, u"a"_s, 1.0}, {u"2026-12-02"_s, u"a"_s, 2.0}}, false);
    chart.resize(600, 400);
    chart.show();
    auto *cumulative = chart.findChild<QAbstractButton *>(u"usage-chart-cumulative"_s);
    QVERIFY(ButtonDrive::drive(cumulative, way));
    QCOMPARE(chart.mode(), UsageChartMode::cumulative);
    QCOMPARE(chart.data().rows.last().values, QList<double>{3.0});
    QVERIFY(ButtonDrive::drive(chart.findChild<QAbstractButton *>(u"usage-chart-daily"_s), way));
    QCOMPARE(chart.mode(), UsageChartMode::daily);
    QCOMPARE(chart.data().rows.last().values, QList<double>{2.0});
}

void TestUsagePage::sevenDaysChartEveryDayInsideTheAxis_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// Checks a week's chart at three levels: its data rows, the computed bar geometry and the painted
// pixels, in the light and the dark theme.
void TestUsagePage::sevenDaysChartEveryDayInsideTheAxis()
{
    QFETCH(bool, dark);
    Usage f;
    // A day the development service keeps quiet (the 22nd) is in the range.
    f.clock.setWallTime(QDateTime(QDate(2026, 12, 28), QTime(9, 0), Qt::UTC));
    const UsageRange range = f.state->resolvePreset(UsageRangePreset::sevenDays);
    const UsageSummary summary = awaitTask(f.service->loadSummary(range));
    AppStringsScope scope(AppStrings::english());
    auto *theme = new ThemeScope;
    theme->setTheme(
        VantleAppTheme::standard(dark ? VantleBrightness::Dark : VantleBrightness::Light));
    scope.setChild(theme);
    auto *chart = new UsageChart;
    // The chart sits inside the theme scope, so the lookup from the chart further down finds this
    // theme's colours.
    theme->setChild(chart);
    chart->setBuckets(summary.daily, summary.creditPack);
    scope.resize(900, 520);
    scope.show();
    // The geometry below is computed from the canvas width, which has to be the laid-out one by
    // then.
    QVERIFY(QTest::qWaitForWindowExposed(&scope));

    // The day without usage still gets a row, so the week has seven and starts on the 22nd.
    QCOMPARE(chart->data().rows.size(), 7);
    QCOMPARE(chart->data().rows.first().day, u"2026-12-22"_s);
    auto *canvas = chart->findChild<QWidget *>(u"usage-chart-canvas"_s);
    QVERIFY(canvas);
    const UsageChartGeometry geometry =
        UsageChartGeometry::compute(chart->data(), summary.creditPack, canvas->width());
    QSet<int> columns;
    // Grid lines are listed from the bottom up while y grows downwards, so the last line has the
    // smallest y.
    const qreal top = geometry.grid.last().y;
    const qreal bottom = geometry.grid.first().y;
    for (const UsageChartGeometry::Bar &bar : geometry.bars) {
        // Bars of one day share a centre, so the rounded centres count days and not bars. Seven
        // columns therefore need a bar for the quiet day too.
        columns.insert(qRound(bar.rect.center().x()));
        // The small tolerance allows for floating point rounding at the edges.
        QVERIFY2(bar.rect.top() >= top - 1e-6 && bar.rect.bottom() <= bottom + 1e-6,
                 qPrintable(u"bar from %1 to %2"_s.arg(bar.rect.top()).arg(bar.rect.bottom())));
    }
    QCOMPARE(columns.size(), 7);
    // What is painted: no bar colour above the top grid line, inside the canvas.
    const QImage shot = canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const VantleAppTheme &colours = ThemeScope::of(chart);
    QSet<QRgb> series;
    for (int index = 0; index < 6; ++index)
        series.insert(UsageChart::modelColor(colours, index).rgb());
    const qreal ratio = shot.devicePixelRatio();
    // Geometry is in logical units and the image in device pixels. With top at 10 and a ratio of
    // 2, the rows checked are 0 to 17; the one unit held back leaves out the edge of the grid
    // line.
    for (int y = 0; y < int((top - 1) * ratio); ++y) {
        for (int x = int(UsageChartGeometry::kLeft * ratio); x < shot.width(); ++x)
            QVERIFY2(!series.contains(shot.pixel(x, y)), qPrintable(u"at %1, %2"_s.arg(x).arg(y)));
    }
    // Every series its own colour, told apart from the others and from the card.
    const QColor card = colours.components.card.background;
    // Beginning with the card colour compares every series with the background as well as with the
    // series before it.
    QList<QColor> seen{card};
    for (int index = 0; index < 6; ++index) {
        const QColor colour = UsageChart::modelColor(colours, index);
        for (const QColor &other : seen) {
            // The distance is the largest difference in one channel: (200, 100, 50) and (190, 130,
            // 50) are 30 apart and pass.
            const int distance = std::max({std::abs(colour.red() - other.red()),
                                           std::abs(colour.green() - other.green()),
                                           std::abs(colour.blue() - other.blue())});
            QVERIFY2(distance >= 24, qPrintable(u"series %1"_s.arg(index)));
        }
        seen.append(colour);
    }
    // Pictures are written only when the variable is set, one for each theme row; a normal run
    // leaves no files.
    if (const QString dir = qEnvironmentVariable("KESTRIN_SHOTS_DIR"); !dir.isEmpty()) {
        QDir().mkpath(dir);
        scope.grab().save(dir + u"/usage-chart-%1.png"_s.arg(dark ? u"dark"_s : u"light"_s));
    }
}

QTEST_MAIN(TestUsagePage)
#include "tst_usage_page.moc"
