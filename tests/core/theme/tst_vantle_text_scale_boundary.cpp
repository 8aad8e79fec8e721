/*
 * Checks that a text scale factor is capped at 1.2 for widgets inside a boundary while widgets
 * outside see the system value unchanged. The tests feed in the system scale through a static
 * override, which is shared state, so it is cleared after each test. The last test checks that
 * refresh() signals a change only when the bounded value differs.
 */
#include "core/theme/vantle_text_scale_boundary.h"

#include <QSignalSpy>
#include <QTest>

#include <optional>

// Needed for the optional to travel through QVariant, which is how the test table stores its
// cells.
Q_DECLARE_METATYPE(std::optional<qreal>)

class TestVantleTextScaleBoundary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after every test function and data row, also when a check failed, so one
    // row's override can't leak into the next.
    void cleanup() { VantleTextScaleBoundary::setSystemTextScaleOverride(std::nullopt); }
    void cap_data();
    void cap();
    void systemScaleReachesBoundedViews_data();
    void systemScaleReachesBoundedViews();
    void refreshNotifiesOnlyOnChange();
};

void TestVantleTextScaleBoundary::cap_data()
{
    QTest::addColumn<std::optional<qreal>>("factor");
    QTest::addColumn<qreal>("bounded");
    // The limit works upwards only: 2.0 becomes 1.2, while 0.9 stays 0.9. An empty optional counts
    // as 1.0.
    QTest::newRow("200 %") << std::optional<qreal>(2.0) << 1.2;
    QTest::newRow("at the cap") << std::optional<qreal>(1.2) << 1.2;
    QTest::newRow("110 %") << std::optional<qreal>(1.1) << 1.1;
    QTest::newRow("90 %") << std::optional<qreal>(0.9) << 0.9;
    QTest::newRow("unspecified") << std::optional<qreal>() << 1.0;
}

void TestVantleTextScaleBoundary::cap()
{
    QFETCH(std::optional<qreal>, factor);
    QFETCH(qreal, bounded);
    QCOMPARE(VantleTextScaleBoundary::bounded(factor), bounded);
}

void TestVantleTextScaleBoundary::systemScaleReachesBoundedViews_data()
{
    QTest::addColumn<qreal>("system");
    QTest::addColumn<qreal>("inside");
    QTest::newRow("200 %") << 2.0 << 1.2;
    QTest::newRow("90 %") << 0.9 << 0.9;
}

void TestVantleTextScaleBoundary::systemScaleReachesBoundedViews()
{
    QFETCH(qreal, system);
    QFETCH(qreal, inside);
    VantleTextScaleBoundary::setSystemTextScaleOverride(system);
    QWidget outside;
    VantleTextScaleBoundary boundary;
    auto *content = new QWidget;
    boundary.setChild(content);
    // Sits below the content widget, so the lookup has to work for deeper descendants and not just
    // for the widget handed to setChild.
    auto *leaf = new QWidget(content);

    QCOMPARE(VantleTextScaleBoundary::of(leaf), inside);
    QCOMPARE(VantleTextScaleBoundary::of(&boundary), inside);
    QCOMPARE(VantleTextScaleBoundary::of(&outside), system);
}

void TestVantleTextScaleBoundary::refreshNotifiesOnlyOnChange()
{
    // Set before the boundary exists, so it starts from 1.5 bounded to 1.2.
    VantleTextScaleBoundary::setSystemTextScaleOverride(1.5);
    VantleTextScaleBoundary boundary;
    QSignalSpy changed(&boundary, &VantleTextScaleBoundary::textScaleChanged);

    VantleTextScaleBoundary::setSystemTextScaleOverride(2.0); // still 1.2 once bounded
    boundary.refresh();
    QCOMPARE(changed.size(), 0);

    VantleTextScaleBoundary::setSystemTextScaleOverride(0.9);
    boundary.refresh();
    // The spy accumulates, so a total of one also confirms that the earlier refresh stayed silent.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(boundary.textScale(), 0.9);
}

QTEST_MAIN(TestVantleTextScaleBoundary)
#include "tst_vantle_text_scale_boundary.moc"
