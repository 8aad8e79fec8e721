/*
 * Checks that a status label ends its text in one, two and three dots in turn, 450 ms apart, and
 * shows a single still ellipsis under reduced motion. A ManualClock drives the steps. Each test
 * sets the shared ReducedMotion override before it builds a label, so the machine's own setting
 * has no say.
 */
#include "features/chat/view/chat_cycling_dots_label.h"

#include "platform/reduced_motion.h"

#include "support/manual_clock.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

class TestChatCyclingDotsLabel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The override sits in a shared instance and would carry over into the next test. QtTest calls
    // cleanup() after each test function, also after a failed one.
    void cleanup() { ReducedMotion::instance().setOverride(std::nullopt); }
    void dotsCycleEvery450Milliseconds();
    void reducedMotionShowsOneStillEllipsis();
    void hiddenLabelDoesNotCycle();
};

void TestChatCyclingDotsLabel::dotsCycleEvery450Milliseconds()
{
    ReducedMotion::instance().setOverride(false);
    ManualClock clock;
    ChatCyclingDotsLabel label(&clock);
    label.show();
    label.setStatus(u"Searching the web…"_s);
    // The ellipsis gives way to the first dot, while the accessible name keeps the status as it
    // was set.
    QCOMPARE(label.text(), u"Searching the web."_s);
    QCOMPARE(label.accessibleName(), u"Searching the web…"_s);
    clock.advance(449ms);
    QCOMPARE(label.text(), u"Searching the web."_s);
    clock.advance(1ms);
    QCOMPARE(label.text(), u"Searching the web.."_s);
    clock.advance(450ms);
    QCOMPARE(label.text(), u"Searching the web..."_s);
    clock.advance(450ms);
    QCOMPARE(label.text(), u"Searching the web."_s);
    // Four stops lose only three to the dots.
    label.setStatus(u"Wait...."_s);
    // Taking three stops from four leaves "Wait.", and the first dot makes it "Wait..".
    QCOMPARE(label.text(), u"Wait.."_s);
}

void TestChatCyclingDotsLabel::reducedMotionShowsOneStillEllipsis()
{
    ReducedMotion::instance().setOverride(true);
    ManualClock clock;
    ChatCyclingDotsLabel label(&clock);
    label.show();
    label.setStatus(u"Thinking..."_s);
    QCOMPARE(label.text(), u"Thinking…"_s);
    clock.advance(2000ms);
    QCOMPARE(label.text(), u"Thinking…"_s);
    // The change must reach a label already on screen, without a new status or a clock step.
    ReducedMotion::instance().setOverride(false);
    QCOMPARE(label.text(), u"Thinking."_s);
}

void TestChatCyclingDotsLabel::hiddenLabelDoesNotCycle()
{
    ReducedMotion::instance().setOverride(false);
    ManualClock clock;
    ChatCyclingDotsLabel label(&clock);
    label.setStatus(u"Thinking"_s);
    // Two intervals pass while hidden and the count stays at 1. Showing the label does not catch
    // up; the next dot comes one interval later.
    clock.advance(900ms);
    QCOMPARE(label.dotCount(), 1);
    label.show();
    clock.advance(450ms);
    QCOMPARE(label.dotCount(), 2);
}

QTEST_MAIN(TestChatCyclingDotsLabel)
#include "tst_chat_cycling_dots_label.moc"
