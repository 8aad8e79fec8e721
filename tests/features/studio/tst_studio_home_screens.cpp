/*
 * Drives the studio home in a real, shown window, pressing its buttons and typing in its dialogs,
 * and takes screenshots of its main states. HomeHarness builds the window, theme, navigator and
 * studio service; a test adds its own routes and settles the session first, then calls open() to
 * push the page. Widgets are looked up by object name each time they are needed, because dialogs
 * and pages come and go asynchronously. For the same reason most steps wait for the last one's
 * effect before the next press.
 */
#include "features/studio/shared/studio_service.h"
#include "features/studio/studio_confirm_dialog.h"
#include "features/studio/studio_creation_dialog.h"
#include "features/studio/studio_page.h"
#include "features/studio/studio_template_sheet.h"

#include "core/auth/auth_session_controller.h"
#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/controls/history_pagination_bar.h"
#include "platform/navigation/app_navigator.h"
#include "platform/reduced_motion.h"

#include "support/await_task.h"
#include "support/button_drive.h"
#include "support/dev_service/studio.h"
#include "support/dev_service_fixtures.h"
#include "support/session_fixture.h"
#include "support/test_paths.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Each shot is saved here as name, dash, row tag: the home shot of the dark Chinese row becomes
// home-dark-zh.png.
const QString kShots = u"/tmp/shots/studio"_s;

// The studio home in a window of its own over the development service's studio.
struct HomeHarness
{
    // Builds everything except the page, so a test can still change routes and sign in before
    // anything is requested. Strings wrap the theme and the theme wraps the navigator, so each
    // pushed page sits inside both.
    explicit HomeHarness(const AppStrings &texts = AppStrings::english(),
                         VantleBrightness brightness = VantleBrightness::Light)
        : window(texts)
    {
        theme = new ThemeScope(VantleAppTheme::standard(brightness));
        window.setChild(theme);
        navigator = new AppNavigator;
        theme->setChild(navigator);
        window.resize(1280, 1000);
        DevServiceFixtures fixtures;
        if (fixtures.load(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES)))
            registerStudioDevService(session.service, fixtures.area(u"studio"_s));
        studio = std::make_unique<StudioService>(*session.client);
    }

    // Call once the session is in the state under test. A failed QVERIFY in here returns only from
    // this helper, not from the test that called it, though the test is still recorded as failed.
    void open()
    {
        // The page gets references to the controller and the service and a callback that captures
        // this, so the harness must stay in place for as long as the page lives.
        page = new StudioPage({.session = *session.controller,
                               .studio = *studio,
                               .tavvi = nullptr,
                               .onLogin = [this] { ++logins; },
                               .clock = nullptr});
        navigator->push(AppRoute::page(page));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // Searches all descendants of the window, dialogs included. The result is null when nothing
    // has the name, and also when the widget with that name is not a T.
    template <typename T = QWidget> T *find(const QString &name) const
    {
        return window.findChild<T *>(name);
    }

    // Saves the window as it looks now. The tag comes from the current data row, so this belongs
    // in data-driven tests; without a row the file name would end in a bare dash.
    void shoot(const QString &name)
    {
        // Keeps the event loop running for a moment, so pending layout and painting are done
        // before the grab.
        QTest::qWait(150);
        QDir().mkpath(kShots);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        QVERIFY(window.grab().save(kShots + u'/' + name + u'-' + tag + u".png"_s));
    }

    // Declaration order matters here, since members are destroyed in reverse: the window goes
    // first with the widgets in it, then the service, and last the session whose client the
    // service was built on.
    SessionFixture session;
    std::unique_ptr<StudioService> studio;
    AppStringsScope window;
    ThemeScope *theme = nullptr;
    AppNavigator *navigator = nullptr;
    StudioPage *page = nullptr;
    int logins = 0;
};

// A button that was not found gives false instead of a null dereference, so the QVERIFY around the
// call reports the step that failed.
bool press(QAbstractButton *button, const QString &way)
{
    return button && ButtonDrive::drive(button, way);
}

} // namespace

// The whole studio home over the development service: driven as a user through every way a
// button is pressed, and shot in both themes and languages.
class TstStudioHomeScreens : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void drivenEveryWay_data();
    void drivenEveryWay();
    void creationDialogKeepsTheTitleOnFailure();
    void screenshots_data();
    void screenshots();
};

void TstStudioHomeScreens::init()
{
    // Set before each test and each data row, so that no step has to wait for animations.
    ReducedMotion::instance().setOverride(true);
}

// Runs after each row, even a failed one. The default locale is global to the process, so without
// the reset a Chinese screenshot row would leak into the rows after it.
void TstStudioHomeScreens::cleanup()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ReducedMotion::instance().setOverride(std::nullopt);
}

void TstStudioHomeScreens::drivenEveryWay_data()
{
    // One row for each way of pressing a button. newRow copies its tag, so the temporary made by
    // qPrintable is enough.
    QTest::addColumn<QString>("way");
    for (const QString &way : ButtonDrive::pressWays())
        QTest::newRow(qPrintable(way)) << way;
}

// Walks through the whole home once per way of pressing. Each row builds its own harness with
// freshly loaded fixtures, so the canvas deleted here is back for the next row.
void TstStudioHomeScreens::drivenEveryWay()
{
    QFETCH(QString, way);
    HomeHarness harness;
    harness.session.signIn();
    harness.open();
    QTRY_VERIFY(harness.find(u"studio-desktop-home"_s));

    // The story card opens the creation dialog; its Cancel closes it.
    QVERIFY(press(harness.find<QAbstractButton>(u"studio-create-story"_s), way));
    QTRY_VERIFY(harness.find<StudioCreationDialog>(u"studio-creation-dialog"_s));
    QVERIFY(press(harness.find<QPushButton>(u"studio-creation-cancel"_s), way));
    QTRY_VERIFY(!harness.find<StudioCreationDialog>(u"studio-creation-dialog"_s));

    // The canvas card opens the template sheet; a row leads to the dialog with its name.
    QVERIFY(press(harness.find<QAbstractButton>(u"studio-create-canvas"_s), way));
    QTRY_VERIFY(harness.find(u"studio-template-sheet"_s));
    QVERIFY(press(harness.find<QPushButton>(
                      StudioTemplateSheet::rowKey(StudioCanvasTemplate::videoRecreation)),
                  way));
    QTRY_VERIFY(harness.find<QLineEdit>(u"studio-creation-title"_s));
    // The dialog is prefilled with a title made for the template, "Video recreation canvas",
    // rather than starting empty.
    QCOMPARE(harness.find<QLineEdit>(u"studio-creation-title"_s)->text(),
             u"Video recreation canvas"_s);
    QVERIFY(press(harness.find<QPushButton>(u"studio-creation-cancel"_s), way));
    QTRY_VERIFY(!harness.find(u"studio-creation-dialog"_s));

    // Paging on fetches both kinds and shows the next six.
    auto *next = harness.find<QPushButton>(u"studio-history-next"_s);
    QVERIFY(next && next->isEnabled());
    QVERIFY(press(next, way));
    // Pages count from 0, so the second page is 1.
    QTRY_COMPARE(harness.page->recent()->state().page(), 1);
    // The paging must be over before stepping back, otherwise the next press would land in the
    // middle of a fetch.
    QTRY_VERIFY(!harness.page->recent()->state().loadingMore());
    QVERIFY(press(harness.find<QPushButton>(u"studio-history-previous"_s), way));
    QTRY_COMPARE(harness.page->recent()->state().page(), 0);

    // A canvas's delete button asks first; Delete removes it.
    QVERIFY(press(harness.find<QAbstractButton>(u"studio-delete-canvas-canvas-moodboard"_s), way));
    QTRY_VERIFY(harness.find(u"studio-confirm-dialog"_s));
    QVERIFY(press(harness.find<QPushButton>(u"studio-confirm-delete"_s), way));
    QTRY_VERIFY(!harness.find(u"studio-canvas-canvas-moodboard"_s));

    // The project's summary lists what goes with it; Cancel keeps it.
    QVERIFY(press(harness.find<QAbstractButton>(u"studio-delete-project-story-tide"_s), way));
    QTRY_VERIFY(harness.find(u"studio-confirm-dialog"_s));
    // Delete is enabled because this project may be deleted; a protected one gets the same
    // question with the button disabled.
    QVERIFY(harness.find<QPushButton>(u"studio-confirm-delete"_s)->isEnabled());
    QVERIFY(press(harness.find<QPushButton>(u"studio-confirm-cancel"_s), way));
    QTRY_VERIFY(!harness.find(u"studio-confirm-dialog"_s));
    QVERIFY(harness.find(u"studio-project-story-tide"_s));

    // A card opens its item; the home reloads when it closes.
    const qsizetype loads = harness.session.service.requests("GET", "/api/studio/projects").size();
    // The count taken just before covers every listing so far, so the last check can ask for a
    // rise without knowing how many loads the earlier steps caused.
    QVERIFY(press(harness.find<QAbstractButton>(u"studio-project-story-tide"_s), way));
    // Two routes: the home and, on top of it, the opened project. Popping the upper one uncovers
    // the home again.
    QTRY_COMPARE(harness.navigator->routes().size(), 2);
    QTRY_VERIFY(harness.find(u"studio-story-workspace"_s));
    harness.navigator->pop();
    QTRY_VERIFY(harness.session.service.requests("GET", "/api/studio/projects").size() > loads);
}

// A rejected creation must leave the dialog open, with the typed text untouched and editable and
// the server's message shown.
void TstStudioHomeScreens::creationDialogKeepsTheTitleOnFailure()
{
    HomeHarness harness;
    // Set after the harness has registered its own studio routes, so for this path the error
    // answer is the one that counts.
    harness.session.service.route(
        "POST", "/api/studio/projects", FakeResponse::error(422, u"invalid"_s, u"Title taken"_s));
    harness.session.signIn();
    harness.open();
    QTRY_VERIFY(harness.find(u"studio-desktop-home"_s));
    QTest::mouseClick(harness.find<QAbstractButton>(u"studio-create-story"_s), Qt::LeftButton);
    QTRY_VERIFY(harness.find<QLineEdit>(u"studio-creation-title"_s));
    auto *field = harness.find<QLineEdit>(u"studio-creation-title"_s);
    QCOMPARE(field->maxLength(), 200);
    // A blank name sends nothing.
    field->setText(u"   "_s);
    QTest::keyClick(field, Qt::Key_Return);
    // That something does not happen cannot be polled for, so the test gives a wrong request time
    // to show up and then counts.
    QTest::qWait(50);
    QCOMPARE(harness.session.service.requests("POST", "/api/studio/projects").size(), 0);
    // The title is trimmed only for the request: the field keeps "  Summer  " with its spaces
    // while the server receives "Summer".
    field->setText(u"  Summer  "_s);
    QTest::keyClick(field, Qt::Key_Return);
    // The label belongs to the dialog before any failure, so the wait is for it to become visible,
    // not for it to exist.
    QTRY_VERIFY(harness.find<QLabel>(u"studio-creation-error"_s)->isVisible());
    QCOMPARE(harness.find<QLabel>(u"studio-creation-error"_s)->text(), u"Title taken"_s);
    QCOMPARE(field->text(), u"  Summer  "_s);
    QVERIFY(field->isEnabled());
    // Taking the first request is right because the blank attempt above sent none; this is the one
    // for Summer.
    const RecordedRequest sent =
        harness.session.service.requests("POST", "/api/studio/projects").first();
    QCOMPARE(QString::fromStdString(sent.json()["title"].get<std::string>()), u"Summer"_s);
    // A click beside the dialog does not dismiss it.
    QTest::mouseClick(harness.window.windowHandle(), Qt::LeftButton, {}, QPoint(5, 990));
    QTest::qWait(50);
    QVERIFY(harness.find(u"studio-creation-dialog"_s));
}

void TstStudioHomeScreens::screenshots_data()
{
    // The row tags end up in the file names, so they must stay distinct: four rows of seven shots
    // give 28 images.
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("chinese");
    QTest::newRow("light-en") << false << false;
    QTest::newRow("dark-en") << true << false;
    QTest::newRow("light-zh") << false << true;
    QTest::newRow("dark-zh") << true << true;
}

void TstStudioHomeScreens::screenshots()
{
    QFETCH(bool, dark);
    QFETCH(bool, chinese);
    // The strings are handed to the harness, but code that formats with the default locale needs
    // this as well. It must happen before the page is built; cleanup() undoes it.
    if (chinese)
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    const AppStrings &texts = chinese ? AppStrings::chinese() : AppStrings::english();
    const VantleBrightness brightness = dark ? VantleBrightness::Dark : VantleBrightness::Light;
    {
        // The inner blocks destroy one harness, window included, before the next is built.
        HomeHarness harness(texts, brightness);
        // Initialising without signing in leaves the session signed out, which is what brings up
        // the login prompt.
        harness.session.initialize();
        harness.open();
        QTRY_VERIFY(harness.find(u"studio-login-required"_s));
        harness.shoot(u"login-required"_s);
    }
    {
        HomeHarness harness(texts, brightness);
        // Only the projects listing fails, and that alone puts the home into its error state.
        harness.session.service.route("GET",
                                      "/api/studio/projects",
                                      FakeResponse::error(503, u"down"_s, u"Studio is resting"_s));
        harness.session.signIn();
        harness.open();
        QTRY_VERIFY(harness.find(u"studio-error-state"_s));
        harness.shoot(u"error"_s);
    }
    HomeHarness harness(texts, brightness);
    harness.session.signIn();
    harness.open();
    QTRY_VERIFY(harness.find(u"studio-desktop-home"_s));
    harness.shoot(u"home"_s);
    QTest::mouseClick(harness.find<QAbstractButton>(u"studio-create-story"_s), Qt::LeftButton);
    QTRY_VERIFY(harness.find(u"studio-creation-dialog"_s));
    harness.shoot(u"creation-dialog"_s);
    // Dialogs and sheets are routes on the navigator, so pop() closes them without a button.
    // Waiting until the dialog is gone keeps it out of the next shot.
    harness.navigator->pop();
    QTRY_VERIFY(!harness.find(u"studio-creation-dialog"_s));
    QTest::mouseClick(harness.find<QAbstractButton>(u"studio-create-canvas"_s), Qt::LeftButton);
    QTRY_VERIFY(harness.find(u"studio-template-sheet"_s));
    harness.shoot(u"template-sheet"_s);
    harness.navigator->pop();
    QTRY_VERIFY(!harness.find(u"studio-template-sheet"_s));
    // Both delete questions are only photographed and then left unanswered or popped, so nothing
    // is removed along the way.
    QTest::mouseClick(harness.find<QAbstractButton>(u"studio-delete-canvas-canvas-moodboard"_s),
                      Qt::LeftButton);
    QTRY_VERIFY(harness.find(u"studio-confirm-dialog"_s));
    harness.shoot(u"delete-canvas"_s);
    harness.navigator->pop();
    QTRY_VERIFY(!harness.find(u"studio-confirm-dialog"_s));
    QTest::mouseClick(harness.find<QAbstractButton>(u"studio-delete-project-story-tide"_s),
                      Qt::LeftButton);
    QTRY_VERIFY(harness.find(u"studio-confirm-dialog"_s));
    harness.shoot(u"delete-project"_s);
}

// The class is declared in a .cpp file, so its moc output has to be included at the end of that
// same file.
QTEST_MAIN(TstStudioHomeScreens)
#include "tst_studio_home_screens.moc"
