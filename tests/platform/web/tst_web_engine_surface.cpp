/*
 * Runs the real web engine to check that its process-wide preparation happens once, and that a
 * WebEngineSurface wires profile, page, view and owner together. The preparation outlives each
 * test, so the tests share it and their order matters. The surfaces are built per test on an owner
 * widget of their own.
 */
#include "platform/web/web_engine_runtime.h"
#include "platform/web/web_engine_surface.h"

#include "support/debug_print_capture.h"

#include <QApplication>
#include <QLayout>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlScheme>
#include <QWebEngineView>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Shared by all the tests, because the scheme of the first preparation is the one that stays
// registered for the process.
const QString kScheme = u"kestrin-surface-test"_s;

} // namespace

// The process set-up, made once when the first view is built, and the surface every web view
// stands on, against the real engine.
class TstWebEngineSurface : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Test slots run in the order declared. This one goes first because it counts the line printed
    // by the first preparation, which a later test could no longer see.
    void rootStartsTheEngineWithoutItsSandbox();
    void theFirstPreparationDecides();
    void surfaceIsOffTheRecordAndFillsItsOwner_data();
    void surfaceIsOffTheRecordAndFillsItsOwner();
    void madePageStandsOnTheProfile();
};

void TstWebEngineSurface::rootStartsTheEngineWithoutItsSandbox()
{
    if (::geteuid() != 0)
        QSKIP("needs a root user");
    // Nothing outside the program switches the sandbox off.
    QVERIFY(!qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"));
    // Capturing starts before the first call; the second call must add no sandbox line of its own.
    const DebugPrintCapture capture;
    WebEngineRuntime::prepare(kScheme);
    WebEngineRuntime::prepare(kScheme);
    QCOMPARE(capture.lines().filter(u"sandbox"_s).size(), 1);

    // The engine starts, and a page loads, in this process.
    QWidget owner;
    const WebEngineSurface surface(&owner, {.returnScheme = kScheme});
    QSignalSpy loaded(surface.page(), &QWebEnginePage::loadFinished);
    surface.page()->setHtml(u"<p>started</p>"_s);
    // The long timeout leaves room for the engine's own processes to start.
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, 30000);
    QCOMPARE(loaded.first().first().toBool(), true);
}

void TstWebEngineSurface::theFirstPreparationDecides()
{
    // Linked at start, as here, the engine makes the GL context itself; tst_lazy_libraries
    // covers the lazy case, where the preparation makes it.
    WebEngineRuntime::prepare(kScheme);
    WebEngineRuntime::prepare(u"kestrin-surface-later"_s);

    const QWebEngineUrlScheme registered = QWebEngineUrlScheme::schemeByName(kScheme.toLatin1());
    QCOMPARE(registered.name(), kScheme.toLatin1());
    QCOMPARE(registered.syntax(), QWebEngineUrlScheme::Syntax::Path);
    // For an unknown name schemeByName() returns a default scheme, whose name is empty.
    QVERIFY(QWebEngineUrlScheme::schemeByName("kestrin-surface-later").name().isEmpty());
}

void TstWebEngineSurface::surfaceIsOffTheRecordAndFillsItsOwner_data()
{
    QTest::addColumn<bool>("refuse");
    QTest::newRow("return scheme refused") << true;
    QTest::newRow("return scheme left alone") << false;
}

void TstWebEngineSurface::surfaceIsOffTheRecordAndFillsItsOwner()
{
    QFETCH(bool, refuse);
    QWidget owner;
    // The owner is declared before the surface, so it is still there when the surface is
    // destroyed.
    const WebEngineSurface surface(&owner, {.returnScheme = kScheme, .refuseReturnScheme = refuse});

    QVERIFY(surface.profile()->isOffTheRecord());
    // As a child of the owner, the profile is deleted with it at the latest.
    QCOMPARE(surface.profile()->parent(), &owner);
    QCOMPARE(surface.page()->profile(), surface.profile());
    QCOMPARE(surface.view()->page(), surface.page());
    QCOMPARE(owner.layout()->indexOf(surface.view()), 0);
    // A layout normally takes its margins from the style; zero margins let the view reach the
    // owner's edges.
    QCOMPARE(owner.layout()->contentsMargins(), QMargins());
    // A handler for the return scheme is installed on the profile only when the scheme is to be
    // refused.
    QCOMPARE(surface.profile()->urlSchemeHandler(kScheme.toLatin1()) != nullptr, refuse);
}

void TstWebEngineSurface::madePageStandsOnTheProfile()
{
    QWidget owner;
    QWebEngineProfile *given = nullptr;
    QWebEnginePage *made = nullptr;
    // The factory has to run inside the constructor, since both pointers are compared right after
    // it. It notes the profile it was handed and the page it returned, and the surface must use
    // that very page.
    const WebEngineSurface surface(
        &owner, {.returnScheme = kScheme, .makePage = [&](QWebEngineProfile *profile) {
                     given = profile;
                     made = new QWebEnginePage(profile, &owner);
                     return made;
                 }});

    QCOMPARE(given, surface.profile());
    QCOMPARE(surface.page(), made);
    QCOMPARE(surface.view()->page(), made);
}

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // Declared after the application, so the test object is destroyed while the application still
    // exists.
    TstWebEngineSurface test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_engine_surface.moc"
