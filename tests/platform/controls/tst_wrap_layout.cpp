/*
 * Checks where a wrapping layout puts its items and which size it asks for. The placement rows are
 * worked out by hand for a spacing of 4, and each gives both the rectangles and the total height.
 * The test asks for heightForWidth first and then sets that same geometry, so the two calculations
 * have to agree.
 */
#include "platform/controls/wrap_layout.h"

#include <QTest>
#include <QWidget>

namespace {

// A widget that asks for one size and takes less when given less.
class Box : public QWidget
{
public:
    Box(QSize size, QWidget *parent) : QWidget(parent), m_size(size) {}

    QSize sizeHint() const override { return m_size; }
    QSize minimumSizeHint() const override { return m_size; }

private:
    QSize m_size;
};

} // namespace

class TestWrapLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placesItemsInRows_data();
    void placesItemsInRows();
    void sizeHintFollowsTheHint_data();
    void sizeHintFollowsTheHint();
};

void TestWrapLayout::placesItemsInRows_data()
{
    QTest::addColumn<bool>("top");
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<QSize>>("sizes");
    QTest::addColumn<int>("hidden");
    QTest::addColumn<QList<QRect>>("expected");
    QTest::addColumn<int>("height");

    // Two boxes need 30 + 4 + 30 = 64 of the 70, and a third would need 98, so it wraps. The first
    // row is 20 high, which puts the second at 20 + 4 = 24 and the total at 34. Centred, a 10 high
    // box sits at (20 - 10) / 2 = 5.
    const QList<QSize> mixed{{30, 10}, {30, 20}, {30, 10}};
    QTest::newRow("wraps, centred in its row")
        << false << 0 << 70 << mixed << -1
        << QList<QRect>{{0, 5, 30, 10}, {34, 0, 30, 20}, {0, 24, 30, 10}} << 34;
    QTest::newRow("wraps, on the top of its row")
        << true << 0 << 70 << mixed << -1
        << QList<QRect>{{0, 0, 30, 10}, {34, 0, 30, 20}, {0, 24, 30, 10}} << 34;
    QTest::newRow("an exact fit stays on the row")
        << false << 0 << 64 << QList<QSize>{{30, 10}, {30, 10}} << -1
        << QList<QRect>{{0, 0, 30, 10}, {34, 0, 30, 10}} << 10;
    // The hidden box takes no spacing either, so the third lands at 30 + 4 = 34. Its own rectangle
    // is a filler that is not compared.
    QTest::newRow("a hidden item takes no room")
        << false << 0 << 70 << QList<QSize>{{30, 10}, {30, 10}, {30, 10}} << 1
        << QList<QRect>{{0, 0, 30, 10}, {}, {34, 0, 30, 10}} << 10;
    // The box of 100 is cut to 60 and fills its row, so the next starts at 10 + 4 = 14.
    QTest::newRow("an overlong item is narrowed to the width")
        << false << 0 << 60 << QList<QSize>{{100, 10}, {20, 10}} << -1
        << QList<QRect>{{0, 0, 60, 10}, {0, 14, 20, 10}} << 24;
    // Margins of 5 leave 74 - 10 = 64, an exact fit for two boxes. The third is at 5 + 10 + 4 =
    // 19, and the height is 19 + 10 + 5 = 34.
    QTest::newRow("inside the margins")
        << false << 5 << 74 << QList<QSize>{{30, 10}, {30, 10}, {30, 10}} << -1
        << QList<QRect>{{5, 5, 30, 10}, {39, 5, 30, 10}, {5, 19, 30, 10}} << 34;
}

void TestWrapLayout::placesItemsInRows()
{
    QFETCH(bool, top);
    QFETCH(int, margin);
    QFETCH(int, width);
    QFETCH(QList<QSize>, sizes);
    QFETCH(int, hidden);
    QFETCH(QList<QRect>, expected);
    QFETCH(int, height);

    QWidget host;
    auto *layout = new WrapLayout(
        WrapLayout::Options{.spacing = 4, .rowAlignment = top ? Qt::AlignTop : Qt::AlignVCenter},
        &host);
    layout->setContentsMargins(margin, margin, margin, margin);
    QList<Box *> boxes;
    for (const QSize &size : sizes) {
        boxes.append(new Box(size, &host));
        layout->addWidget(boxes.last());
    }
    // A value of -1 hides none. A box hidden here stays hidden when the host is shown.
    if (hidden >= 0)
        boxes.at(hidden)->hide();
    host.show();

    QCOMPARE(layout->heightForWidth(width), height);
    // Set on the layout directly, so the width under test does not depend on the size the window
    // gets.
    layout->setGeometry(QRect(0, 0, width, height));
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        if (i != hidden)
            QCOMPARE(boxes.at(i)->geometry(), expected.at(i));
    }
}

void TestWrapLayout::sizeHintFollowsTheHint_data()
{
    QTest::addColumn<bool>("oneRow");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("the widest item") << false << QSize(40, 20);
    // On one row the widths add up to 30 + 4 + 40 = 74, and the height is that of the tallest box.
    QTest::newRow("every item on one row") << true << QSize(74, 20);
}

void TestWrapLayout::sizeHintFollowsTheHint()
{
    QFETCH(bool, oneRow);
    QFETCH(QSize, expected);
    QWidget host;
    auto *layout = new WrapLayout(
        WrapLayout::Options{
            .spacing = 4, .hint = oneRow ? WrapLayout::Hint::oneRow : WrapLayout::Hint::widestItem},
        &host);
    layout->addWidget(new Box(QSize(30, 10), &host));
    layout->addWidget(new Box(QSize(40, 20), &host));
    host.show();
    QCOMPARE(layout->sizeHint(), expected);
}

QTEST_MAIN(TestWrapLayout)
#include "tst_wrap_layout.moc"
