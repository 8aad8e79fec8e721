/*
 * Walks the accessible tree of a list view whose rows and buttons are painted areas and not
 * widgets. Each test attaches an items object that answers from the view's model and records what
 * was opened or pressed. Actions go in through the accessible interfaces and are checked in those
 * records. Ownership of the items passes on at attach, and the test keeps a bare pointer to read
 * them.
 */
#include "platform/controls/painted_list_accessible.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QListView>
#include <QStringListModel>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Rows of the model with one painted button each, recording what was pressed.
struct FakeItems : PaintedListAccessible::Items
{
    explicit FakeItems(QListView *view) : view(view) {}

    // Asked of the model on each call and not stored, so a removed row is gone from the count at
    // once.
    int count() const override { return view->model()->rowCount(); }
    QString name(int row) const override { return view->model()->index(row, 0).data().toString(); }
    QRect rect(int row) const override { return view->visualRect(view->model()->index(row, 0)); }
    QStringList buttonNames(int) const override { return {u"Remove"_s}; }
    QList<QRect> buttonRects(int row) const override
    {
        const QRect item = rect(row);
        // For a row spanning x from 0 to 199 the button covers 179 to 198, which keeps it inside
        // the row as the test requires.
        return {QRect(item.right() - 20, item.top(), 20, item.height())};
    }
    void open(int row) override { opened.append(row); }
    void pressButton(int row, int button) override { pressed.append({row, button}); }

    // Not owned, and used without a null check by the functions above, so the view must be alive
    // whenever they are called.
    QListView *view;
    QList<int> opened;
    QList<QPair<int, int>> pressed;
};

// Rows that carry a described check box each and do not act themselves.
struct CheckItems : FakeItems
{
    using FakeItems::FakeItems;

    QString description(int row) const override { return u"Row %1"_s.arg(row); }
    QStringList buttonNames(int) const override { return {u"Select"_s}; }
    // The rows of such a list offer no action interface at all, so press() must not be used on
    // them.
    bool rowsOpen() const override { return false; }
    bool buttonCheckable(int, int) const override { return true; }
    bool buttonChecked(int row, int button) const override
    {
        // The state is worked out from the record: an odd number of presses means checked. None
        // gives false, one gives true, two give false again.
        return pressed.count({row, button}) % 2 == 1;
    }
};

template <typename T> T *attachItems(QListView *view)
{
    auto owned = std::make_unique<T>(view);
    // Taken before the move, which leaves owned empty. The pointer is good for as long as the new
    // owner keeps the items.
    T *items = owned.get();
    PaintedListAccessible::attach(view, std::move(owned));
    return items;
}

bool shown(QListView *view)
{
    // Visual rectangles depend on the layout, so the view gets a size and is shown first. The
    // result is false when the window is not exposed in time, so callers have to check it.
    view->resize(200, 120);
    view->show();
    return QTest::qWaitForWindowExposed(view);
}

void press(QAccessibleInterface *face)
{
    // face must have an action interface, as it is used without a check.
    face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

} // namespace

class TestPaintedListAccessible : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowsAndButtonsPressLikeClicks();
    void checkButtonsToggleAndQuietRowsDoNotAct();
};

void TestPaintedListAccessible::rowsAndButtonsPressLikeClicks()
{
    QStringListModel model({u"First"_s, u"Second"_s});
    QListView view;
    view.setModel(&model);
    auto owned = std::make_unique<FakeItems>(&view);
    FakeItems *items = owned.get();
    PaintedListAccessible::attach(&view, std::move(owned));
    view.resize(200, 120);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&view);
    QVERIFY(list);
    QCOMPARE(list->role(), QAccessible::List);
    QCOMPARE(list->childCount(), 2);
    QAccessibleInterface *second = list->child(1);
    QCOMPARE(second->role(), QAccessible::ListItem);
    QCOMPARE(second->text(QAccessible::Name), u"Second"_s);
    // Index and parent have to agree with child(): a client may walk the tree in either direction.
    QCOMPARE(list->indexOfChild(second), 1);
    QCOMPARE(second->parent(), list);
    QCOMPARE(second->childCount(), 1);
    QAccessibleInterface *button = second->child(0);
    QCOMPARE(button->role(), QAccessible::PushButton);
    QCOMPARE(button->text(QAccessible::Name), u"Remove"_s);
    QCOMPARE(button->parent(), second);
    // Both rectangles come from the accessible interfaces, so this also shows that row and button
    // are reported in the same coordinates.
    QVERIFY(second->rect().contains(button->rect()));

    press(second);
    QCOMPARE(items->opened, QList<int>{1});
    press(button);
    // Row 1, button 0. Pressing the button is recorded apart from opening the row.
    QCOMPARE(items->pressed, (QList<QPair<int, int>>{{1, 0}}));

    // A row that went away is no longer valid and presses nothing.
    model.removeRows(1, 1);
    QVERIFY(!second->isValid());
    QVERIFY(!button->isValid());
    press(second);
    // Still the one entry from the first press, although the interface was used again after its
    // row was removed.
    QCOMPARE(items->opened, QList<int>{1});
    QCOMPARE(list->childCount(), 1);
}

void TestPaintedListAccessible::checkButtonsToggleAndQuietRowsDoNotAct()
{
    QStringListModel model({u"First"_s, u"Second"_s});
    QListView view;
    view.setModel(&model);
    CheckItems *items = attachItems<CheckItems>(&view);
    QVERIFY(shown(&view));

    QAccessibleInterface *row = QAccessible::queryAccessibleInterface(&view)->child(0);
    QCOMPARE(row->text(QAccessible::Description), u"Row 0"_s);
    QVERIFY(!row->actionInterface());
    QAccessibleInterface *box = row->child(0);
    QCOMPARE(box->role(), QAccessible::CheckBox);
    QVERIFY(box->state().checkable);
    QVERIFY(!box->state().checked);
    // The exact list matters: toggle takes the place of press and is not added to it.
    QCOMPARE(box->actionInterface()->actionNames(),
             QStringList{QAccessibleActionInterface::toggleAction()});
    // A press is not what a check box offers.
    press(box);
    QVERIFY(items->pressed.isEmpty());
    box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    // A toggle arrives through the same pressButton() as a push button's press. That one entry
    // makes the count odd, so the box then reads as checked.
    QCOMPARE(items->pressed, (QList<QPair<int, int>>{{0, 0}}));
    QVERIFY(box->state().checked);
}

QTEST_MAIN(TestPaintedListAccessible)
#include "tst_painted_list_accessible.moc"
