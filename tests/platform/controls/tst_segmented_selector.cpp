/*
 * Drives a two-segment selector through its buttons and checks that a click only asks, by the
 * chosen signal, while setSelected is what changes the segment shown. QTest runs init before each
 * test function and each data row, and cleanup after it, so every run starts from a fresh, visible
 * selector with "a" selected.
 */
#include "platform/controls/segmented_selector.h"
#include "support/button_drive.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class TestSegmentedSelector : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void choosingAnotherSegmentAsks_data();
    void choosingAnotherSegmentAsks();
    void choosingTheSelectedOneOrWhileDisabledKeepsIt();
    void rebuiltOnlyWhenTheSegmentsChange();

private:
    std::unique_ptr<SegmentedSelector> m_selector;
};

void TestSegmentedSelector::init()
{
    // The prefix is joined with a segment's key to name its button, so key "b" gives "tool-b".
    m_selector = std::make_unique<SegmentedSelector>(u"tool-"_s);
    m_selector->setSegments(
        {{.key = u"a"_s, .label = u"Alpha"_s, .accessibleName = {}},
         {.key = u"b"_s, .label = u"Beta"_s, .accessibleName = u"Beta tool"_s}});
    m_selector->setSelected(u"a"_s);
    m_selector->show();
}

void TestSegmentedSelector::cleanup()
{
    m_selector.reset();
}

void TestSegmentedSelector::choosingAnotherSegmentAsks_data()
{
    QTest::addColumn<QString>("way");
    for (const QString &way : ButtonDrive::ways())
        QTest::newRow(qPrintable(way)) << way;
}

void TestSegmentedSelector::choosingAnotherSegmentAsks()
{
    QFETCH(QString, way);
    QSignalSpy chosen(m_selector.get(), &SegmentedSelector::chosen);
    QPushButton *beta = m_selector->button(u"b"_s);
    QCOMPARE(beta->objectName(), u"tool-b"_s);
    QCOMPARE(beta->accessibleName(), u"Beta tool"_s);
    QVERIFY(ButtonDrive::drive(beta, way));
    // Polls instead of checking once, so a way of pressing that reports through the event loop
    // passes too.
    QTRY_COMPARE(chosen.size(), 1);
    QCOMPARE(chosen[0][0].toString(), u"b"_s);
    // The owner decides: once it selects, the segment shows it.
    m_selector->setSelected(u"b"_s);
    QVERIFY(beta->isChecked());
    QVERIFY(!m_selector->button(u"a"_s)->isChecked());
}

void TestSegmentedSelector::choosingTheSelectedOneOrWhileDisabledKeepsIt()
{
    QSignalSpy chosen(m_selector.get(), &SegmentedSelector::chosen);
    // A click on the selected segment must neither emit chosen nor uncheck it.
    QTest::mouseClick(m_selector->button(u"a"_s), Qt::LeftButton);
    m_selector->setChoosingEnabled(false);
    QVERIFY(!m_selector->button(u"b"_s)->isEnabled());
    QTest::mouseClick(m_selector->button(u"b"_s), Qt::LeftButton);
    // Runs the event loop for a moment, so that a signal arriving late would still be counted
    // before the spy is read.
    QTest::qWait(20);
    QVERIFY(chosen.isEmpty());
    QVERIFY(m_selector->button(u"a"_s)->isChecked());
}

void TestSegmentedSelector::rebuiltOnlyWhenTheSegmentsChange()
{
    QPushButton *before = m_selector->button(u"a"_s);
    m_selector->setSegments(
        {{.key = u"a"_s, .label = u"Alpha"_s, .accessibleName = {}},
         {.key = u"b"_s, .label = u"Beta"_s, .accessibleName = u"Beta tool"_s}});
    QCOMPARE(m_selector->button(u"a"_s), before);
    // Dropping "b" changes the list, so even "a", whose own data is the same, gets a new button,
    // and the selection has to carry over to it.
    m_selector->setSegments({{.key = u"a"_s, .label = u"Alpha"_s, .accessibleName = {}}});
    QVERIFY(m_selector->button(u"a"_s) != before);
    QVERIFY(!m_selector->button(u"b"_s));
    QVERIFY(m_selector->button(u"a"_s)->isChecked());
}

QTEST_MAIN(TestSegmentedSelector)
#include "tst_segmented_selector.moc"
