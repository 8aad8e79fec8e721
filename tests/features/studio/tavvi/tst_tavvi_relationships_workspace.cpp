/*
 * Opens the relationships editor from a running workspace page and checks that an edited list
 * reaches the workspace's draft when it is applied, or is dropped if the workspace is locked by
 * then. Harness signs in, fetches the session and project from the development service, and shows
 * the page in a window. Each data row picks the section whose button opens the editor and whether
 * the lock is set after the apply click. Lists are compared as serialised bytes captured before
 * and during the edit.
 */
#include "tavvi_test_support.h"

#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_service.h"
#include "features/studio/tavvi/tavvi_desktop_section.h"
#include "features/studio/tavvi/tavvi_relationships.h"
#include "features/studio/tavvi/tavvi_relationships_state.h"
#include "features/studio/tavvi/tavvi_workspace_page.h"
#include "features/studio/tavvi/tavvi_workspace_page_state.h"

#include "core/auth/auth_session_controller.h"
#include "core/detached_task.h"
#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/navigation/app_navigator.h"

#include "support/await_task.h"
#include "support/dev_service/tavvi.h"
#include "support/dev_service_fixtures.h"
#include "support/session_fixture.h"
#include "support/test_paths.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace TavviTestSupport;

namespace {

const QString kPersonal = u"personal-1"_s;

// The workspace of the fixture project in a window over the development service.
struct Harness
{
    Harness() : window(AppStrings::english())
    {
        DevServiceFixtures fixtures;
        // The service's answers have to be registered before the sign-in and the requests below,
        // which read from them.
        if (fixtures.load(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES)))
            registerTavviDevService(session.service, fixtures.area(u"tavvi"_s));
        session.setMemberships(Json::array({SessionFixture::membership(kPersonal, u"personal"_s)}));
        session.signIn();
        tavvi = std::make_shared<TavviService>(*session.client, *session.preferences);
        theme = new ThemeScope(VantleAppTheme::standard(VantleBrightness::Light));
        window.setChild(theme);
        navigator = new AppNavigator;
        theme->setChild(navigator);
        window.resize(1280, 820);
        // A plain page goes in first, so the workspace is pushed on top of another route instead
        // of being the navigator's bottom one.
        navigator->push(AppRoute::page(new QWidget));
        window.show();
        QApplication::setActiveWindow(&window);
        const TavviSession tavviSession = awaitTask(tavvi->session(kPersonal));
        const TavviProject project = awaitTask(tavvi->project(kPersonal, u"dev-tavvi-lantern"_s));
        page = new TavviWorkspacePage(project, tavviSession, tavvi, *session.controller);
        navigator->push(TavviWorkspacePage::route(page));
        // The page loads asynchronously, and the test reads its draft straight after construction,
        // so the event loop runs here until loading ends.
        QTRY_VERIFY(!page->state().loading());
    }

    // Null while no editor is open. The test relies on both answers: it waits for a page after
    // opening and for null after applying.
    TavviRelationshipsPage *editor() const
    {
        return navigator->findChild<TavviRelationshipsPage *>();
    }

    // Declared first and so destroyed last, because the service and the workspace page are built
    // from its client, preferences and controller.
    SessionFixture session;
    std::shared_ptr<TavviService> tavvi;
    AppStringsScope window;
    ThemeScope *theme = nullptr;
    AppNavigator *navigator = nullptr;
    QPointer<TavviWorkspacePage> page;
};

// Serialising the list lets whole relationship lists be compared by content in one QCOMPARE.
QByteArray relationshipsOf(const Json &draft)
{
    return text(tavviAt(tavviAt(draft, "webDetails"), "relationships"));
}

} // namespace

class TestTavviRelationshipsWorkspace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void appliedListReachesTheDraftUnlessLocked_data();
    void appliedListReachesTheDraftUnlessLocked();
};

void TestTavviRelationshipsWorkspace::appliedListReachesTheDraftUnlessLocked_data()
{
    QTest::addColumn<bool>("fromScript");
    QTest::addColumn<bool>("lockedAfterApply");
    QTest::newRow("stored") << false << false;
    // The edit is applied as in the first row, yet the draft must still equal its earlier bytes.
    QTest::newRow("a locked workspace drops it") << false << true;
    QTest::newRow("opened from the script pane") << true << false;
}

void TestTavviRelationshipsWorkspace::appliedListReachesTheDraftUnlessLocked()
{
    QFETCH(bool, fromScript);
    QFETCH(bool, lockedAfterApply);
    Harness h;
    const QByteArray before = relationshipsOf(h.page->state().draft());
    if (fromScript)
        h.page->state().selectDesktopSection(TavviDesktopSection::script, 0, 0);
    else
        h.page->state().selectDesktopSection(TavviDesktopSection::characters, 1);
    // The shown button: the other stage's may linger until its card is deleted.
    const auto shown = [&h]() -> QPushButton * {
        for (QPushButton *button :
             h.navigator->findChildren<QPushButton *>(u"tavvi-relationships"_s)) {
            if (button->isVisible())
                return button;
        }
        return nullptr;
    };
    QTRY_VERIFY(shown());
    // Looked up again once the wait has succeeded, since the wait only proves that a visible
    // button exists.
    QPushButton *open = shown();
    // Confirms which pane the button came from: a script widget under the same parent is expected
    // in the script row and in no other.
    QCOMPARE(open->parentWidget()->findChild<QWidget *>(u"tavvi-script"_s) != nullptr, fromScript);
    QTRY_VERIFY(open->isEnabled());
    QTest::mouseClick(open, Qt::LeftButton);
    QTRY_VERIFY(h.editor());
    TavviRelationshipsPage *editor = h.editor();
    // The picture is taken in the "stored" row alone, after pending events have let the newly
    // opened editor lay out and paint.
    if (!lockedAfterApply && !fromScript) {
        QDir().mkpath(u"/tmp/shots/tavvi-relationships"_s);
        QCoreApplication::processEvents();
        QVERIFY(h.window.grab().save(u"/tmp/shots/tavvi-relationships/workspace-lantern.png"_s));
    }
    // The page works on its own copy: deleting the first entry leaves the draft alone.
    QVERIFY(editor->state().remove(0));
    QCOMPARE(relationshipsOf(h.page->state().draft()), before);
    // Captured before the click, because applying closes the editor and its state goes with it.
    const QByteArray edited = text(editor->state().edges());
    QTest::mouseClick(editor->findChild<QPushButton *>(u"tavvi-relationship-apply"_s),
                      Qt::LeftButton);
    // Locked between the page's closing and the workspace taking its result.
    if (lockedAfterApply)
        h.page->state().setReporting(true);
    QTRY_VERIFY(!h.editor());
    // Gives the workspace a turn to take the result. Without it, the locked row could pass merely
    // because nothing had been delivered yet.
    QCoreApplication::processEvents();
    QCOMPARE(relationshipsOf(h.page->state().draft()), lockedAfterApply ? before : edited);
}

QTEST_MAIN(TestTavviRelationshipsWorkspace)
#include "tst_tavvi_relationships_workspace.moc"
