/*
 * Exposes the rows and buttons that an item view paints itself as a tree of accessible objects.
 * attach() stores an Items object per view in a shared map, and a factory uses it to create the
 * list's interface when Qt asks for one. The list hands out row parts, and these hand out button
 * parts, both made on demand and kept under Qt's ids. Parts hold just the view and their numbers,
 * and go back through the list to Items for each answer.
 */
#include "platform/controls/painted_list_accessible.h"

#include <QAbstractItemView>
#include <QAccessibleActionInterface>
#include <QPointer>

#include <unordered_map>

namespace {

// Owns the Items of each attached view, keyed by the view's address. The list interfaces hold
// plain pointers into it.
std::unordered_map<const QObject *, std::unique_ptr<PaintedListAccessible::Items>> &attached()
{
    static std::unordered_map<const QObject *, std::unique_ptr<PaintedListAccessible::Items>> views;
    return views;
}

// Called by Qt for objects of many kinds; a null result for one that was not attached lets Qt go
// on to its other factories.
QAccessibleInterface *accessibleFor(const QString &, QObject *object)
{
    const auto found = attached().find(object);
    auto *view = qobject_cast<QAbstractItemView *>(object);
    return view && found != attached().end() ? new PaintedListAccessible(view, found->second.get())
                                             : nullptr;
}

// Takes viewport coordinates and returns screen coordinates, as accessibility clients expect. An
// empty rectangle stays empty instead of becoming a position without a size.
QRect onScreen(const QAbstractItemView *view, const QRect &local)
{
    if (!view || local.isEmpty())
        return {};
    return {view->viewport()->mapToGlobal(local.topLeft()), local.size()};
}

// Parts keep no state: each asks the list about its row, so a row or button that went away
// is no longer valid. Both offer the one press action.
class Part : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    Part(QAbstractItemView *view, int row) : m_view(view), m_row(row) {}

    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        return m_view && m_view->window() ? m_view->window()->windowHandle() : nullptr;
    }
    void setText(QAccessible::Text, const QString &) override {}
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Where acts() is false, as for rows that cannot be opened, the action interface is
        // withheld and clients find nothing to press.
        return type == QAccessible::ActionInterface && acts()
                   ? static_cast<QAccessibleActionInterface *>(this)
                   : nullptr;
    }
    QStringList actionNames() const override
    {
        return isValid() ? QStringList{action()} : QStringList{};
    }
    void doAction(const QString &actionName) override
    {
        if (isValid() && actionName == action())
            press();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

protected:
    virtual bool acts() const { return true; }
    virtual QString action() const { return pressAction(); }
    // doAction() calls this after checking isValid(), so the overrides use items() without a null
    // test.
    virtual void press() = 0;
    PaintedListAccessible *list() const
    {
        // Qt returns the interface it has cached for the view or asks the factory for one. The
        // cast relies on the view having been attached, since that is when the factory supplies
        // this type.
        return m_view ? static_cast<PaintedListAccessible *>(
                            QAccessible::queryAccessibleInterface(m_view.data()))
                      : nullptr;
    }
    PaintedListAccessible::Items *items() const
    {
        PaintedListAccessible *owner = list();
        return owner ? owner->items() : nullptr;
    }
    // Checked against the current count on each call: after a list shrinks from 5 rows to 3, the
    // parts for rows 3 and 4 report themselves invalid. The lower bound is left to the code that
    // creates the parts.
    bool rowExists() const { return items() && m_row < items()->count(); }

    QPointer<QAbstractItemView> m_view;
    int m_row = 0;
};

// A button painted inside a row, identified by its position in the row's buttonRects(). It has no
// children, and its parent is the row's cached part.
class ButtonPart : public Part
{
public:
    ButtonPart(QAbstractItemView *view, int row, int button) : Part(view, row), m_button(button) {}

    bool isValid() const override
    {
        return rowExists() && m_button < items()->buttonRects(m_row).size();
    }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override
    {
        PaintedListAccessible *owner = list();
        return owner ? owner->rowInterface(m_row) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text kind) const override
    {
        // value() gives an empty name if the row supplies fewer names than rectangles, where at()
        // would assert.
        return kind == QAccessible::Name && isValid() ? items()->buttonNames(m_row).value(m_button)
                                                      : QString();
    }
    QRect rect() const override
    {
        return isValid() ? onScreen(m_view, items()->buttonRects(m_row).at(m_button)) : QRect();
    }
    QAccessible::Role role() const override
    {
        return checkable() ? QAccessible::CheckBox : QAccessible::PushButton;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.checkable = checkable();
        state.checked = state.checkable && items()->buttonChecked(m_row, m_button);
        return state;
    }
    // The action name follows the role: a checkable button offers toggle and the others press,
    // though both end in pressButton().
    QString action() const override { return checkable() ? toggleAction() : pressAction(); }
    void press() override { items()->pressButton(m_row, m_button); }

private:
    bool checkable() const { return items() && items()->buttonCheckable(m_row, m_button); }

    int m_button = 0;
};

// One row of the list, with its painted buttons as children. It refers to a position and not to an
// item, so after an insertion or a sort it describes whatever now stands at that row.
class RowPart : public Part
{
public:
    using Part::Part;

    bool isValid() const override { return rowExists(); }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface *button = child(i);
            // Button rectangles are already in screen coordinates, like x and y. A null result
            // below means that the point hits no button of this row.
            if (button && button->rect().contains(x, y))
                return button;
        }
        return nullptr;
    }
    QAccessibleInterface *parent() const override { return list(); }
    QAccessibleInterface *child(int at) const override
    {
        PaintedListAccessible *owner = list();
        return owner && at >= 0 && at < childCount() ? owner->buttonInterface(m_row, at) : nullptr;
    }
    int childCount() const override
    {
        return rowExists() ? int(items()->buttonRects(m_row).size()) : 0;
    }
    int indexOfChild(const QAccessibleInterface *other) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            // Comparing pointers works because buttonInterface() returns the same cached object
            // for the same row and button.
            if (other != nullptr && other == child(i))
                return i;
        }
        return -1;
    }
    QString text(QAccessible::Text kind) const override
    {
        if (!rowExists())
            return {};
        if (kind == QAccessible::Name)
            return items()->name(m_row);
        return kind == QAccessible::Description ? items()->description(m_row) : QString();
    }
    QRect rect() const override
    {
        return rowExists() ? onScreen(m_view, items()->rect(m_row)) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!rowExists()) {
            state.invalid = true;
            return state;
        }
        state.focusable = true;
        // m_view needs no test here, because rowExists() can only succeed while the view is there.
        state.focused = m_view->hasFocus() && m_view->currentIndex().row() == m_row;
        return state;
    }
    // Without items this answers true, which has no effect: isValid() is then false, so no action
    // is listed or carried out.
    bool acts() const override { return items() == nullptr || items()->rowsOpen(); }
    void press() override { items()->open(m_row); }
};

} // namespace

QString PaintedListAccessible::Items::description(int) const
{
    return {};
}

bool PaintedListAccessible::Items::rowsOpen() const
{
    return true;
}

bool PaintedListAccessible::Items::buttonCheckable(int, int) const
{
    return false;
}

bool PaintedListAccessible::Items::buttonChecked(int, int) const
{
    return false;
}

PaintedListAccessible::PaintedListAccessible(QAbstractItemView *view, Items *items)
    : QAccessibleWidget(view, QAccessible::List), m_items(items)
{}

// The parts were registered with Qt, which owns them from then on, so they are released by id and
// not with delete.
PaintedListAccessible::~PaintedListAccessible()
{
    for (const QAccessible::Id id : std::as_const(m_rows))
        QAccessible::deleteAccessibleInterface(id);
    for (const QAccessible::Id id : std::as_const(m_buttons))
        QAccessible::deleteAccessibleInterface(id);
}

// Call this before anything asks for the view's accessible interface: Qt caches the first one it
// gets, so a default interface created earlier would stay in use.
void PaintedListAccessible::attach(QAbstractItemView *view, std::unique_ptr<Items> items)
{
    // The static makes the installation happen once, however many views are attached.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFor);
        return true;
    }();
    Q_UNUSED(installed);
    attached()[view] = std::move(items);
    // The entry has to go with the view, since a later object could be given the same address and
    // would then be found in the map.
    QObject::connect(view, &QObject::destroyed, view, [view] { attached().erase(view); });
}

QAbstractItemView *PaintedListAccessible::view() const
{
    return static_cast<QAbstractItemView *>(widget());
}

int PaintedListAccessible::childCount() const
{
    return m_items->count();
}

QAccessibleInterface *PaintedListAccessible::child(int index) const
{
    return index >= 0 && index < childCount() ? rowInterface(index) : nullptr;
}

int PaintedListAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface *>(child));
    // A reverse lookup from id to row, giving -1 for an interface that is not one of the rows. The
    // next line also rejects a cached row that now lies past the end.
    const int row = m_rows.key(id, -1);
    return row < childCount() ? row : -1;
}

QAccessibleInterface *PaintedListAccessible::childAt(int x, int y) const
{
    // The point comes in screen coordinates, while indexAt() expects those of the viewport. Space
    // below the last row gives an invalid index and so no child.
    const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
    return index.isValid() ? rowInterface(index.row()) : nullptr;
}

// Creates the part on first request and then returns the same one, so clients see a stable object
// for each row. Callers check the range, as child() does.
QAccessibleInterface *PaintedListAccessible::rowInterface(int row) const
{
    if (!m_rows.contains(row))
        m_rows.insert(row, QAccessible::registerAccessibleInterface(new RowPart(view(), row)));
    return QAccessible::accessibleInterface(m_rows.value(row));
}

QAccessibleInterface *PaintedListAccessible::buttonInterface(int row, int button) const
{
    // The pair keeps buttons of different rows apart: button 0 of row 2 and button 0 of row 3 are
    // separate entries.
    const QPair<int, int> key(row, button);
    if (!m_buttons.contains(key)) {
        m_buttons.insert(
            key, QAccessible::registerAccessibleInterface(new ButtonPart(view(), row, button)));
    }
    return QAccessible::accessibleInterface(m_buttons.value(key));
}
