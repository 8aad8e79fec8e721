/*
 * Checks a history header that asks to be folded or unfolded but does not change its own state. A
 * click on the row or on its button emits toggleRequested, the owner answers with setExpanded, and
 * the button's tooltip then names the next action. The tooltip is also checked in both languages
 * through a strings scope.
 */
#include "core/strings/app_strings_scope.h"
#include "platform/controls/collapsible_history_header.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

class TestCollapsibleHistoryHeader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tooltip_data();
    void tooltip();
    void toggles_data();
    void toggles();
};

void TestCollapsibleHistoryHeader::tooltip_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<bool>("expanded");
    QTest::addColumn<QString>("expected");

    // The text names what a click would do, not the present state, so an expanded header offers to
    // collapse.
    QTest::newRow("English, expanded") << false << true << u"Collapse history"_s;
    QTest::newRow("English, collapsed") << false << false << u"Expand history"_s;
    QTest::newRow("Chinese, expanded") << true << true << u"折叠历史记录"_s;
    QTest::newRow("Chinese, collapsed") << true << false << u"展开历史记录"_s;
}

void TestCollapsibleHistoryHeader::tooltip()
{
    QFETCH(bool, chinese);
    QFETCH(bool, expanded);
    QFETCH(QString, expected);

    AppStringsScope scope(chinese ? AppStrings::chinese() : AppStrings::english());
    auto *header = new CollapsibleHistoryHeader;
    header->setTitle(u"History"_s);
    header->setToggleKey(u"video-history-toggle"_s);
    scope.setChild(header);
    // Starts from the opposite state and flips it after showing, so the test fails if the texts
    // are set only once and not refreshed on each change.
    header->setExpanded(!expanded);
    scope.show();
    header->setExpanded(expanded);

    // The toggle key doubles as the button's object name, which is how it is found here.
    auto *toggle = header->findChild<QToolButton *>(u"video-history-toggle"_s);
    QVERIFY(toggle);
    QCOMPARE(toggle->toolTip(), expected);
    QCOMPARE(toggle->accessibleName(), expected);
}

void TestCollapsibleHistoryHeader::toggles_data()
{
    QTest::addColumn<bool>("onButton");

    QTest::newRow("row") << false;
    QTest::newRow("button") << true;
}

void TestCollapsibleHistoryHeader::toggles()
{
    QFETCH(bool, onButton);

    CollapsibleHistoryHeader header;
    header.setTitle(u"Studio history"_s);
    header.setToggleKey(u"studio-history-toggle"_s);
    header.resize(400, header.sizeHint().height());
    header.show();
    QVERIFY(QTest::qWaitForWindowExposed(&header));
    // The owner keeps the state, as a page does.
    connect(&header, &CollapsibleHistoryHeader::toggleRequested, &header, [&header] {
        header.setExpanded(!header.isExpanded());
    });
    QSignalSpy spy(&header, &CollapsibleHistoryHeader::toggleRequested);

    // The cast gives both branches the common type QWidget pointer, which the conditional operator
    // needs.
    QWidget *target = onButton ? static_cast<QWidget *>(header.toggleButton()) : &header;
    // The row is clicked at half its width and 4 pixels from the top, to hit the header itself and
    // not the button.
    const QPoint at = onButton ? target->rect().center() : QPoint(header.width() / 2, 4);
    QTest::mouseClick(target, Qt::LeftButton, {}, at);
    // Exactly one request per click, so a click on the button is not reported a second time by the
    // row beneath it.
    QCOMPARE(spy.count(), 1);
    // The header starts out collapsed, so the first request leads to the expanded state.
    QVERIFY(header.isExpanded());
    QCOMPARE(header.toggleButton()->toolTip(), u"Collapse history"_s);

    QTest::mouseClick(target, Qt::LeftButton, {}, at);
    QCOMPARE(spy.count(), 2);
    QVERIFY(!header.isExpanded());
    QCOMPARE(header.toggleButton()->toolTip(), u"Expand history"_s);
}

QTEST_MAIN(TestCollapsibleHistoryHeader)
#include "tst_collapsible_history_header.moc"
