/*
 * Checks a list view that keeps widgets only for the rows near its viewport and places them by
 * measured or estimated heights. Rows are known by a key, here the model's text, and an anchor of
 * key and offset holds the scroll position while rows move. ListHarness joins a string model to
 * the view and counts widgets created and binds made. Its ensureLaidOut calls settle the layout at
 * once, whereas changes left alone wait for the event loop.
 */
#include "platform/controls/windowed_list_view.h"

#include <QStringListModel>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A row as tall as its bound height, remembering what it was bound to.
class KeyedRow : public QWidget
{
public:
    using QWidget::QWidget;
    // Hides QWidget::height(), so on a KeyedRow this is the height it was bound to and not the
    // height it is drawn with.
    int height = 30;
    QString shown;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override { return height; }
};

QStringList keys(int count, const QString &prefix = u"k"_s)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(prefix + QString::number(i));
    return list;
}

struct ListHarness
{
    explicit ListHarness(int count) : model(keys(count))
    {
        // The callbacks hold this harness by pointer, so it has to stay at one address while the
        // view lives.
        view.setRowDelegate({
            .create = [this](QWidget *parent) -> QWidget * {
                ++created;
                return new KeyedRow(parent);
            },
            .bind =
                [this](QWidget *widget, int row) {
                    ++binds;
                    auto *keyed = static_cast<KeyedRow *>(widget);
                    keyed->shown = model.index(row).data().toString();
                    keyed->height = heightOf(row);
                },
            .estimate = [](int, int) { return 50; },
        });
        view.setModel(&model, [this](int row) { return model.index(row).data().toString(); });
        view.resize(400, 300);
        view.show();
        view.ensureLaidOut();
    }

    // Rows run through 30, 40, 50, 60 and 70, so row 7 is 50 high. Their mean is 50, the same as
    // the estimate. Setting tall makes every row 80 at its next bind.
    int heightOf(int row) const { return tall ? 80 : 30 + 10 * (row % 5); }

    // Declared before the view, so the view is destroyed first and does not outlive the model it
    // points to.
    QStringListModel model;
    WindowedListView view;
    bool tall = false;
    int created = 0;
    int binds = 0;
};

} // namespace

class TestWindowedListView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bindsOnlyTheWindow_data();
    void bindsOnlyTheWindow();
    void anchorByKey_data();
    void anchorByKey();
    void insertAboveKeepsWhatIsShown();
    void widgetFollowsItsKey();
    void remeasureAfterStyleChange();
    void layoutRequestsCoalesce();
};

void TestWindowedListView::bindsOnlyTheWindow_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("1,000") << 1000;
    QTest::newRow("100,000") << 100000;
}

void TestWindowedListView::bindsOnlyTheWindow()
{
    QFETCH(int, count);
    ListHarness h(count);
    QVERIFY(h.view.boundRowCount() > 0);
    // A 300 high viewport holds about ten rows of the lowest height, 30. The same limit serves
    // 1,000 and 100,000 rows, so the number bound may not grow with the model.
    QVERIFY(h.view.boundRowCount() < 40);
    QVERIFY(h.view.measuredRowCount() < 60);
    h.view.scrollToBottom(false);
    QVERIFY(h.view.widgetForRow(count - 1));
    QVERIFY(!h.view.widgetForRow(0));
    QCOMPARE(static_cast<KeyedRow *>(h.view.widgetForRow(count - 1))->shown,
             u"k"_s + QString::number(count - 1));
    // The end reused the widgets of the start.
    QVERIFY(h.created < 80);
    QCOMPARE(h.view.distanceFromBottom(), 0);
}

void TestWindowedListView::anchorByKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("offset");
    QTest::addColumn<bool>("found");
    QTest::newRow("middle") << u"k500"_s << 7 << true;
    QTest::newRow("first") << u"k0"_s << 0 << true;
    QTest::newRow("unknown key leaves the view") << u"gone"_s << 0 << false;
}

void TestWindowedListView::anchorByKey()
{
    QFETCH(QString, key);
    QFETCH(int, offset);
    QFETCH(bool, found);

    ListHarness h(1000);
    h.view.scrollToBottom(false);
    const WindowedListView::Anchor before = h.view.anchor();
    QVERIFY(before.atEnd);

    // The fields are key, offset and atEnd. The view stands at the end, so restoring has to clear
    // atEnd as well as move.
    h.view.restoreAnchor({key, offset, false});
    // With a key that no row has, the view must stay where it was, at the end.
    if (!found) {
        QCOMPARE(h.view.anchor().key, before.key);
        QCOMPARE(h.view.distanceFromBottom(), 0);
        return;
    }
    QCOMPARE(h.view.anchor().key, key);
    QCOMPARE(h.view.anchor().offset, offset);
    QVERIFY(!h.view.anchor().atEnd);

    // A view made again over the same rows returns to the same place.
    WindowedListView again;
    again.setRowDelegate({
        .create = [](QWidget *parent) -> QWidget * { return new KeyedRow(parent); },
        .bind = [&h](QWidget *widget,
                     int row) { static_cast<KeyedRow *>(widget)->height = h.heightOf(row); },
        .estimate = [](int, int) { return 50; },
    });
    again.setModel(&h.model, [&h](int row) { return h.model.index(row).data().toString(); });
    again.resize(400, 300);
    again.show();
    // Called straight after show, with no layout pass between, so restoring must work on a view
    // that has not settled yet.
    again.restoreAnchor(h.view.anchor());
    QCOMPARE(again.anchor().key, key);
    QCOMPARE(again.anchor().offset, offset);
}

void TestWindowedListView::insertAboveKeepsWhatIsShown()
{
    ListHarness h(200);
    h.view.restoreAnchor({u"k100"_s, 3, false});
    // The rows come in first and get their keys one by one through setData. k100 moves from row
    // 100 to row 120, and neither kind of change may shift it on screen.
    h.model.insertRows(0, 20);
    for (int row = 0; row < 20; ++row)
        h.model.setData(h.model.index(row), u"new"_s + QString::number(row));
    h.view.ensureLaidOut();
    QCOMPARE(h.view.anchor().key, u"k100"_s);
    QCOMPARE(h.view.anchor().offset, 3);
}

void TestWindowedListView::widgetFollowsItsKey()
{
    ListHarness h(50);
    // This is the widget of row 2, which shows k2.
    auto *row10 = static_cast<KeyedRow *>(h.view.widgetForRow(2));
    QVERIFY(row10);
    QCOMPARE(row10->shown, u"k2"_s);
    h.model.insertRows(0, 1);
    h.model.setData(h.model.index(0), u"first"_s);
    h.view.ensureLaidOut();
    // The widget that showed k2 still does, one row further down.
    QCOMPARE(h.view.widgetForRow(3), row10);
    QCOMPARE(row10->shown, u"k2"_s);
}

void TestWindowedListView::remeasureAfterStyleChange()
{
    ListHarness h(100);
    const qint64 before = h.view.heights().total();
    h.tall = true;
    // Rebinding hands the new 80 to the row widgets. Their heightForWidth answers from the bound
    // value, so measuring without it could still see the old heights.
    h.view.rebindVisible();
    h.view.invalidateLayouts();
    h.view.ensureLaidOut();
    // The rows in the window are measured again; the rest keep their old heights as estimates.
    const int bound = h.view.boundRowCount();
    QVERIFY(h.view.heights().total() > before);
    // The view is at its top, so the bound rows are the first ones, from 0 to bound - 1.
    for (int row = 0; row < bound; ++row)
        QCOMPARE(h.view.heights().height(row), 80);
    QVERIFY(h.view.measuredRowCount() < 20);
}

void TestWindowedListView::layoutRequestsCoalesce()
{
    ListHarness h(100);
    // Taken as a baseline, since the layout in the harness has already bound rows.
    const int binds = h.binds;
    for (int i = 0; i < 50; ++i)
        h.model.setData(h.model.index(1), u"k1 "_s + QString::number(i));
    // Each change binds its own row at once; the layout waits for the event loop.
    QCOMPARE(h.binds, binds + 50);
    // The change has dropped the row's measured height, and no layout has run yet to measure it
    // again.
    QCOMPARE(h.view.heights().isMeasured(1), false);
    QCoreApplication::processEvents();
    QVERIFY(h.view.heights().isMeasured(1));
    // One layout binds the window once or twice while it settles, never once per change.
    QVERIFY(h.binds - (binds + 50) <= 2 * h.view.boundRowCount());
}

QTEST_MAIN(TestWindowedListView)
#include "tst_windowed_list_view.moc"
