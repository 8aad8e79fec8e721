#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QList>
#include <QPair>
#include <QRect>
#include <QStringList>

#include <memory>

class QAbstractItemView;

// A list whose items and their buttons are painted, as a screen reader sees it: one list item
// per row (its name; pressing it opens the row) holding the row's painted buttons, each a push
// button (or check box) whose press (or toggle) does what a click does. The view describes its
// items through Items.
//
//     PaintedListAccessible::attach(view, std::make_unique<MyItems>(view));
class PaintedListAccessible : public QAccessibleWidget
{
public:
    // What the view tells of its painted items; rectangles in viewport coordinates.
    class Items
    {
    public:
        virtual ~Items() = default;
        virtual int count() const = 0;
        virtual QString name(int row) const = 0;
        virtual QRect rect(int row) const = 0;
        virtual QStringList buttonNames(int row) const = 0;
        virtual QList<QRect> buttonRects(int row) const = 0;
        virtual void open(int row) = 0;
        virtual void pressButton(int row, int button) = 0;

        // Optional: a row's description, rows that offer no press of their own, and buttons
        // that are check boxes (toggled rather than pressed).
        virtual QString description(int row) const;
        virtual bool rowsOpen() const;
        virtual bool buttonCheckable(int row, int button) const;
        virtual bool buttonChecked(int row, int button) const;
    };

    PaintedListAccessible(QAbstractItemView *view, Items *items);
    ~PaintedListAccessible() override;

    // Makes the view's accessible interface one of these over items, for as long as the view
    // lives; call before anything asks for it.
    static void attach(QAbstractItemView *view, std::unique_ptr<Items> items);

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;

    QAbstractItemView *view() const;
    Items *items() const { return m_items; }
    QAccessibleInterface *rowInterface(int row) const;
    QAccessibleInterface *buttonInterface(int row, int button) const;

private:
    Items *m_items;
    mutable QHash<int, QAccessible::Id> m_rows;
    mutable QHash<QPair<int, int>, QAccessible::Id> m_buttons;
};
