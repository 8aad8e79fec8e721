/*
 * Drives AppNavigator in a real window and checks its route stack, focus, signals and the tasks
 * that push() returns. TestWindow supplies a root navigator with a home page already on it, so
 * depth starts at 1 and spies attached later do not see that first push. Tests push pages, dialogs
 * or popovers built by the helpers, remove them by button, key or call, and then look at what is
 * left. Widgets are found by object name, which the helpers derive from the route's name.
 * Completion of a pushed task is observed through awaitInto(), and only after the event loop has
 * run.
 */
#include "platform/navigation/app_navigator.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using Result = AppNavigator::Result;
using Kind = AppRoute::Kind;
using namespace Qt::StringLiterals;

namespace {

enum class Area { image, settings };
// The ways a route can leave the stack without its own pop() being called; each must still
// complete the task waiting on it.
enum class Removal { popUntil, popToFirst, replaced, widgetDeleted, navigatorDestroyed };

// Stores the task's result once it completes. The outer optional separates "still waiting" from
// "completed without a result", which is an empty Result inside a filled optional. Callers drop
// the returned task and the coroutine carries on by itself, so outcome must stay alive until the
// result has been written.
QCoro::Task<> awaitInto(QCoro::Task<Result> task, std::optional<Result> *outcome)
{
    *outcome = co_await std::move(task);
}

// A field, "OK" that pops with the field's text and "Cancel" that pops without a result.
QWidget *makeDialog(const QString &name)
{
    auto *dialog = new QWidget;
    // The name is the prefix for the child names too: "ask" gives "ask-field", "ask-ok" and
    // "ask-cancel".
    dialog->setObjectName(name);
    auto *layout = new QVBoxLayout(dialog);
    auto *field = new QLineEdit(dialog);
    field->setObjectName(name + QStringLiteral("-field"));
    auto *ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setObjectName(name + QStringLiteral("-ok"));
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(name + QStringLiteral("-cancel"));
    layout->addWidget(field);
    layout->addWidget(ok);
    layout->addWidget(cancel);
    // The navigator is looked up at the time of the click, because the dialog has no parent when
    // it is built and joins a navigator only when pushed. The button is also the connection's
    // context, so the connection ends with it.
    QObject::connect(
        ok, &QPushButton::clicked, ok, [ok, field] { AppNavigator::of(ok)->pop(field->text()); });
    QObject::connect(
        cancel, &QPushButton::clicked, cancel, [cancel] { AppNavigator::of(cancel)->pop(); });
    return dialog;
}

// A plain page with one label named after it, as "settings-label" for "settings". The label gives
// tests a widget inside the route from which to look up the route or its navigator.
QWidget *makePage(const QString &name)
{
    auto *page = new QWidget;
    page->setObjectName(name);
    auto *layout = new QVBoxLayout(page);
    auto *label = new QLabel(name, page);
    label->setObjectName(name + QStringLiteral("-label"));
    layout->addWidget(label);
    return page;
}

// Lets data rows choose the route type by value while the rest of the test stays the same.
AppRoute routeOfKind(Kind kind, QWidget *widget, const QString &name)
{
    switch (kind) {
    case Kind::page:
        return AppRoute::page(widget, name);
    case Kind::dialog:
        return AppRoute::dialog(widget, name);
    case Kind::popover:
        return AppRoute::popover(widget, name);
    }
    // Reached only for a value outside the three enumerators, since each case returns.
    return {};
}

// A window whose root navigator starts with a home page holding one button.
struct TestWindow
{
    QWidget window;
    // Created without a parent; adding it to the window's layout makes the window its owner, so
    // destroying a TestWindow destroys the navigator and its routes.
    AppNavigator *navigator = new AppNavigator;
    QPushButton *homeButton = nullptr;

    TestWindow()
    {
        auto *layout = new QVBoxLayout(&window);
        // Without margins the navigator fills the whole window.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(navigator);
        QWidget *home = makePage(QStringLiteral("home"));
        homeButton = new QPushButton(QStringLiteral("Open"), home);
        homeButton->setObjectName(QStringLiteral("home-button"));
        home->layout()->addWidget(homeButton);
        // This is the first route, the one that pop() refuses to remove.
        navigator->push(AppRoute::page(home, QStringLiteral("home")));
        window.resize(640, 480);
        // Shown here because isVisible() is false for any widget whose window is hidden, and tests
        // compare visibility.
        window.show();
    }

    // Needed before checking focus, as a widget has keyboard focus only while its window is
    // active. Returns false if the window system does not activate it in time.
    bool activate()
    {
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    // Searches the whole window, nested navigators included, and gives null when no child has that
    // name and type. A route that has been removed may therefore no longer be found.
    template <class T = QWidget> T *find(const QString &name) const
    {
        return window.findChild<T *>(name);
    }
};

} // namespace

class TestAppNavigator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void completesWithPoppedResult_data();
    void completesWithPoppedResult();
    void removedRouteCompletesWithoutResult_data();
    void removedRouteCompletesWithoutResult();
    void canPopAndOverlays_data();
    void canPopAndOverlays();
    void routeArguments();
    void escape_data();
    void escape();
    void focusMovesIntoRouteAndBack();
    void returnToFirstStopsAtRefusingRoute();
    void nestedNavigators();
};

void TestAppNavigator::completesWithPoppedResult_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("button");
    QTest::addColumn<Result>("expected");

    QTest::newRow("ok") << QStringLiteral("Ada") << QStringLiteral("ask-ok")
                        << Result(QStringLiteral("Ada"));
    // Confirming an empty field must stay distinguishable from cancelling, so the expected value
    // is a Result holding an empty string, not an empty Result.
    QTest::newRow("ok with empty text is still a result")
        << QString() << QStringLiteral("ask-ok") << Result(QString());
    QTest::newRow("cancel") << QStringLiteral("Ada") << QStringLiteral("ask-cancel") << Result();
}

void TestAppNavigator::completesWithPoppedResult()
{
    QFETCH(QString, typed);
    QFETCH(QString, button);
    QFETCH(Result, expected);

    TestWindow w;
    std::optional<Result> outcome;
    // The coroutine runs up to its first wait before the call returns, so the dialog is already in
    // place for the key and mouse input below.
    awaitInto(w.navigator->push(AppRoute::dialog(makeDialog(QStringLiteral("ask")))), &outcome);
    QTest::keyClicks(w.find<QLineEdit>(QStringLiteral("ask-field")), typed);
    QTest::mouseClick(w.find(button), Qt::LeftButton);

    // The route leaves the stack during the click itself, although its task has not completed yet.
    QCOMPARE(w.navigator->depth(), 1);
    // Resumed from the event loop, not from inside the click that popped.
    QVERIFY(!outcome);
    QTRY_VERIFY(outcome);
    QCOMPARE(*outcome, expected);
}

// The stack is home, area, dialog before each removal. Going back to home leaves 1, replacing the
// dialog keeps 3, and deleting its widget takes away one route and leaves 2. The 0 for the
// destroyed navigator is not compared, since there is nothing left to ask.
void TestAppNavigator::removedRouteCompletesWithoutResult_data()
{
    QTest::addColumn<Removal>("removal");
    QTest::addColumn<int>("depthAfter");

    QTest::newRow("popUntil") << Removal::popUntil << 1;
    QTest::newRow("popToFirst") << Removal::popToFirst << 1;
    QTest::newRow("replaced") << Removal::replaced << 3;
    QTest::newRow("widget deleted") << Removal::widgetDeleted << 2;
    QTest::newRow("navigator destroyed") << Removal::navigatorDestroyed << 0;
}

void TestAppNavigator::removedRouteCompletesWithoutResult()
{
    QFETCH(Removal, removal);
    QFETCH(int, depthAfter);

    // Held by pointer so that one case can destroy the window, and with it the navigator, while
    // the dialog's task is still waiting.
    auto w = std::make_unique<TestWindow>();
    w->navigator->push(AppRoute::page(makePage(QStringLiteral("area"))));
    std::optional<Result> outcome;
    QWidget *dialog = makeDialog(QStringLiteral("ask"));
    awaitInto(w->navigator->push(AppRoute::dialog(dialog)), &outcome);
    QCOMPARE(w->navigator->depth(), 3);

    switch (removal) {
    case Removal::popUntil:
        // Passes over the dialog and "area" and stops at the first route for which the predicate
        // is true, which stays on the stack.
        w->navigator->popUntil([](const AppRoute &route) { return route.name == u"home"; });
        break;
    case Removal::popToFirst:
        w->navigator->popToFirst();
        break;
    case Removal::replaced:
        w->navigator->pushReplacement(AppRoute::dialog(makeDialog(QStringLiteral("next"))));
        break;
    case Removal::widgetDeleted:
        // Bypasses the navigator, which has to notice that the widget is gone and drop its route.
        delete dialog;
        break;
    case Removal::navigatorDestroyed:
        w.reset();
        break;
    }

    if (w)
        QCOMPARE(w->navigator->depth(), depthAfter);
    QTRY_VERIFY(outcome);
    // The optional is filled but the Result in it is empty: the waiting code resumes as if the
    // user had cancelled.
    QCOMPARE(*outcome, Result());
}

// A page hides what lies below it, while dialogs and popovers leave it showing. With a page and
// then a dialog, home is hidden by r1, and r1 stays visible under r2.
void TestAppNavigator::canPopAndOverlays_data()
{
    QTest::addColumn<QList<Kind>>("pushed");
    QTest::addColumn<bool>("canPop");
    QTest::addColumn<QStringList>("visible");

    QTest::newRow("first only") << QList<Kind>{} << false << QStringList{u"home"_s};
    QTest::newRow("dialog") << QList<Kind>{Kind::dialog} << true << QStringList{u"home"_s, u"r1"_s};
    QTest::newRow("popover") << QList<Kind>{Kind::popover} << true
                             << QStringList{u"home"_s, u"r1"_s};
    QTest::newRow("page") << QList<Kind>{Kind::page} << true << QStringList{u"r1"_s};
    QTest::newRow("dialog over page")
        << QList<Kind>{Kind::page, Kind::dialog} << true << QStringList{u"r1"_s, u"r2"_s};
    QTest::newRow("popover over dialog") << QList<Kind>{Kind::dialog, Kind::popover} << true
                                         << QStringList{u"home"_s, u"r1"_s, u"r2"_s};
}

void TestAppNavigator::canPopAndOverlays()
{
    QFETCH(QList<Kind>, pushed);
    QFETCH(bool, canPop);
    QFETCH(QStringList, visible);

    TestWindow w;
    // Attached after home was pushed, so it counts only changes caused by the routes below.
    QSignalSpy canPopSpy(w.navigator, &AppNavigator::canPopChanged);
    QStringList names{u"home"_s};
    for (const Kind kind : pushed) {
        // The list already holds home, so the first pushed route is r1 and the second r2.
        const QString name = u"r"_s + QString::number(names.size());
        w.navigator->push(routeOfKind(kind, makePage(name), name));
        names.append(name);
    }

    QCOMPARE(w.navigator->canPop(), canPop);
    QCOMPARE(w.navigator->currentRoute()->name, names.last());
    for (const QString &name : std::as_const(names)) {
        QWidget *widget = w.find(name);
        QVERIFY(widget);
        QCOMPARE(widget->isVisible(), visible.contains(name));
        // Drawn inside the window, never as a window of its own.
        QVERIFY(!widget->isWindow());
        // Every route fills the navigator, overlays and hidden pages included, so an overlay's
        // widget covers the area beneath it.
        QCOMPARE(widget->geometry(), w.navigator->rect());
    }

    w.navigator->popToFirst();
    QVERIFY(!w.navigator->canPop());
    QVERIFY(w.find(u"home"_s)->isVisible());
    // The signal marks a change of value, not a push: the first push turns it true and
    // popToFirst() turns it false. A second route in between adds none, so both one and two pushed
    // routes give 2.
    QCOMPARE(canPopSpy.count(), canPop ? 2 : 0);
    // The first route cannot be popped; the call answers false and the depth stays 1.
    QVERIFY(!w.navigator->pop());
    QCOMPARE(w.navigator->depth(), 1);
}

void TestAppNavigator::routeArguments()
{
    TestWindow w;
    QSignalSpy pushed(w.navigator, &AppNavigator::routePushed);
    QSignalSpy popped(w.navigator, &AppNavigator::routePopped);
    w.navigator->push(AppRoute::page(
        makePage(u"settings"_s), u"settings"_s, QVariant::fromValue(Area::settings)));
    w.navigator->push(AppRoute::page(makePage(u"detail"_s), u"detail"_s));

    // The argument is looked up from a widget inside the route, and the route need not be on top:
    // settings lies under detail here.
    QCOMPARE(w.navigator->routeArgument(w.find(u"settings-label"_s)).value<Area>(), Area::settings);
    QVERIFY(!w.navigator->routeArgument(w.find(u"detail-label"_s)).isValid());
    // Home and detail were pushed without an argument, and the label below belongs to no route.
    // All three give an invalid QVariant.
    QVERIFY(!w.navigator->routeArgument(w.homeButton).isValid());
    QLabel outside;
    QVERIFY(!w.navigator->routeArgument(&outside).isValid());
    QVERIFY(w.navigator->isCurrent(w.find(u"detail-label"_s)));
    QVERIFY(!w.navigator->isCurrent(w.find(u"settings-label"_s)));

    // routes() lists from the first route to the current one.
    QStringList names;
    for (const AppRoute &route : w.navigator->routes())
        names.append(route.name);
    QCOMPARE(names, (QStringList{u"home"_s, u"settings"_s, u"detail"_s}));

    w.navigator->pop();
    // Two and not three, because home was pushed before the spy existed.
    QCOMPARE(pushed.count(), 2);
    QCOMPARE(pushed.at(0).at(0).value<AppRoute>().argument.value<Area>(), Area::settings);
    QCOMPARE(popped.count(), 1);
    QCOMPARE(popped.at(0).at(0).value<AppRoute>().name, u"detail"_s);
}

// Escape pops only a dismissible dialog or popover that allows it. A page stays even though it is
// dismissible and allows the pop.
void TestAppNavigator::escape_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("dismissible");
    QTest::addColumn<bool>("allowsPop");
    QTest::addColumn<bool>("popped");

    QTest::newRow("dialog") << Kind::dialog << true << true << true;
    QTest::newRow("popover") << Kind::popover << true << true << true;
    QTest::newRow("dialog that is not dismissible") << Kind::dialog << false << true << false;
    QTest::newRow("dialog refusing to pop") << Kind::dialog << true << false << false;
    QTest::newRow("page") << Kind::page << true << true << false;
}

void TestAppNavigator::escape()
{
    QFETCH(Kind, kind);
    QFETCH(bool, dismissible);
    QFETCH(bool, allowsPop);
    QFETCH(bool, popped);

    TestWindow w;
    int refusals = 0;
    // The same dialog content is used for the page row too, so only the kind of route differs.
    AppRoute route = routeOfKind(kind, makeDialog(u"ask"_s), u"ask"_s);
    route.dismissible = dismissible;
    route.allowPop = [allowsPop] {
        return allowsPop;
    };
    route.onPopRefused = [&refusals] {
        ++refusals;
    };
    w.navigator->push(route);

    // Sent to the field and not to the route's widget, so the key has to be picked up from a child
    // of the route.
    QTest::keyClick(w.find(u"ask-field"_s), Qt::Key_Escape);

    QCOMPARE(w.navigator->depth(), popped ? 1 : 2);
    // A refusing route is asked once, so it can ask about unsaved work itself.
    QCOMPARE(refusals, kind != Kind::page && dismissible && !allowsPop ? 1 : 0);
}

void TestAppNavigator::focusMovesIntoRouteAndBack()
{
    TestWindow w;
    // Focus checks below would fail in an inactive window even if the navigator did its work.
    QVERIFY(w.activate());
    w.homeButton->setFocus();
    QVERIFY(w.homeButton->hasFocus());

    w.navigator->push(AppRoute::dialog(makeDialog(u"ask"_s)));
    auto *field = w.find<QLineEdit>(u"ask-field"_s);
    // Pushing moves the focus to the dialog's first field at once, with no event loop turn in
    // between.
    QVERIFY(field->hasFocus());

    // Tab goes round the dialog and never reaches the page below it.
    const QStringList order{u"ask-ok"_s, u"ask-cancel"_s, u"ask-field"_s, u"ask-ok"_s};
    // Starting in the field, three steps visit OK, Cancel and the field again; the fourth shows
    // that the round repeats and leaves the focus on OK.
    for (const QString &expected : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), expected);
    }
    // Backwards from OK leads to the field.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget()->objectName(), u"ask-field"_s);

    QTest::keyClick(field, Qt::Key_Escape);
    // The button that had focus before the push gets it back once the dialog is gone.
    QVERIFY(w.homeButton->hasFocus());
}

void TestAppNavigator::returnToFirstStopsAtRefusingRoute()
{
    TestWindow w;
    bool unsavedWork = true;
    int asked = 0;
    AppRoute editor = AppRoute::page(makePage(u"editor"_s), u"editor"_s);
    // Captured by reference, so changing the flag after the push changes the answer of the route
    // already on the stack.
    editor.allowPop = [&unsavedWork] {
        return !unsavedWork;
    };
    editor.onPopRefused = [&asked] {
        ++asked;
    };
    w.navigator->push(editor);
    w.navigator->push(AppRoute::page(makePage(u"detail"_s), u"detail"_s));

    // What "Create Chat" does: pop until the first route or one that refuses, then ask it.
    w.navigator->popUntil([](const AppRoute &route) { return !route.allowsPop(); });
    // The detail page was popped and the editor stayed. popUntil() only evaluated the predicate,
    // so onPopRefused has not run yet and the single call counted below comes from maybePop().
    QCOMPARE(w.navigator->currentRoute()->name, u"editor"_s);
    QVERIFY(!w.navigator->maybePop());
    QCOMPARE(asked, 1);
    QCOMPARE(w.navigator->depth(), 2);

    // With nothing unsaved the same call pops the editor and leaves the refusal count at 1.
    unsavedWork = false;
    QVERIFY(w.navigator->maybePop());
    QCOMPARE(w.navigator->currentRoute()->name, u"home"_s);
    QCOMPARE(asked, 1);
}

void TestAppNavigator::nestedNavigators()
{
    TestWindow w;
    QWidget *shell = makePage(u"shell"_s);
    // The inner navigator lives in a page of the root navigator, so a widget in it has two
    // navigators above it.
    auto *content = new AppNavigator(shell);
    shell->layout()->addWidget(content);
    w.navigator->push(AppRoute::page(shell, u"shell"_s));
    // Pushed before the spies are attached; it is the content navigator's first route and the one
    // it cannot pop.
    content->push(AppRoute::page(makePage(u"chat-home"_s), u"chat-home"_s));
    QSignalSpy rootNotifications(w.navigator, &AppNavigator::navigationChanged);
    QSignalSpy contentNotifications(content, &AppNavigator::navigationChanged);

    content->push(
        AppRoute::page(makePage(u"image"_s), u"image"_s, QVariant::fromValue(Area::image)));
    w.navigator->push(AppRoute::dialog(makeDialog(u"ask"_s)));

    QWidget *areaLabel = w.find(u"image-label"_s);
    QWidget *dialogField = w.find(u"ask-field"_s);
    // of() gives the nearest navigator and rootOf() the outermost. They differ for the image
    // label, inside the content navigator, and agree for the dialog, which the root holds itself.
    QCOMPARE(AppNavigator::of(areaLabel), content);
    QCOMPARE(AppNavigator::rootOf(areaLabel), w.navigator);
    QCOMPARE(AppNavigator::of(dialogField), w.navigator);
    QCOMPARE(AppNavigator::rootOf(dialogField), w.navigator);
    // A navigator counts as its own nearest one, so the search starts at the given widget and not
    // at its parent.
    QCOMPARE(AppNavigator::of(content), content);
    QCOMPARE(AppNavigator::rootOf(w.navigator), w.navigator);
    QLabel outside;
    QVERIFY(!AppNavigator::of(&outside));
    QVERIFY(!AppNavigator::rootOf(&outside));
    QCOMPARE(AppNavigator::of(areaLabel)->routeArgument(areaLabel).value<Area>(), Area::image);

    // The root hears both navigators, the content navigator only itself.
    QCOMPARE(rootNotifications.count(), 2);
    // The argument names the navigator that changed, so a listener on the root can tell the image
    // push from the dialog push.
    QCOMPARE(rootNotifications.at(0).at(0).value<AppNavigator *>(), content);
    QCOMPARE(rootNotifications.at(1).at(0).value<AppNavigator *>(), w.navigator);
    QCOMPARE(contentNotifications.count(), 1);

    // Back goes to the root first, then to the content navigator.
    QVERIFY(w.navigator->canPop());
    // Removes the dialog only; the shell with its content navigator and the image page stays as it
    // was.
    QVERIFY(w.navigator->maybePop());
    QCOMPARE(w.navigator->currentRoute()->name, u"shell"_s);
    QVERIFY(content->canPop());
    QVERIFY(content->maybePop());
    // Only chat-home is left in the content navigator, while the shell itself could still be
    // popped from the root.
    QVERIFY(!content->canPop());
}

QTEST_MAIN(TestAppNavigator)
#include "tst_app_navigator.moc"
