/*
 * Checks the parts of a long message list that lays out only what is near the view: the index of
 * row heights, the model's change signals, the windowed view, and the follower that keeps
 * scrolling to the bottom. ViewHarness joins a model and a view through a row delegate and counts
 * the widgets made. The follower tests need no view: callbacks take its place and a ManualClock
 * runs the timed steps, so no real time passes. After invalidateLayouts() the tests call
 * ensureLaidOut() so that positions are read from a finished layout.
 */
#include "features/chat/view/chat_bottom_follower.h"
#include "features/chat/view/chat_conversation_view.h"
#include "features/chat/view/chat_message_list_model.h"
#include "platform/controls/windowed_row_heights.h"

#include "support/manual_clock.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The prefix keeps ids apart: messages(50) gives m0 to m49, messages(1, "new") gives new0. Entries
// are shared pointers to const messages, so a change to one means putting a new message in its
// place.
ChatMessageList messages(int count, const QString &prefix = u"m"_s)
{
    ChatMessageList list;
    for (int i = 0; i < count; ++i) {
        ChatMessage message;
        message.id = prefix + QString::number(i);
        message.content = u"Message "_s + QString::number(i);
        list.append(std::make_shared<const ChatMessage>(message));
    }
    return list;
}

// A row that is as tall as its message's number says: 30 + 10 × (number % 5).
class FixedRow : public QWidget
{
public:
    using QWidget::QWidget;
    // Set on each bind, because a recycled widget still holds the height of its former row. It
    // hides QWidget::height(), so the widget's real height has to be read another way.
    int height = 30;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override { return height; }
};

// Each row is estimated at 50 while real heights run through 30, 40, 50, 60 and 70. Their mean is
// 50 too, so measuring corrects single rows yet leaves the total nearly the same.
struct ViewHarness
{
    explicit ViewHarness(int count)
    {
        model.setMessages(messages(count));
        // The delegate is in place before the model, so the view has its callbacks by the time it
        // first has rows.
        view.setRowDelegate({
            .create = [this](QWidget *parent) -> QWidget * {
                ++created;
                return new FixedRow(parent);
            },
            .bind =
                [this](QWidget *widget, int row) {
                    ++binds;
                    // The cast holds because create makes nothing but FixedRow. Row 7, for
                    // example, gets 30 + 10 × 2 = 50.
                    static_cast<FixedRow *>(widget)->height = 30 + 10 * (row % 5);
                },
            .estimate = [](int, int) { return 50; },
        });
        view.setModel(&model);
        view.resize(400, 300);
        view.show();
        view.ensureLaidOut();
    }

    // Declared before the view, so it is destroyed after the view that points to it.
    ChatMessageListModel model;
    ChatConversationView view;
    int created = 0;
    int binds = 0;
};

} // namespace

class TestChatConversationView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void heightsSumAndFind();
    void onlyTheWindowIsBound();
    void streamedUpdateTouchesOneRow();
    void idChangeIsNoReset();
    void measuringAboveKeepsTheAnchor();
    void imageFollow_data();
    void imageFollow();
    void newFollowCancelsTheOldSteps();
};

void TestChatConversationView::heightsSumAndFind()
{
    WindowedRowHeights heights;
    // Heights 10, 20, 30, 40 and 50 add up to 150, and row 3 starts at 10 + 20 + 30 = 60.
    heights.reset(5, [](int row) { return 10 * (row + 1); });
    QCOMPARE(heights.total(), 150);
    QCOMPARE(heights.offsetOf(3), 60);
    QCOMPARE(heights.rowAt(0), 0);
    // A row ends just before the next one's offset, so 59 is still row 2 and 60 is row 3. A
    // position past the end, such as 1000, gives the last row.
    QCOMPARE(heights.rowAt(59), 2);
    QCOMPARE(heights.rowAt(60), 3);
    QCOMPARE(heights.rowAt(1000), 4);
    // Inserting at 5, the row count, appends. Three rows of 7 make 150 + 21 = 171, and row 7
    // starts at 150 + 14 = 164.
    heights.insert(5, 3, [](int) { return 7; });
    QCOMPARE(heights.total(), 171);
    QCOMPARE(heights.offsetOf(7), 164);
    // Row 0 shrinks from 10 to 1, which moves each later row up by 9: 164 becomes 155.
    heights.setHeight(0, 1, true);
    QCOMPARE(heights.offsetOf(7), 155);
    // Removes two rows starting at row 1, of heights 20 and 30, so 50 goes from the total and 112
    // is left.
    heights.remove(1, 2);
    QCOMPARE(heights.total(), 171 - 9 - 50);
}

void TestChatConversationView::onlyTheWindowIsBound()
{
    // Rows are at least 30 tall, so about ten fit in the 300 pixel view. The limits of 40 and 60
    // leave room for spare rows around it but fail if work grows with the 100000 messages.
    ViewHarness h(100000);
    QVERIFY(h.view.boundRowCount() > 0);
    QVERIFY2(h.view.boundRowCount() < 40, qPrintable(QString::number(h.view.boundRowCount())));
    QVERIFY(h.created < 60);
    QVERIFY(h.view.measuredRowCount() < 60);
    // No ensureLaidOut() follows, so the getters below must already see the last row bound and the
    // first one let go.
    h.view.scrollToBottom(false);
    QVERIFY(h.view.widgetForRow(99999));
    QVERIFY(!h.view.widgetForRow(0));
    // Widgets were recycled rather than made anew for the end.
    QVERIFY(h.created < 120);
    QCOMPARE(h.view.distanceFromBottom(), 0);
}

// setMessages() takes the whole list each time and has to find what differs. Here 49 entries are
// the same pointers and the last is a new message with the same id, so one dataChanged must cover
// row 49 alone.
void TestChatConversationView::streamedUpdateTouchesOneRow()
{
    ViewHarness h(50);
    QSignalSpy resets(&h.model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&h.model, &QAbstractItemModel::dataChanged);
    ChatMessageList list = h.model.messages();
    // A copy, because the stored message is const and the model's own list still points to it.
    ChatMessage last = *list.constLast();
    last.content += u" more"_s;
    list.last() = std::make_shared<const ChatMessage>(last);
    h.model.setMessages(list);
    QCOMPARE(resets.size(), 0);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.at(0).at(0).toModelIndex().row(), 49);
    QCOMPARE(changes.at(0).at(1).toModelIndex().row(), 49);
}

// The last message gets a new id in the same step in which another is appended. The model must
// treat it as the same row under a new name, since a reset would make an attached view start over.
void TestChatConversationView::idChangeIsNoReset()
{
    ViewHarness h(3);
    QSignalSpy resets(&h.model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&h.model, &QAbstractItemModel::rowsInserted);
    ChatMessageList list = h.model.messages();
    ChatMessage renamed = *list.constLast();
    renamed.id = u"server-id"_s;
    list.last() = std::make_shared<const ChatMessage>(renamed);
    list.append(messages(1, u"new"_s));
    h.model.setMessages(list);
    QCOMPARE(resets.size(), 0);
    QCOMPARE(h.model.rowCount(), 4);
    QCOMPARE(h.model.messageAt(2)->id, u"server-id"_s);
}

// The position is held as a message id and an offset instead of a plain scroll value, which would
// point at other rows once heights above it change.
void TestChatConversationView::measuringAboveKeepsTheAnchor()
{
    ViewHarness h(2000);
    h.view.scrollToBottom(false);
    h.view.ensureLaidOut();
    const ChatConversationView::Anchor before = h.view.anchor();
    // Rows above the view are measured anew (another theme) with other heights.
    h.view.invalidateLayouts();
    h.view.ensureLaidOut();
    QCOMPARE(h.view.anchor().messageId, before.messageId);
    QCOMPARE(h.view.distanceFromBottom(), 0);
    // Scrolled to the middle, the row at the top stays where it was after a re-measure.
    h.view.restoreAnchor({u"m1000"_s, 5, false});
    h.view.invalidateLayouts();
    h.view.ensureLaidOut();
    // Row 1000 is 30 tall when measured and 50 by estimate, so the offset of 5 is less than its
    // height either way.
    QCOMPARE(h.view.anchor().messageId, u"m1000"_s);
    QCOMPARE(h.view.anchor().offset, 5);
}

// The rows settle that 500 still follows and 600 does not; where between them the limit lies is
// left open. A follow counts 4 scrolls: one at once, then one each after 80, 240 and 520 ms.
void TestChatConversationView::imageFollow_data()
{
    QTest::addColumn<int>("distance");
    QTest::addColumn<bool>("followNext");
    QTest::addColumn<int>("scrolls");
    QTest::newRow("600 away") << 600 << false << 0;
    QTest::newRow("500 away") << 500 << false << 4;
    QTest::newRow("far, but the next load follows") << 5000 << true << 4;
}

void TestChatConversationView::imageFollow()
{
    QFETCH(int, distance);
    QFETCH(bool, followNext);
    QFETCH(int, scrolls);
    ManualClock clock;
    int scrolled = 0;
    int current = distance;
    ChatBottomFollower follower(clock,
                                {.isShown = [] { return true; },
                                 .hasPosition = [] { return true; },
                                 .distanceFromBottom = [&current] { return current; },
                                 .scrollToBottom =
                                     [&scrolled](bool) {
                                         ++scrolled;
                                     }});
    bool flag = followNext;
    // The flag goes in by reference and must come out false, so a request to follow serves one
    // image load and not the next.
    follower.imageLoaded(flag);
    QVERIFY(!flag);
    // 600 ms is past the last step at 520 ms, so a complete follow has been counted.
    clock.advance(600ms);
    QCOMPARE(scrolled, scrolls);
}

void TestChatConversationView::newFollowCancelsTheOldSteps()
{
    ManualClock clock;
    QList<std::chrono::milliseconds> at;
    // Times are noted relative to this point, so the clock's own starting value does not matter.
    const auto start = clock.monotonicNow();
    bool shown = true;
    ChatBottomFollower follower(clock,
                                {.isShown = [&shown] { return shown; },
                                 .hasPosition = [] { return true; },
                                 .distanceFromBottom = [] { return 0; },
                                 .scrollToBottom =
                                     [&at, &clock, start](bool) {
                                         at.append(
                                             std::chrono::duration_cast<std::chrono::milliseconds>(
                                                 clock.monotonicNow() - start));
                                     }});
    follower.followAfterLayout(false);
    // By now the first follow has scrolled at 0 and 80 ms and has two steps left. The second one
    // starts at 100, so its steps fall at 100, 180, 340 and 620 ms.
    clock.advance(100ms);
    follower.followAfterLayout(false);
    clock.advance(1000ms);
    // The first follow's 240 and 520 ms steps never run; the second runs all of its own.
    QCOMPARE(at, (QList<std::chrono::milliseconds>{0ms, 80ms, 100ms, 180ms, 340ms, 620ms}));
    // Cancelled steps must be gone as well, not just idle when their time comes.
    QCOMPARE(follower.pendingTimers(), 0);
    // A page no longer shown does not scroll.
    shown = false;
    // The six scrolls noted so far must stay six, including the one that a follow otherwise makes
    // at once.
    follower.followAfterLayout(true);
    clock.advance(600ms);
    QCOMPARE(at.size(), 6);
}

QTEST_MAIN(TestChatConversationView)
#include "tst_chat_conversation_view.moc"
