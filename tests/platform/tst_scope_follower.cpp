/*
 * Tests when a follower calls back for the widget it watches: when a strings or theme scope above
 * changes, when the widget is placed or shown, and when an ancestor carries it elsewhere. Probes
 * sit in small widget trees, each test causes one event after another, and call counts plus the
 * values seen tell what was heard. Building a probe in place counts as no call, so counts start
 * from zero. The last tests cover lifetimes: widgets, followers and scopes that go in unusual
 * orders.
 */
#include "platform/scope_follower.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"

#include <QTest>

#include <memory>

namespace {

const VantleAppTheme kLight = VantleAppTheme::standard(VantleBrightness::Light);
const VantleAppTheme kDark = VantleAppTheme::standard(VantleBrightness::Dark);

// A plain value, so a test can copy the counts before an event and compare afterwards.
struct Calls
{
    int texts = 0;
    int style = 0;
    int any = 0;
};

// A widget following its scopes with the callbacks it is given, counting their calls and
// what they saw.
class Probe : public QWidget
{
public:
    // Bit values, so that callbacks can be combined with `|`.
    enum Callback { texts = 0x1, style = 0x2, any = 0x4 };

    explicit Probe(int callbacks, QWidget *parent = nullptr, ScopeFollower::Options options = {})
        : QWidget(parent), m_scopes(this, counting(callbacks), options)
    {}

    Calls calls;
    // Tables are told apart by address. Null until the first texts callback, as the brightness
    // below is empty until the first style one.
    const AppStrings *seenTable = nullptr;
    std::optional<VantleBrightness> seenBrightness;

private:
    // Sets only the callbacks whose bit is given and leaves the others empty. The lambdas capture
    // `this`, so they must not outlive the probe.
    ScopeFollower::Callbacks counting(int callbacks)
    {
        ScopeFollower::Callbacks follow;
        if (callbacks & texts) {
            follow.texts = [this] {
                ++calls.texts;
                // Looked up at the time of the call, so the probe records what is in scope while
                // the callback runs, not merely that it ran.
                seenTable = &strings(this);
            };
        }
        if (callbacks & style) {
            follow.style = [this] {
                ++calls.style;
                seenBrightness = ThemeScope::of(this).brightness;
            };
        }
        if (callbacks & any)
            follow.any = [this] {
                ++calls.any;
            };
        return follow;
    }

    // Declared last, so it is built after the counters its callbacks write to and destroyed before
    // them.
    ScopeFollower m_scopes;
};

// Two windows, each a strings scope around a theme scope around a content widget.
struct TwoWindows
{
    struct Window
    {
        Window(const AppStrings &table, const VantleAppTheme &theme)
            : strings(table), theme(new ThemeScope(theme)), content(new QWidget)
        {
            // The constructor's parameter hides the member of the same name, hence `this->`.
            strings.setChild(this->theme);
            this->theme->setChild(content);
        }
        AppStringsScope strings;
        ThemeScope *theme;
        QWidget *content;
    };

    // The windows differ in both language and theme, so a move from one to the other changes both
    // values.
    Window first{AppStrings::english(), kLight};
    Window second{AppStrings::chinese(), kDark};
};

// Takes a widget it does not own out of the tree when it goes, as a page hands a player's view
// back: the scopes above may be half destroyed by then.
class Releaser : public QWidget
{
public:
    explicit Releaser(QWidget *parent) : QWidget(parent) {}
    // Runs before QWidget's destructor deletes the remaining children, so the released widget
    // escapes deletion and its owner can still free it. The QPointer is null if that widget went
    // earlier.
    ~Releaser() override
    {
        if (released)
            released->setParent(nullptr);
    }

    QPointer<QWidget> released;
};

} // namespace

class TestScopeFollower : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsTheTableInScope();
    void themeChangeRefreshesStyle();
    void oneRefreshForBoth();
    void ownPlacementRefreshesEveryCallback_data();
    void ownPlacementRefreshesEveryCallback();
    void reparentedWidgetLeavesTheOldScope_data();
    void reparentedWidgetLeavesTheOldScope();
    void movedAncestorIsFollowed_data();
    void movedAncestorIsFollowed();
    void movedNearerScopeChangesTheFartherOne();
    void onlyOnChangeSkipsEqualValues();
    void polishedWidgetWaitsForItsPolish();
    void nothingAfterTheWidgetIsGone();
    void callbackMayDeleteTheWidget();
    void scopesBeingDestroyedAreLeftSafely();
};

void TestScopeFollower::followsTheTableInScope()
{
    AppStringsScope scope(AppStrings::english());
    // The plain widget between puts the scope two levels up, so the follower cannot just look at
    // its parent.
    auto *probe = new Probe(Probe::texts | Probe::style, new QWidget(&scope));

    scope.setStrings(AppStrings::chinese());
    QCOMPARE(probe->calls.texts, 1);
    QCOMPARE(probe->seenTable, &AppStrings::chinese());
    // The scope emits nothing for the same table.
    scope.setStrings(AppStrings::chinese());
    QCOMPARE(probe->calls.texts, 1);
    QCOMPARE(probe->calls.style, 0);
}

void TestScopeFollower::themeChangeRefreshesStyle()
{
    ThemeScope scope(kLight);
    auto *probe = new Probe(Probe::texts | Probe::style, new QWidget(&scope));

    scope.setTheme(kDark);
    QCOMPARE(probe->calls.style, 1);
    QCOMPARE(probe->seenBrightness, VantleBrightness::Dark);
    QCOMPARE(probe->calls.texts, 0);
}

void TestScopeFollower::oneRefreshForBoth()
{
    TwoWindows windows;
    // `any` answers to either scope and `texts` to strings alone, so the theme change below raises
    // only the first count.
    auto *probe = new Probe(Probe::any | Probe::texts, windows.first.content);

    windows.first.strings.setStrings(AppStrings::chinese());
    QCOMPARE(probe->calls.any, 1);
    QCOMPARE(probe->calls.texts, 1);
    windows.first.theme->setTheme(kDark);
    QCOMPARE(probe->calls.any, 2);
    QCOMPARE(probe->calls.texts, 1);
}

void TestScopeFollower::ownPlacementRefreshesEveryCallback_data()
{
    QTest::addColumn<int>("callbacks");
    QTest::addColumn<bool>("show");
    QTest::addColumn<int>("texts");
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("any");

    QTest::newRow("texts, reparented") << int(Probe::texts) << false << 1 << 0 << 0;
    QTest::newRow("style, reparented") << int(Probe::style) << false << 0 << 1 << 0;
    // Each callback that is set runs exactly once for a placement, and those not set stay at zero.
    QTest::newRow("both, reparented") << (Probe::texts | Probe::style) << false << 1 << 1 << 0;
    QTest::newRow("one for both, reparented") << int(Probe::any) << false << 0 << 0 << 1;
    QTest::newRow("both, shown") << (Probe::texts | Probe::style) << true << 1 << 1 << 0;
    QTest::newRow("one for both, shown") << int(Probe::any) << true << 0 << 0 << 1;
}

void TestScopeFollower::ownPlacementRefreshesEveryCallback()
{
    QFETCH(int, callbacks);
    QFETCH(bool, show);
    QFETCH(int, texts);
    QFETCH(int, style);
    QFETCH(int, any);

    // Same scopes, same values: the refresh may read more than the scopes.
    TwoWindows windows;
    auto *probe = new Probe(callbacks, windows.first.content);
    if (show) {
        // Hidden explicitly, the probe stays hidden when its window is shown, and its own show()
        // then brings the event under test.
        probe->hide();
        windows.first.strings.show();
        probe->show();
    } else {
        // The new parent is in the same window, so the scopes and their values stay as they were.
        probe->setParent(new QWidget(windows.first.content));
    }
    QCOMPARE(probe->calls.texts, texts);
    QCOMPARE(probe->calls.style, style);
    QCOMPARE(probe->calls.any, any);
}

void TestScopeFollower::reparentedWidgetLeavesTheOldScope_data()
{
    QTest::addColumn<bool>("theme");
    QTest::newRow("strings") << false;
    QTest::newRow("theme") << true;
}

void TestScopeFollower::reparentedWidgetLeavesTheOldScope()
{
    QFETCH(bool, theme);

    TwoWindows windows;
    auto *probe = new Probe(theme ? Probe::style : Probe::texts, windows.first.content);
    probe->setParent(windows.second.content);
    // Taken after the move, which itself counts as one call; what follows is measured from here.
    const Calls placed = probe->calls;
    QCOMPARE(theme ? placed.style : placed.texts, 1);
    if (theme) {
        QCOMPARE(probe->seenBrightness, VantleBrightness::Dark);
        // A real change, light to dark, so an unchanged count means that the old scope is no
        // longer heard.
        windows.first.theme->setTheme(kDark);
    } else {
        QCOMPARE(probe->seenTable, &AppStrings::chinese());
        windows.first.strings.setStrings(AppStrings::chinese());
    }
    QCOMPARE(probe->calls.texts, placed.texts);
    QCOMPARE(probe->calls.style, placed.style);

    if (theme)
        windows.second.theme->setTheme(kLight);
    else
        windows.second.strings.setStrings(AppStrings::english());
    // One call from the placement and one from the new scope.
    QCOMPARE(theme ? probe->calls.style : probe->calls.texts, 2);
}

void TestScopeFollower::movedAncestorIsFollowed_data()
{
    QTest::addColumn<bool>("sameValues");
    QTest::newRow("other language and theme") << false;
    QTest::newRow("same language and theme") << true;
}

void TestScopeFollower::movedAncestorIsFollowed()
{
    QFETCH(bool, sameValues);

    TwoWindows windows;
    // Gives the second window the first one's values, so that the move changes which scopes apply
    // but not what they say.
    if (sameValues) {
        windows.second.strings.setStrings(AppStrings::english());
        windows.second.theme->setTheme(kLight);
    }
    // There are plain widgets both above the container and between it and the probe, so the move
    // happens well away from the probe itself.
    auto *container = new QWidget(new QWidget(windows.first.content));
    auto *probe = new Probe(Probe::texts | Probe::style, new QWidget(container));
    // The container's move sends the probe no event; it stays hidden, so no Show either.
    container->setParent(windows.second.content);
    // Unlike the probe's own placement, an ancestor's move refreshes only where a value differs.
    QCOMPARE(probe->calls.texts, sameValues ? 0 : 1);
    QCOMPARE(probe->calls.style, sameValues ? 0 : 1);
    const Calls moved = probe->calls;

    windows.first.strings.setStrings(AppStrings::chinese());
    windows.first.theme->setTheme(kDark);
    QCOMPARE(probe->calls.texts, moved.texts);
    QCOMPARE(probe->calls.style, moved.style);

    // Picks whichever value the second window does not have now, since setting the same one again
    // would emit nothing. With equal values, the calls below also prove that the new scopes were
    // taken up although the move itself was silent.
    windows.second.strings.setStrings(sameValues ? AppStrings::chinese() : AppStrings::english());
    windows.second.theme->setTheme(sameValues ? kDark : kLight);
    QCOMPARE(probe->calls.texts, moved.texts + 1);
    QCOMPARE(probe->calls.style, moved.style + 1);
}

void TestScopeFollower::movedNearerScopeChangesTheFartherOne()
{
    // The probe's theme scope sits between it and its strings scope; the theme scope moves.
    TwoWindows windows;
    // This inner scope is the nearest theme for the probe and hides the window's own. Moving it
    // swaps the strings scope above while the theme stays, so only texts may run.
    auto *theme = new ThemeScope(kLight, windows.first.content);
    auto *probe = new Probe(Probe::texts | Probe::style, new QWidget(theme));
    theme->setParent(windows.second.content);
    QCOMPARE(probe->calls.texts, 1);
    QCOMPARE(probe->seenTable, &AppStrings::chinese());
    QCOMPARE(probe->calls.style, 0);

    windows.first.strings.setStrings(AppStrings::chinese());
    QCOMPARE(probe->calls.texts, 1);
    windows.second.strings.setStrings(AppStrings::english());
    QCOMPARE(probe->calls.texts, 2);
    // The theme scope that travelled along must still be followed after the strings connection was
    // renewed.
    theme->setTheme(kDark);
    QCOMPARE(probe->calls.style, 1);
}

void TestScopeFollower::onlyOnChangeSkipsEqualValues()
{
    TwoWindows windows;
    auto *probe = new Probe(Probe::any, windows.first.content, {.onlyOnChange = true});
    // A placement with equal values, and the Show that follows, would each refresh a follower
    // without this option.
    probe->setParent(new QWidget(windows.first.content));
    windows.first.strings.show();
    QVERIFY(probe->isVisible());
    QCOMPARE(probe->calls.any, 0);

    probe->setParent(windows.second.content);
    // Language and theme both change in this one move, yet `any` runs once.
    QCOMPARE(probe->calls.any, 1);
    windows.second.theme->setTheme(kLight);
    QCOMPARE(probe->calls.any, 2);
}

void TestScopeFollower::polishedWidgetWaitsForItsPolish()
{
    TwoWindows windows;
    // Both probes start without a parent and make the same move; they differ only in the polish
    // option.
    auto *asked = new Probe(Probe::style, nullptr, {.polish = true});
    auto *plain = new Probe(Probe::style);
    asked->setParent(windows.second.content);
    plain->setParent(windows.second.content);
    QCOMPARE(asked->calls.style, 0);
    QCOMPARE(plain->calls.style, 1);

    asked->ensurePolished();
    plain->ensurePolished();
    // The refresh held back during the move arrives with the polish, and it reads the theme of the
    // present window. The plain probe gets no extra call from polishing.
    QCOMPARE(asked->calls.style, 1);
    QCOMPARE(asked->seenBrightness, VantleBrightness::Dark);
    QCOMPARE(plain->calls.style, 1);
    // Polished, it follows as any other.
    asked->setParent(windows.first.content);
    QCOMPARE(asked->calls.style, 2);
    windows.second.theme->setTheme(kLight);
    windows.first.theme->setTheme(kDark);
    // Only one of the two theme changes counts: the window it left is silent, and the one it is in
    // now raises 2 to 3.
    QCOMPARE(asked->calls.style, 3);
}

void TestScopeFollower::nothingAfterTheWidgetIsGone()
{
    TwoWindows windows;
    // Shared with the lambdas by value, so the counter stays valid however long the follower keeps
    // them.
    auto counted = std::make_shared<int>(0);
    auto *probe = new Probe(Probe::texts | Probe::style, windows.first.content);
    const QPointer<Probe> gone(probe);
    delete probe;

    // A follower kept apart from the widget it follows, which goes first.
    auto *followed = new QWidget(windows.first.content);
    // Lives on the stack and outlasts the widget deleted below, so the scope changes find a
    // follower with nothing left to follow.
    ScopeFollower apart(followed,
                        ScopeFollower::each([counted] { ++*counted; }, [counted] { ++*counted; }));
    delete followed;

    windows.first.strings.setStrings(AppStrings::chinese());
    windows.first.theme->setTheme(kDark);
    QVERIFY(!gone);
    QCOMPARE(*counted, 0);
}

void TestScopeFollower::callbackMayDeleteTheWidget()
{
    TwoWindows windows;
    int texts = 0;
    auto *victim = new QWidget(windows.first.content);
    // Declared before the lambda and captured by reference, because the follower is created only
    // after its callbacks exist.
    ScopeFollower *follower = nullptr;
    ScopeFollower::Callbacks callbacks = ScopeFollower::texts([&texts] { ++texts; });
    // Deletes the follower from inside its own call, then the widget. A texts callback is set as
    // well, and its count of zero shows that the follower stops there and does not go on to the
    // next callback.
    callbacks.any = [&follower, victim] {
        delete follower;
        delete victim;
    };
    follower = new ScopeFollower(victim, callbacks);
    windows.first.strings.setStrings(AppStrings::chinese());
    QCOMPARE(texts, 0);
}

void TestScopeFollower::scopesBeingDestroyedAreLeftSafely()
{
    // Run under the sanitizers, this fails where a dying scope is still used as its own type.
    std::unique_ptr<Probe> probe;
    {
        AppStringsScope strings(AppStrings::english());
        auto *theme = new ThemeScope(kLight);
        strings.setChild(theme);
        auto *content = new QWidget;
        theme->setChild(content);
        auto *releaser = new Releaser(content);
        probe = std::make_unique<Probe>(Probe::texts | Probe::style, releaser);
        releaser->released = probe.get();
        // Moves both values away from English and light, so that finding those again at the end
        // cannot be a leftover.
        strings.setStrings(AppStrings::chinese());
        theme->setTheme(kDark);
        QCOMPARE(probe->seenTable, &AppStrings::chinese());
        QCOMPARE(probe->seenBrightness, VantleBrightness::Dark);
    }
    QVERIFY(!probe->parentWidget());
    // Taken out of the tree, the probe was refreshed once more. With no scope above it the lookups
    // fall back to English and light, not to the last values of the dying scopes.
    QCOMPARE(probe->seenTable, &AppStrings::english());
    QCOMPARE(probe->seenBrightness, VantleBrightness::Light);
}

QTEST_MAIN(TestScopeFollower)
#include "tst_scope_follower.moc"
