/*
 * Feeds Qt application states and the quit notice into AppLifecycle and checks the resulting state
 * and the number of stateChanged signals. The starting state is set before the spy is attached, so
 * the counts cover only the transitions under test.
 */
#include "core/app_lifecycle.h"

#include <QSignalSpy>
#include <QTest>

using State = AppLifecycle::State;

class TestAppLifecycle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsApplicationState_data();
    void followsApplicationState();
    void detachedIsFinal();
    void testHookSetsState();
};

void TestAppLifecycle::followsApplicationState_data()
{
    QTest::addColumn<Qt::ApplicationState>("reported");
    QTest::addColumn<State>("expected");

    QTest::newRow("active") << Qt::ApplicationActive << State::resumed;
    QTest::newRow("inactive") << Qt::ApplicationInactive << State::inactive;
    QTest::newRow("suspended") << Qt::ApplicationSuspended << State::paused;
    QTest::newRow("hidden") << Qt::ApplicationHidden << State::hidden;
}

void TestAppLifecycle::followsApplicationState()
{
    QFETCH(Qt::ApplicationState, reported);
    QFETCH(State, expected);

    AppLifecycle lifecycle;
    // A start equal to the expected state would give no signal, so the "active" row starts hidden
    // and the other three start resumed.
    lifecycle.setStateForTesting(expected == State::resumed ? State::hidden : State::resumed);
    QSignalSpy spy(&lifecycle, &AppLifecycle::stateChanged);

    lifecycle.handleApplicationState(reported);
    QCOMPARE(lifecycle.state(), expected);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<State>(), expected);

    // The same report twice is no change, so the count stays at 1.
    lifecycle.handleApplicationState(reported);
    QCOMPARE(spy.count(), 1);
}

void TestAppLifecycle::detachedIsFinal()
{
    AppLifecycle lifecycle;
    lifecycle.handleApplicationState(Qt::ApplicationActive);
    QSignalSpy spy(&lifecycle, &AppLifecycle::stateChanged);

    lifecycle.handleAboutToQuit();
    // Both reports arrive after the quit and must be ignored; the single signal counted below is
    // the move to detached.
    lifecycle.handleApplicationState(Qt::ApplicationInactive);
    lifecycle.handleApplicationState(Qt::ApplicationActive);

    QCOMPARE(lifecycle.state(), State::detached);
    QCOMPARE(spy.count(), 1);
}

void TestAppLifecycle::testHookSetsState()
{
    AppLifecycle lifecycle;
    lifecycle.handleApplicationState(Qt::ApplicationActive);
    QSignalSpy spy(&lifecycle, &AppLifecycle::stateChanged);

    lifecycle.setStateForTesting(State::paused);
    // The hook signals like a real change, but a repeated value adds nothing, so two calls give
    // one signal.
    lifecycle.setStateForTesting(State::paused);

    QCOMPARE(lifecycle.state(), State::paused);
    QCOMPARE(spy.count(), 1);
}

QTEST_MAIN(TestAppLifecycle)
#include "tst_app_lifecycle.moc"
