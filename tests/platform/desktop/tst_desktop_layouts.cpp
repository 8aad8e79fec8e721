/*
 * Checks how the desktop layouts divide a window and how the chat layout reports navigation. The
 * width tests compare a static width function with the geometry of widgets in a shown ThemeScope,
 * so the formula and its use can't drift apart. ChatWindow records both callbacks of the chat
 * layout. Whether the content can pop is known as soon as a navigation call returns, while
 * destinations arrive later from the event loop, so tests poll for an expected report and wait a
 * fixed moment to show that none comes.
 */
#include "core/theme/theme_scope.h"
#include "platform/desktop/desktop_chat_history_layout.h"
#include "platform/desktop/desktop_chat_layout.h"
#include "platform/desktop/desktop_navigation_rail.h"
#include "platform/desktop/desktop_rail_observer.h"
#include "platform/desktop/desktop_section_layout.h"
#include "platform/desktop/desktop_section_tab.h"
#include "platform/navigation/app_navigator.h"
#include "platform/reduced_motion.h"
#include "support/button_drive.h"

#include <QGraphicsOpacityEffect>

#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

using Destination = std::optional<DesktopRailDestination>;

namespace {

// The chat layout in a themed window, with every destination report kept.
struct ChatWindow
{
    ThemeScope scope;
    // An empty optional in this list is a real report: the current page belongs to no destination.
    QList<Destination> reports;
    QList<bool> canPops;
    DesktopChatLayout *layout = nullptr;

    // The callbacks capture this, so a ChatWindow has to stay where it was built.
    ChatWindow()
    {
        auto *rail = new DesktopNavigationRail({}, nullptr);
        layout = new DesktopChatLayout(
            rail,
            new QWidget,
            [this](bool canPop) { canPops.append(canPop); },
            [this](Destination destination) { reports.append(destination); });
        scope.setChild(layout);
        scope.resize(900, 600);
        scope.show();
    }

    AppNavigator *navigator() const { return layout->contentNavigator(); }

    // The destination travels as the route's argument. Routes pushed without one are the untagged
    // case.
    void pushTagged(DesktopRailDestination destination)
    {
        navigator()->push(AppRoute::page(new QWidget, {}, DesktopRail::routeArgument(destination)));
    }
};

} // namespace

class TestDesktopLayouts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void historyPanelWidth_data();
    void historyPanelWidth();
    void sectionTabColumnWidth_data();
    void sectionTabColumnWidth();
    void longTabLabelTakesTwoLines();
    void sectionLayoutWithoutTabsIsBody();
    void chatLayoutSplitsRailAndContent();
    void untaggedRouteKeepsHighlight();
    void replacementReportsNewDestinationOnce();
    void reportWaitsForTheChange();
    void pushedPageFadesUnlessMotionReduced_data();
    void pushedPageFadesUnlessMotionReduced();
};

void TestDesktopLayouts::historyPanelWidth_data()
{
    QTest::addColumn<int>("available");
    QTest::addColumn<int>("panel");
    // The rows fit 38 percent of the width with a cap of 304: 500 gives 190, 800 gives exactly
    // 304, and 1000 would give 380.
    QTest::newRow("500") << 500 << 190;
    QTest::newRow("1000 clamped") << 1000 << 304;
    QTest::newRow("800 at the limit") << 800 << 304;
    QTest::newRow("none") << 0 << 0;
}

void TestDesktopLayouts::historyPanelWidth()
{
    QFETCH(int, available);
    QFETCH(int, panel);
    QCOMPARE(DesktopChatHistoryLayout::panelWidth(available), panel);

    ThemeScope scope;
    auto *detail = new QWidget;
    auto *history = new DesktopChatHistoryLayout(new QWidget, detail);
    scope.setChild(history);
    scope.resize(available, 300);
    scope.show();
    QCOMPARE(history->historyPanel()->width(), panel);
    QCOMPARE(detail->objectName(), u"desktop-chat-detail"_s);
    // One column between the panel and the detail is left for the divider: at 500 the panel takes
    // 190, and the detail starts at 191 and is 309 wide. At 0 the subtraction gives -1, which qMax
    // turns into 0.
    QCOMPARE(detail->geometry().left(), panel + 1);
    QCOMPARE(detail->width(), qMax(0, available - panel - 1));

    // Hiding the panel gives the detail the whole width; a new detail takes its place.
    history->setHistoryPanelShown(false);
    QVERIFY(!history->historyPanel()->isVisible());
    QCOMPARE(detail->geometry(), QRect(0, 0, available, 300));
    auto *fresh = new QWidget;
    // Replaced while the panel is hidden, so the new detail must take over the full width first
    // and then make room when the panel returns.
    history->setDetail(fresh);
    QCOMPARE(history->detail(), fresh);
    QCOMPARE(fresh->geometry(), QRect(0, 0, available, 300));
    history->setHistoryPanelShown(true);
    QCOMPARE(fresh->geometry().left(), panel + 1);
}

void TestDesktopLayouts::sectionTabColumnWidth_data()
{
    QTest::addColumn<int>("available");
    QTest::addColumn<int>("column");
    // The rows fit 32 percent kept between 100 and 168: 400 gives 128, 200 would give 64, and 800
    // would give 256.
    QTest::newRow("400") << 400 << 128;
    QTest::newRow("200 at the minimum") << 200 << 100;
    QTest::newRow("800 at the maximum") << 800 << 168;
}

void TestDesktopLayouts::sectionTabColumnWidth()
{
    QFETCH(int, available);
    QFETCH(int, column);
    QCOMPARE(DesktopSectionLayout::tabColumnWidth(available), column);

    ThemeScope scope;
    auto *body = new QWidget;
    const QList<QWidget *> tabs{new DesktopSectionTab(u"General"_s, true, [] {}),
                                new DesktopSectionTab(u"Members"_s, false, [] {})};
    auto *section = new DesktopSectionLayout(u"section-tabs"_s, tabs, body);
    scope.setChild(section);
    scope.resize(available, 300);
    scope.show();
    QCOMPARE(section->tabColumn()->objectName(), u"section-tabs"_s);
    QCOMPARE(section->tabColumn()->width(), column);
    QCOMPARE(body->geometry().left(), column + 1);
    // A tab is 16 narrower than its column, so 112 in a column of 128.
    QCOMPARE(tabs[0]->width(), column - 16);
}

void TestDesktopLayouts::longTabLabelTakesTwoLines()
{
    ThemeScope scope;
    auto *tab = new DesktopSectionTab(u"Available models"_s, true, [] {});
    bool briefChosen = false;
    auto *brief = new DesktopSectionTab(u"CLI"_s, false, [&briefChosen] { briefChosen = true; });
    auto *section = new DesktopSectionLayout(u"section-tabs"_s, {tab, brief}, new QWidget);
    scope.setChild(section);
    scope.resize(400, 300);
    scope.show();
    QVERIFY(QTest::qWaitForWindowExposed(&scope));
    // The label comes back as it is drawn, with a newline between its lines and an ellipsis where
    // text was cut.
    const QString lines = tab->labelLines(tab->width());
    QVERIFY2(!lines.contains(u'\u2026'), qPrintable(lines));
    // Turning the newline back into a space must give the full label, so nothing was lost at the
    // break. The copy is needed because replace changes the string in place, and lines is counted
    // next.
    QCOMPARE(QString(lines).replace(u'\n', u' '), u"Available models"_s);
    QCOMPARE(lines.count(u'\n'), 1);
    // Two lines fit the tab's 48, or it grows to hold them.
    QCOMPARE(tab->height(), tab->heightForWidth(tab->width()));
    QVERIFY(tab->height() >= 2 * tab->fontMetrics().lineSpacing());
    QCOMPARE(brief->labelLines(brief->width()), u"CLI"_s);
    // A label of one line stays at the minimum height even beside a taller tab.
    QCOMPARE(brief->height(), DesktopSectionTab::kMinimumHeight);
    // A screen reader's press chooses a tab as a click does.
    QVERIFY(ButtonDrive::drive(brief, u"press action"_s));
    QVERIFY(briefChosen);
    // What does not fit on two lines is still cut.
    const QString longer = u"Available models of every provider and every region"_s;
    auto *overlong = new DesktopSectionTab(longer, false, [] {});
    // 112 is the width a tab gets in a window 400 wide.
    QVERIFY(overlong->labelLines(112).endsWith(u'\u2026'));
    // This tab was never given to a layout or a parent, so the test deletes it.
    delete overlong;
}

void TestDesktopLayouts::sectionLayoutWithoutTabsIsBody()
{
    ThemeScope scope;
    auto *body = new QWidget;
    auto *section = new DesktopSectionLayout(u"section-tabs"_s, {}, body);
    scope.setChild(section);
    scope.resize(400, 300);
    scope.show();
    // With no tabs there is neither a column nor a divider, and the body starts at 0 and not one
    // column further in.
    QVERIFY(!section->tabColumn());
    QVERIFY(!section->hasDivider());
    QCOMPARE(body->geometry(), section->rect());
}

void TestDesktopLayouts::chatLayoutSplitsRailAndContent()
{
    ChatWindow window;
    QCOMPARE(window.layout->rail()->width(), DesktopNavigationRail::kWidth);
    QCOMPARE(window.navigator()->geometry().left(), DesktopNavigationRail::kWidth + 1);
    // The widget handed to the layout is already the first route, so a push makes the depth 2.
    QCOMPARE(window.navigator()->depth(), 1);

    window.pushTagged(DesktopRailDestination::settings);
    window.navigator()->pop();
    // Only changes are reported: the push gives true and the pop false, with no entry for the
    // state at the start.
    QCOMPARE(window.canPops, (QList<bool>{true, false}));
}

void TestDesktopLayouts::untaggedRouteKeepsHighlight()
{
    ChatWindow window;
    window.pushTagged(DesktopRailDestination::settings);
    QTRY_COMPARE(window.reports, (QList<Destination>{DesktopRailDestination::settings}));
    window.navigator()->push(AppRoute::page(new QWidget, u"detail"_s));
    window.navigator()->push(AppRoute::dialog(new QWidget, u"dialog"_s));
    // There is nothing to poll for when no report is expected, so a late one is given 20 ms to
    // turn up.
    QTest::qWait(20);
    QCOMPARE(window.reports.size(), 1);

    window.navigator()->popToFirst();
    QTRY_COMPARE(window.reports.size(), 2);
    // Back on the first page, which has no destination, the highlight is cleared by an empty
    // report.
    QCOMPARE(window.reports.last(), Destination());
}

void TestDesktopLayouts::replacementReportsNewDestinationOnce()
{
    ChatWindow window;
    window.pushTagged(DesktopRailDestination::image);
    QTRY_COMPARE(window.reports.size(), 1);
    window.navigator()->pushReplacement(
        AppRoute::page(new QWidget, {}, DesktopRail::routeArgument(DesktopRailDestination::video)));
    QTRY_COMPARE(window.reports.size(), 2);
    // The size check passes as soon as the second report is in; a repeated one would only show
    // after this wait.
    QTest::qWait(20);
    QCOMPARE(window.reports,
             (QList<Destination>{DesktopRailDestination::image, DesktopRailDestination::video}));
}

// Reported after the change, and only the latest of several in one turn.
void TestDesktopLayouts::reportWaitsForTheChange()
{
    ChatWindow window;
    window.pushTagged(DesktopRailDestination::storage);
    window.pushTagged(DesktopRailDestination::studio);
    // Nothing is reported from within the push calls themselves.
    QVERIFY(window.reports.isEmpty());
    QTRY_COMPARE(window.reports, (QList<Destination>{DesktopRailDestination::studio}));

    // Pushed and popped in one turn, so the current destination is studio again. It was already
    // reported, and the count stays at 1.
    window.pushTagged(DesktopRailDestination::marketplace);
    window.navigator()->pop();
    QTest::qWait(20);
    QCOMPARE(window.reports.size(), 1);
}

void TestDesktopLayouts::pushedPageFadesUnlessMotionReduced_data()
{
    QTest::addColumn<bool>("reduced");
    QTest::newRow("animations on") << false;
    QTest::newRow("reduced motion") << true;
}

void TestDesktopLayouts::pushedPageFadesUnlessMotionReduced()
{
    QFETCH(bool, reduced);
    // Has to be set before the push, since the effect is looked for right after it.
    ReducedMotion::instance().setOverride(reduced);
    ChatWindow window;
    auto *page = new QWidget;
    window.navigator()->push(AppRoute::page(page, u"detail"_s));
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(page->graphicsEffect());
    if (reduced) {
        QVERIFY(!effect);
    } else {
        QVERIFY(effect);
        // No events have run since the push, so the fade is still near its start.
        QVERIFY(effect->opacity() < 0.5);
        // The effect goes once the page is fully shown.
        QTRY_VERIFY(!page->graphicsEffect());
    }
    // Dialogs of the content navigator never fade.
    auto *dialog = new QWidget;
    window.navigator()->push(AppRoute::dialog(dialog, u"dialog"_s));
    // Checked in both rows, but the one with animations on is telling, since a page does get an
    // effect there.
    QVERIFY(!dialog->graphicsEffect());
    // This class has no cleanup slot, so the test lifts the override itself.
    ReducedMotion::instance().setOverride(std::nullopt);
}

QTEST_MAIN(TestDesktopLayouts)
#include "tst_desktop_layouts.moc"
