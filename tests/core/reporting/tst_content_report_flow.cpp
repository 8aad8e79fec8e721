/*
 * Drives the report button, dialog and toast with real mouse and key events in a shown window,
 * while a fake service records what is posted. All tests but the label one build a Window, which
 * signs in, nests the scopes that the widgets look up and waits for the hidden keys to load. A
 * click on the button opens the dialog, and a successful submit posts the report, hides the
 * content's keys, shows a toast and runs the button's callback. Opening and closing take turns of
 * the event loop, so tests wait with the QTRY macros and find the widgets again by object name for
 * each new dialog.
 */
#include "signed_in_session.h"

#include "core/reporting/content_report_scope.h"
#include "core/reporting/content_report_service.h"
#include "core/reporting/reported_content_controller.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "features/reporting/content_report_button.h"
#include "features/reporting/content_report_dialog.h"
#include "features/reporting/content_report_flow.h"
#include "platform/desktop/app_toast.h"
#include "platform/desktop/app_toast_view.h"
#include "platform/navigation/app_navigator.h"

#include "support/json_compare.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The storage key "img/1.png" appears in the controller as "media:img/1.png", which is the key the
// tests below check and hide.
ContentReportTarget imageTarget()
{
    ContentReportTarget target;
    target.surface = u"image_result"_s;
    target.reference = u"job-1"_s;
    target.content = Json{{"prompt", "a cat"}};
    target.storageKeys = {u"img/1.png"_s};
    return target;
}

// A signed-in window: strings, theme, the reporting scope and a root navigator whose page
// holds a report button.
struct Window
{
    // With withService false the scope gets a null service, while the controller and the service
    // object behind its loader still exist.
    explicit Window(bool withService = true, const AppStrings &texts = AppStrings::english())
        : strings(texts)
    {
        // Has to be in place before the controller is made, because its loader asks this route.
        // The empty list lets each test begin with nothing hidden.
        session.service.route(
            "GET", "/api/content-reports", FakeResponse::json({{"keys", Json::array()}}));
        session.signIn();
        reports = std::make_unique<ContentReportService>(*session.client);
        // The loader captures this raw pointer. It stays valid for the controller's whole life,
        // because reports is declared before controller and so is destroyed after it.
        ContentReportService *service = reports.get();
        controller = std::make_unique<ReportedContentController>(
            *session.controller, session.config.apiBaseUrl, *session.preferences, [service] {
                return service->loadHiddenKeys();
            });
        // The nesting is strings, theme, reporting scope, navigator, page, button. Lookups that
        // start at the button depend on it, as does find(), which searches downwards from strings.
        auto *theme = new ThemeScope;
        strings.setChild(theme);
        scope = new ContentReportScope(withService ? reports.get() : nullptr, controller.get());
        theme->setChild(scope);
        auto *root = new AppNavigator;
        scope->setChild(root);
        auto *page = new QWidget;
        auto *layout = new QVBoxLayout(page);
        // The first callback builds the target when the button asks for it; the second only
        // counts, so tests can tell a finished report from a cancelled one.
        button = new ContentReportButton([] { return imageTarget(); }, [this] { ++reported; });
        layout->addWidget(button);
        layout->addStretch();
        root->push(AppRoute::page(page, u"home"_s));
        strings.resize(900, 900);
        strings.show();
        strings.activateWindow();
        // Runs the event loop until the first load is over, so no test races with it.
        QTRY_VERIFY(controller->isLoaded());
    }

    // Null when no descendant has this name and type, which is how dialog() tells open from
    // closed.
    template <class T = QWidget> T *find(const QString &name) const
    {
        return strings.findChild<T *>(name);
    }

    QWidget *dialog() const { return find(u"content-report-dialog"_s); }

    // Members are destroyed in reverse order: strings goes first and takes its widgets with it,
    // while the controller, the service and the session they use still exist. Keep this order when
    // adding members.
    SignedInSession session;
    std::unique_ptr<ContentReportService> reports;
    std::unique_ptr<ReportedContentController> controller;
    AppStringsScope strings;
    ContentReportScope *scope = nullptr;
    ContentReportButton *button = nullptr;
    int reported = 0;
};

// Clicks a reason row on its label, where a user would.
void choose(QRadioButton *row)
{
    // Half the height serves for both coordinates: a row 24 high is clicked at (12, 12), near its
    // left edge. The row can be wider than its text, and a radio button need not react to clicks
    // on the empty part.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->height() / 2, row->height() / 2));
}

QString toastText()
{
    return AppToast::current() ? AppToast::current()->message() : QString();
}

} // namespace

class TestContentReportFlow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The current toast is shared by the whole process, so one left by an earlier test could
    // satisfy or break a check in the next.
    void init() { AppToast::hide(); }
    void reportAsAUserWould();
    void detailsStopAtTheLimitWhenTypedAndPasted();
    void aSubmitCannotBeInterrupted();
    void cancelSubmitsNothing();
    void withoutServiceShowsTheErrorToast();
    void anAccountSwitchBeforeSubmitSendsNothing();
    void isContentReportedFollowsTheController();
    void anAreaSendsItsOwnReport();
    void labelsFollowTheLanguage_data();
    void labelsFollowTheLanguage();
};

void TestContentReportFlow::reportAsAUserWould()
{
    Window w;
    // Answers in turn: the first POST fails with 500, the second succeeds.
    w.session.service.routeSequence("POST",
                                    "/api/content-reports",
                                    {FakeResponse::error(500, u"server_error"_s, u"Down"_s),
                                     FakeResponse::json({{"reported", true}})});

    QTest::mouseClick(w.button, Qt::LeftButton);
    QTRY_VERIFY(w.dialog());
    // The button stays disabled while its flow runs, so a second dialog can't be started.
    QVERIFY(!w.button->isEnabled());
    QCOMPARE(w.find<QLabel>(u"content-report-title"_s)->text(), u"Report AI content"_s);
    auto *submit = w.find<QPushButton>(u"content-report-submit"_s);
    QCOMPARE(submit->text(), u"Submit report"_s);
    // A reason is required: submit is enabled only once a row is chosen.
    QVERIFY(!submit->isEnabled());
    QCOMPARE(w.dialog()->findChildren<QRadioButton *>().size(), 7);

    choose(w.find<QRadioButton>(u"content-report-reason-other"_s));
    QVERIFY(submit->isEnabled());
    auto *details = w.find<QPlainTextEdit>(u"content-report-details"_s);
    details->setFocus();
    // The outer spaces must still be in the editor after the failed try, yet be trimmed in what is
    // posted: the service gets "blurry face".
    QTest::keyClicks(details, u"  blurry face "_s);

    QTest::mouseClick(submit, Qt::LeftButton);
    auto *error = w.find<QLabel>(u"content-report-error"_s);
    // A failure keeps the dialog open with the reason and the text as they were, so the user can
    // try again.
    QTRY_VERIFY(error->isVisible());
    QCOMPARE(error->text(), u"Could not submit the report. Please try again."_s);
    QVERIFY(w.find<QRadioButton>(u"content-report-reason-other"_s)->isChecked());
    QCOMPARE(details->toPlainText(), u"  blurry face "_s);
    QVERIFY(w.dialog());

    // The second try uses another reason and the same report id.
    choose(w.find<QRadioButton>(u"content-report-reason-self_harm"_s));
    QTest::mouseClick(submit, Qt::LeftButton);
    QTRY_VERIFY(!w.dialog());
    QTRY_COMPARE(w.reported, 1);
    QCOMPARE(toastText(), u"Report submitted for safety review."_s);
    QVERIFY(w.button->isEnabled());

    const QList<RecordedRequest> posts = w.session.service.requests("POST", "/api/content-reports");
    QCOMPARE(posts.size(), 2);
    QCOMPARE_JSON(posts[0].json()["id"], posts[1].json()["id"]);
    QCOMPARE_JSON(posts[0].json()["reason"], "other");
    QCOMPARE_JSON(posts[1].json()["reason"], "self_harm");
    QCOMPARE_JSON(posts[1].json()["details"], "blurry face");
    // The successful report also hid the content in the controller.
    QVERIFY(w.controller->isKnownHidden({u"media:img/1.png"_s}));

    // A new flow makes a new id.
    w.session.service.route(
        "POST", "/api/content-reports", FakeResponse::json({{"reported", true}}));
    QTest::mouseClick(w.button, Qt::LeftButton);
    QTRY_VERIFY(w.dialog());
    // The widgets are looked up afresh, because submit and details belonged to the dialog that has
    // closed.
    choose(w.find<QRadioButton>(u"content-report-reason-other"_s));
    QTest::mouseClick(w.find<QPushButton>(u"content-report-submit"_s), Qt::LeftButton);
    QTRY_VERIFY(!w.dialog());
    const QList<RecordedRequest> all = w.session.service.requests("POST", "/api/content-reports");
    QCOMPARE(all.size(), 3);
    QVERIFY(all[2].json()["id"] != all[0].json()["id"]);
}

void TestContentReportFlow::detailsStopAtTheLimitWhenTypedAndPasted()
{
    Window w;
    QTest::mouseClick(w.button, Qt::LeftButton);
    QTRY_VERIFY(w.dialog());
    auto *details = w.find<QPlainTextEdit>(u"content-report-details"_s);
    auto *counter = w.find<QLabel>(u"content-report-counter"_s);
    details->setFocus();
    QCOMPARE(counter->text(), u"0/1000"_s);

    // Four characters over the limit: the last four must be dropped as they are typed.
    QTest::keyClicks(details, QString(1004, u'a'));
    QCOMPARE(details->toPlainText(), QString(1000, u'a'));
    QCOMPARE(counter->text(), u"1000/1000"_s);

    details->clear();
    QTest::keyClicks(details, u"ab"_s);
    QGuiApplication::clipboard()->setText(QString(1200, u'z'));
    QTest::keyClick(details, Qt::Key_V, Qt::ControlModifier);
    // The paste is cut to fit, not refused: 2 typed characters leave room for 998 of the 1200
    // pasted.
    QCOMPARE(details->toPlainText(), u"ab"_s + QString(998, u'z'));
    QCOMPARE(counter->text(), u"1000/1000"_s);

    // A pair of surrogates across the limit is not split.
    details->clear();
    // 999 characters leave room for one UTF-16 unit, and the emoji needs two. Nothing is inserted,
    // so the text stays at 999 and doesn't end in half a pair.
    QTest::keyClicks(details, QString(999, u'a'));
    QGuiApplication::clipboard()->setText(u"😀"_s);
    QTest::keyClick(details, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(details->toPlainText(), QString(999, u'a'));
}

void TestContentReportFlow::aSubmitCannotBeInterrupted()
{
    Window w;
    // The 400 ms delay keeps the submit pending while the checks below run.
    w.session.service.route(
        "POST", "/api/content-reports", FakeResponse::json({{"reported", true}}).withDelay(400));
    QTest::mouseClick(w.button, Qt::LeftButton);
    QTRY_VERIFY(w.dialog());
    choose(w.find<QRadioButton>(u"content-report-reason-other"_s));
    QTest::mouseClick(w.find<QPushButton>(u"content-report-submit"_s), Qt::LeftButton);
    // Once the request has arrived the dialog is surely in its sending state, so the controls can
    // be checked.
    QTRY_COMPARE(w.session.service.requests("POST", "/api/content-reports").size(), 1);

    auto *cancel = w.find<QPushButton>(u"content-report-cancel"_s);
    QVERIFY(!cancel->isEnabled());
    QVERIFY(!w.find<QPushButton>(u"content-report-submit"_s)->isEnabled());
    QVERIFY(w.find<QPushButton>(u"content-report-submit"_s)->text().isEmpty());
    QVERIFY(!w.find<QRadioButton>(u"content-report-reason-sexual_content"_s)->isEnabled());
    // Escape goes to the focused widget, as a real key press would. Disabling the controls can
    // leave nothing focused, so the dialog is the fallback.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w.dialog(),
                    Qt::Key_Escape);
    // In the 900 by 900 window this is (896, 896), near the bottom right corner and outside the
    // dialog.
    const QPoint beside(w.strings.width() - 4, w.strings.height() - 4);
    // Sent to the native window and not to a widget, so Qt picks whatever lies under the point, as
    // it does for a user's click.
    QTest::mouseClick(w.strings.windowHandle(), Qt::LeftButton, {}, beside);
    // Gives a close that was wrongly accepted time to take effect; without the wait the next check
    // could pass too early.
    QTest::qWait(50);
    QVERIFY(w.dialog());

    // From here on the delayed answer arrives and the dialog closes by itself.
    QTRY_VERIFY(!w.dialog());
    QTRY_COMPARE(w.reported, 1);
}

void TestContentReportFlow::cancelSubmitsNothing()
{
    Window w;
    QTest::mouseClick(w.button, Qt::LeftButton);
    QTRY_VERIFY(w.dialog());
    choose(w.find<QRadioButton>(u"content-report-reason-other"_s));
    QTest::mouseClick(w.find<QPushButton>(u"content-report-cancel"_s), Qt::LeftButton);

    QTRY_VERIFY(!w.dialog());
    // The button is enabled again when the flow has ended, so the counts below are final.
    QTRY_VERIFY(w.button->isEnabled());
    QCOMPARE(w.session.service.requests("POST", "/api/content-reports").size(), 0);
    QCOMPARE(w.reported, 0);
    QVERIFY(toastText().isEmpty());
}

void TestContentReportFlow::withoutServiceShowsTheErrorToast()
{
    // Chinese is not the default, so the toast shows that its text comes from the strings scope
    // around the button.
    Window w(false, AppStrings::chinese());

    const ContentReportTarget target = imageTarget();
    // Called without a click on the button, which serves only as the place to look up the scopes.
    // The null service ends the flow with false.
    QCOMPARE(awaitTask(reportAppContent(w.button, target)), false);

    QCOMPARE(toastText(), u"举报提交失败，请稍后重试。"_s);
    QVERIFY(!w.dialog());
}

void TestContentReportFlow::anAccountSwitchBeforeSubmitSendsNothing()
{
    Window w;
    w.session.service.route(
        "POST", "/api/content-reports", FakeResponse::json({{"reported", true}}));
    QTest::mouseClick(w.button, Qt::LeftButton);
    QTRY_VERIFY(w.dialog());
    const QString shared = u"org-s"_s;
    // The organisation changes between opening the dialog and submitting. The POST route would
    // accept the report, so the client itself has to hold it back and show the error.
    awaitTask(w.session.controller->switchOrg(shared));

    choose(w.find<QRadioButton>(u"content-report-reason-other"_s));
    QTest::mouseClick(w.find<QPushButton>(u"content-report-submit"_s), Qt::LeftButton);

    QTRY_VERIFY(w.find<QLabel>(u"content-report-error"_s)->isVisible());
    QCOMPARE(w.session.service.requests("POST", "/api/content-reports").size(), 0);
}

void TestContentReportFlow::isContentReportedFollowsTheController()
{
    Window w;
    int changes = 0;
    ContentReportScope::onChanged(w.button, [&changes] { ++changes; });
    QVERIFY(!isContentReported(w.button, imageTarget()));

    const QStringList keys{u"media:img/1.png"_s};
    // Hides the key directly, without a report, so the answer below can only come from the
    // controller's state.
    awaitTask(w.controller->hide(keys));
    QVERIFY(isContentReported(w.button, imageTarget()));
    // Only the fact of a notification matters; the number of them is left open.
    QVERIFY(changes > 0);

    // This widget has no scope above it, so there is no controller to ask; the answer is false,
    // not an error.
    QWidget outside;
    QVERIFY(!isContentReported(&outside, imageTarget()));
    QCOMPARE(ContentReportScope::maybeOf(w.button), w.reports.get());
    QCOMPARE(ContentReportScope::readController(w.button), w.controller.get());
}

void TestContentReportFlow::anAreaSendsItsOwnReport()
{
    Window w;
    QStringList sent;
    std::optional<bool> result;
    // Takes the strings by value, so the coroutine holds its own copies, and finishes at once
    // after recording them.
    ContentReportSubmit submit = [&sent](QString reason, QString details) -> QCoro::Task<> {
        sent = {reason, details};
        co_return;
    };
    // The result comes only after the dialog is finished, so it is collected by a callback while
    // the test goes on to operate the dialog. With w.strings as the context, the callback is
    // dropped if that widget is destroyed first.
    QCoro::connect(askContentReport(w.button,
                                    {.title = u"Report this image"_s,
                                     .description = u"Tell us why."_s,
                                     .submit = std::move(submit)}),
                   &w.strings,
                   [&result](bool submitted) { result = submitted; });
    QTRY_VERIFY(w.dialog());
    QCOMPARE(w.find<QLabel>(u"content-report-title"_s)->text(), u"Report this image"_s);
    QCOMPARE(w.find<QLabel>(u"content-report-description"_s)->text(), u"Tell us why."_s);

    choose(w.find<QRadioButton>(u"content-report-reason-self_harm"_s));
    auto *details = w.find<QPlainTextEdit>(u"content-report-details"_s);
    details->setFocus();
    QTest::keyClicks(details, u" dark "_s);
    QTest::mouseClick(w.find<QPushButton>(u"content-report-submit"_s), Qt::LeftButton);
    QTRY_COMPARE(result, std::optional<bool>(true));
    // An area's own submit gets the text as typed, spaces included, unlike the report service's
    // post, where it arrives trimmed.
    QCOMPARE(sent, QStringList({u"self_harm"_s, u" dark "_s}));
    // The area sent it: nothing went to the report service, and no toast was shown.
    QVERIFY(w.session.service.requests("POST", "/api/content-reports").isEmpty());
    QCOMPARE(toastText(), QString());
}

void TestContentReportFlow::labelsFollowTheLanguage_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("submitted");
    QTest::addColumn<QString>("other");
    QTest::newRow("English") << false << u"Report AI content"_s
                             << u"Report submitted for safety review."_s << u"Other"_s;
    QTest::newRow("Chinese") << true << u"举报 AI 内容"_s << u"举报已提交，我们会进行安全审核。"_s
                             << u"其他"_s;
}

void TestContentReportFlow::labelsFollowTheLanguage()
{
    QFETCH(bool, chinese);
    QFETCH(QString, action);
    QFETCH(QString, submitted);
    QFETCH(QString, other);
    const AppStrings &strings = chinese ? AppStrings::chinese() : AppStrings::english();
    AppStringsScope scope(strings);
    auto *context = new QWidget;
    scope.setChild(context);
    QCOMPARE(contentReportActionLabel(context), action);
    QCOMPARE(contentReportSubmittedMessage(strings), submitted);
    QCOMPARE(contentReportReasonLabel(context, u"other"_s), other);
    // A reason without a label falls back to its own code, so the caller still has text to show.
    QCOMPARE(contentReportReasonLabel(context, u"unknown_reason"_s), u"unknown_reason"_s);
}

// A full QApplication is needed here, because the tests show widgets and use the focus and the
// clipboard.
QTEST_MAIN(TestContentReportFlow)
#include "tst_content_report_flow.moc"
