/*
 * Checks how a page body picks its state, swaps the view for each state and treats the views it
 * drops. Kept views survive a change of state, while other views are hidden at once and deleted
 * later through the event loop. Tests therefore flush DeferredDelete events by hand and watch the
 * views through QPointer, which turns null on deletion. Scrolled content has its own path:
 * rebuilding it in place reuses the scroll area, but any break in between starts a new one.
 */
#include "platform/controls/state_page_body.h"

#include "core/strings/app_strings_scope.h"
#include "platform/controls/circular_progress_indicator.h"

#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;
using State = StatePageBody::State;

// Lets a State travel through a test data column, which QTest stores by meta type.
Q_DECLARE_METATYPE(StatePageBody::State)

namespace {

QCoro::Task<> noRefresh()
{
    co_return;
}

StatePageBody::Scrolled scrolledNamed(const QString &name)
{
    // The pull name is derived from the name, so "list" gives a scroll area "list" inside a view
    // "list-pull".
    return {.name = name, .pullName = name + u"-pull"_s, .refresh = [] {
                return noRefresh();
            }};
}

// A column taller than the body, so it scrolls.
QWidget *tallColumn(const QString &name)
{
    auto *column = new QWidget;
    column->setObjectName(name);
    column->setMinimumHeight(2000);
    return column;
}

// A body in a window of its own, shown.
struct Shown
{
    AppStringsScope window{AppStrings::english()};
    StatePageBody *body = new StatePageBody;

    Shown()
    {
        window.setChild(body);
        // At 300 high, a column of at least 2000 leaves far more than the 300 pixels of scrolling
        // that a test asks for.
        window.resize(400, 300);
        window.show();
    }
};

} // namespace

class TestStatePageBody : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stateFor_data();
    void stateFor();
    void keptViewsStayAcrossStates();
    void replacedViewGoesOnceTheClickIsOver();
    void invalidateAsksForANewView();
    void scrolledContentKeepsItsPlaceWhenRebuilt();
    void scrolledContentIsMadeAnewAfterAnotherState_data();
    void scrolledContentIsMadeAnewAfterAnotherState();
    void progressViewCentresASpinner();
};

void TestStatePageBody::stateFor_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<bool>("loading");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<State>("expected");
    // The rows set lower-ranked flags as well, which pins the order of the checks: signed out wins
    // over everything, then loaded, loading and failed, and empty is left when none of them
    // applies. Loaded and loading together give content, so a reload does not hide what is there.
    QTest::newRow("signed out, whatever else") << false << true << true << true << State::signIn;
    QTest::newRow("loaded while reloading") << true << true << true << true << State::content;
    QTest::newRow("loading") << true << false << true << true << State::progress;
    QTest::newRow("failed") << true << false << false << true << State::error;
    QTest::newRow("nothing, no failure") << true << false << false << false << State::empty;
}

void TestStatePageBody::stateFor()
{
    QFETCH(bool, signedIn);
    QFETCH(bool, loaded);
    QFETCH(bool, loading);
    QFETCH(bool, failed);
    QFETCH(State, expected);
    QCOMPARE(StatePageBody::stateFor(
                 {.signedIn = signedIn, .loaded = loaded, .loading = loading, .failed = failed}),
             expected);
}

void TestStatePageBody::keptViewsStayAcrossStates()
{
    Shown shown;
    QPointer<QWidget> login = new QWidget;
    QPointer<QWidget> content = new QWidget;
    shown.body->keep(State::signIn, login);
    shown.body->keep(State::content, content);
    shown.body->show(State::content);
    QCOMPARE(shown.body->state(), State::content);
    QCOMPARE(shown.body->view(), content.data());
    QVERIFY(content->isVisible());
    QVERIFY(!login->isVisible());
    shown.body->show(State::signIn);
    // Carries out any pending deleteLater now. If the body had dropped the kept content, the
    // pointer would be null on the next line.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(content);
    QVERIFY(!content->isVisible());
    QVERIFY(login->isVisible());
    QVERIFY(shown.body->shows(State::signIn));
}

void TestStatePageBody::replacedViewGoesOnceTheClickIsOver()
{
    Shown shown;
    auto *retry = new QPushButton(u"Retry"_s);
    QPointer<QWidget> error = retry;
    QPointer<QWidget> progress;
    // Captures locals by reference, which holds because the click below runs the handler before
    // this function returns.
    QObject::connect(retry, &QPushButton::clicked, shown.body, [&] {
        progress = new QWidget;
        // Replaces the view from inside a click on that very view. Deleting the button here would
        // leave Qt returning into a dead object, so the deletion has to wait.
        shown.body->show(State::progress, progress);
        // Still there for the rest of its own click.
        QVERIFY(error);
    });
    shown.body->show(State::error, retry);
    QTest::mouseClick(retry, Qt::LeftButton);
    QCOMPARE(shown.body->view(), progress.data());
    // Out of sight already, but alive until the deferred deletion is run on the next line.
    QVERIFY(error && error->isHidden());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!error);
    QVERIFY(progress && progress->isVisible());
}

void TestStatePageBody::invalidateAsksForANewView()
{
    Shown shown;
    shown.body->show(State::empty, new QWidget);
    QVERIFY(shown.body->shows(State::empty));
    QVERIFY(!shown.body->shows(State::error));
    // Leaves the state as it was but makes shows answer false, so a caller that builds a view only
    // when shows is false will build one again for the same state.
    shown.body->invalidate();
    QVERIFY(!shown.body->shows(State::empty));
    QCOMPARE(shown.body->state(), State::empty);
    shown.body->show(State::empty, new QWidget);
    QVERIFY(shown.body->shows(State::empty));
}

void TestStatePageBody::scrolledContentKeepsItsPlaceWhenRebuilt()
{
    Shown shown;
    QPointer<QWidget> first = tallColumn(u"first"_s);
    shown.body->showScrolled(first, scrolledNamed(u"list"_s));
    QScrollArea *scroll = shown.body->scrollArea();
    QVERIFY(scroll);
    QCOMPARE(scroll->objectName(), u"list"_s);
    QCOMPARE(shown.body->view()->objectName(), u"list-pull"_s);
    QVERIFY(!scroll->viewport()->autoFillBackground());
    QVERIFY(!first->autoFillBackground());
    // The range is known only once the column is laid out, and setValue would clamp 300 to a
    // smaller maximum.
    QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 300);
    scroll->verticalScrollBar()->setValue(300);
    QWidget *pull = shown.body->view();

    QPointer<QWidget> second = tallColumn(u"second"_s);
    shown.body->showScrolled(second, scrolledNamed(u"list"_s));
    // The scroll area and the view around it are the same objects as before; just the column
    // inside is exchanged.
    QCOMPARE(shown.body->scrollArea(), scroll);
    QCOMPARE(shown.body->view(), pull);
    QCOMPARE(scroll->widget(), second.data());
    QVERIFY(!second->autoFillBackground());
    // Read before the event loop runs again, so the place must already be kept when showScrolled
    // returns.
    QCOMPARE(scroll->verticalScrollBar()->value(), 300);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!first);
}

void TestStatePageBody::scrolledContentIsMadeAnewAfterAnotherState_data()
{
    QTest::addColumn<bool>("invalidated");
    QTest::newRow("another state between") << false;
    QTest::newRow("invalidated") << true;
}

void TestStatePageBody::scrolledContentIsMadeAnewAfterAnotherState()
{
    QFETCH(bool, invalidated);
    Shown shown;
    shown.body->showScrolled(tallColumn(u"first"_s), scrolledNamed(u"list"_s));
    QPointer<QScrollArea> scroll = shown.body->scrollArea();
    if (invalidated) {
        shown.body->invalidate();
    } else {
        shown.body->show(State::progress, new QWidget);
        // A view given to show is not scrolled, so there is no scroll area to hand out while it is
        // up.
        QVERIFY(!shown.body->scrollArea());
    }
    shown.body->showScrolled(tallColumn(u"second"_s), scrolledNamed(u"list"_s));
    QVERIFY(shown.body->scrollArea() != scroll);
    // The new area starts at the top, as no position is carried over from the old one.
    QCOMPARE(shown.body->scrollArea()->verticalScrollBar()->value(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!scroll);
}

void TestStatePageBody::progressViewCentresASpinner()
{
    Shown shown;
    QWidget *progress = StatePageBody::progressView(u"loading"_s);
    shown.body->show(State::progress, progress);
    auto *spinner = progress->findChild<CircularProgressIndicator *>();
    QVERIFY(spinner);
    QCOMPARE(progress->objectName(), u"loading"_s);
    QTRY_VERIFY(spinner->isVisible());
    const QPoint centre = spinner->geometry().center();
    // One pixel of slack for whole-number halves: QRect gives a 40 wide box at 0 the centre 19,
    // while 40 / 2 is 20.
    QVERIFY(qAbs(centre.x() - progress->width() / 2) <= 1);
    QVERIFY(qAbs(centre.y() - progress->height() / 2) <= 1);
}

QTEST_MAIN(TestStatePageBody)
#include "tst_state_page_body.moc"
