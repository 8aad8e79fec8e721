/*
 * Presents a list of painted rows to assistive technology as a tree: the list's interface answers
 * for rows, and a small interface per row or row part asks the list for its name, rectangle, state
 * and actions. Attaching a list records it in a shared set, and the factory serves recorded lists
 * alone, so attach has to run before Qt first asks for the interface. Part interfaces are made on
 * first request and remembered by row and part, so the same pair yields the same pointer until the
 * list's interface deletes them. An action ends in the list's activate, as clicks and keys do.
 */
#include "features/dev_agent/view/development_sidebar_accessible.h"

#include "features/dev_agent/view/development_sidebar_list.h"
#include "features/dev_agent/view/development_sidebar_model.h"

#include <QAccessibleActionInterface>
#include <QPointer>
#include <QSet>

using Row = DevelopmentSidebarRow;
using Part = DevelopmentSidebarRow::Part;

namespace {

// A local static, so the set exists by the time the first list attaches. The addresses serve as
// keys for lookup.
QSet<const QObject *> &attachedLists()
{
    static QSet<const QObject *> lists;
    return lists;
}

// Returning null lets Qt go on to other factories, so widgets of other types and lists that were
// not attached keep their usual interface.
QAccessibleInterface *accessibleFor(const QString &, QObject *object)
{
    auto *list = qobject_cast<DevelopmentSidebarList *>(object);
    return list && attachedLists().contains(object) ? new DevelopmentSidebarAccessible(list)
                                                    : nullptr;
}

// The parts a row holds, in reading order.
QList<Part> childPartsOf(const Row &row)
{
    QList<Part> parts;
    // Part::row is left out because it is the parent of these. The order fixes the child indexes:
    // a row with a toggle and a menu has the toggle as child 0 and the menu as child 1.
    for (const Part part : {Part::toggle, Part::menu, Part::indicator}) {
        if (row.hasPart(part))
            parts.append(part);
    }
    return parts;
}

// A row or one part of it. It holds no state of its own: it asks the list about its row when
// asked, so a row that went away is simply no longer valid.
class PartInterface : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    PartInterface(DevelopmentSidebarList *list, int row, Part part)
        : m_list(list), m_row(row), m_part(part)
    {}

    // The interface is bound to a row number, not to an item: after the model changes, it speaks
    // for whatever row now stands at that number, and turns invalid if there is none or the row
    // lacks this part.
    bool isValid() const override
    {
        const Row *item = m_list ? m_list->rowAt(m_row) : nullptr;
        return item && (m_part == Part::row || item->hasPart(m_part));
    }
    // Parts are painted and have no QObject behind them, so Qt cannot drop these interfaces when
    // an object dies; the list's interface deletes them instead.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        return m_list && m_list->window() ? m_list->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface *parent() const override
    {
        DevelopmentSidebarAccessible *owner = listInterface();
        if (!owner)
            return nullptr;
        // Two levels up at most: a toggle's parent is its row, and the row's parent is the list.
        return m_part == Part::row ? static_cast<QAccessibleInterface *>(owner)
                                   : owner->partInterface(m_row, Part::row);
    }
    int childCount() const override { return int(childParts().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<Part> parts = childParts();
        DevelopmentSidebarAccessible *owner = listInterface();
        return owner && index >= 0 && index < parts.size()
                   ? owner->partInterface(m_row, parts.at(index))
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *other) const override
    {
        // Comparing pointers is enough, because partInterface hands back the registered interface
        // for a row and part instead of building a new one.
        for (int index = 0; index < childCount(); ++index) {
            if (other != nullptr && other == child(index))
                return index;
        }
        return -1;
    }
    // Takes screen coordinates, as rect returns them. Null means that the point touches no part,
    // though it may still lie on the row.
    QAccessibleInterface *childAt(int x, int y) const override
    {
        for (int index = 0; index < childCount(); ++index) {
            QAccessibleInterface *part = child(index);
            if (part && part->rect().contains(x, y))
                return part;
        }
        return nullptr;
    }
    QString text(QAccessible::Text kind) const override
    {
        const Row *item = isValid() ? m_list->rowAt(m_row) : nullptr;
        if (!item)
            return {};
        if (kind == QAccessible::Name)
            return m_list->partName(m_row, m_part);
        // A chat row repeats its indicator's text as its description, so the state is heard
        // without stepping into the child.
        if (kind == QAccessible::Description && m_part == Part::row)
            return item->kind == Row::Kind::chat ? item->indicatorText : QString();
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        // The list answers in viewport coordinates, while accessibility clients expect screen
        // coordinates.
        const QRect local = m_list->partRect(m_row, m_part);
        return {m_list->viewport()->mapToGlobal(local.topLeft()), local.size()};
    }
    QAccessible::Role role() const override
    {
        // The item may be null here; an invalid row still reports ListItem, and its state carries
        // the invalid flag.
        const Row *item = isValid() ? m_list->rowAt(m_row) : nullptr;
        switch (m_part) {
        case Part::row:
            return item && item->kind == Row::Kind::noProjects ? QAccessible::StaticText
                                                               : QAccessible::ListItem;
        case Part::toggle:
            return QAccessible::Button;
        case Part::menu:
            return QAccessible::ButtonMenu;
        case Part::indicator:
            return QAccessible::Graphic;
        }
        return QAccessible::NoRole;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        const Row *item = isValid() ? m_list->rowAt(m_row) : nullptr;
        if (!item) {
            state.invalid = true;
            return state;
        }
        state.invisible = !m_list->isVisible();
        // A row scrolled out of view has a rectangle outside the viewport's visible region, which
        // marks it offscreen though the list itself is shown.
        state.offscreen =
            !m_list->viewport()->visibleRegion().intersects(m_list->partRect(m_row, m_part));
        // isValid accepts a row without asking hasPart, but this asks it for Part::row too: a row
        // lacking that part is reported neither disabled nor focusable. The indicator takes no
        // action of its own, so it is not called disabled.
        const bool actionable = m_part != Part::indicator && item->hasPart(m_part);
        state.disabled = actionable && !m_list->canActivate(m_row, m_part);
        if (m_part == Part::row && actionable) {
            // Focus follows the list's current index, while selected follows the row's highlight,
            // since the list runs with selection turned off.
            const bool current = m_list->currentIndex().row() == m_row;
            state.focusable = true;
            state.focused = current && m_list->hasFocus();
            state.selectable = true;
            state.selected = item->highlighted;
        }
        if ((m_part == Part::row || m_part == Part::toggle) && item->expandable) {
            state.expandable = true;
            state.expanded = item->expanded;
            state.collapsed = !item->expanded;
        }
        if (m_part == Part::menu)
            state.hasPopup = true;
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface
                   ? static_cast<QAccessibleActionInterface *>(this)
                   : nullptr;
    }

    QStringList actionNames() const override
    {
        // canActivate accepts an indicator because a click on it counts as its row; here it is
        // excluded, so that the action is offered once, on the row.
        if (!isValid() || !m_list->canActivate(m_row, m_part) || m_part == Part::indicator)
            return {};
        QStringList names{pressAction()};
        if (m_part == Part::menu)
            names.append(showMenuAction());
        if (m_part == Part::row)
            names.append(setFocusAction());
        return names;
    }
    void doAction(const QString &actionName) override
    {
        // The names are worked out again at the moment of the call, so an action read earlier is
        // dropped if the row has since become disabled or gone.
        if (!actionNames().contains(actionName))
            return;
        // Setting focus makes the row current without activating it. The press and show-menu names
        // both fall through to activate.
        if (actionName == setFocusAction()) {
            m_list->setFocus(Qt::OtherFocusReason);
            m_list->setCurrentIndex(m_list->sidebarModel()->index(m_row));
            return;
        }
        m_list->activate(m_row, m_part);
    }
    QStringList keyBindingsForAction(const QString &actionName) const override
    {
        // These match the keys that the list's keyPressEvent turns into a row activation.
        if (m_part == Part::row && actionName == pressAction())
            return {QStringLiteral("Return"), QStringLiteral("Space")};
        return {};
    }

private:
    QList<Part> childParts() const
    {
        const Row *item = m_part == Part::row && isValid() ? m_list->rowAt(m_row) : nullptr;
        return item ? childPartsOf(*item) : QList<Part>();
    }
    DevelopmentSidebarAccessible *listInterface() const
    {
        // The cast relies on attach having run before the first query, so that the factory built
        // this type for the list.
        return m_list ? static_cast<DevelopmentSidebarAccessible *>(
                            QAccessible::queryAccessibleInterface(m_list.data()))
                      : nullptr;
    }

    // Becomes null when the list is destroyed, as a client may still hold this interface then.
    QPointer<DevelopmentSidebarList> m_list;
    int m_row = 0;
    Part m_part = Part::row;
};

} // namespace

DevelopmentSidebarAccessible::DevelopmentSidebarAccessible(DevelopmentSidebarList *list)
    : QAccessibleWidget(list, QAccessible::List)
{}

DevelopmentSidebarAccessible::~DevelopmentSidebarAccessible()
{
    // The hash holds ids, not pointers; deleting by id also removes the interface from Qt's
    // registry.
    for (const QAccessible::Id id : std::as_const(m_parts))
        QAccessible::deleteAccessibleInterface(id);
}

void DevelopmentSidebarAccessible::attach(DevelopmentSidebarList *list)
{
    // The static initialiser runs once, so the factory is installed a single time however many
    // lists attach.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFor);
        return true;
    }();
    Q_UNUSED(installed);
    attachedLists().insert(list);
    // By the time destroyed is emitted the list is partly torn down, so the address is used as a
    // key and not dereferenced.
    QObject::connect(list, &QObject::destroyed, list, [list] { attachedLists().remove(list); });
}

DevelopmentSidebarList *DevelopmentSidebarAccessible::list() const
{
    return static_cast<DevelopmentSidebarList *>(widget());
}

int DevelopmentSidebarAccessible::childCount() const
{
    // What is hidden from the eye (a folded section, the other layout) is hidden here too.
    return list()->isVisible() ? list()->sidebarModel()->rowCount() : 0;
}

QAccessibleInterface *DevelopmentSidebarAccessible::child(int index) const
{
    return index >= 0 && index < childCount() ? partInterface(index, Part::row) : nullptr;
}

int DevelopmentSidebarAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface *>(child));
    // A search by value, giving row -1 for an unknown id. A toggle also yields -1, being a child
    // of its row and not of the list, as does a row number past the present count.
    const QPair<int, int> key = m_parts.key(id, {-1, -1});
    return key.second == int(Part::row) && key.first < childCount() ? key.first : -1;
}

QAccessibleInterface *DevelopmentSidebarAccessible::childAt(int x, int y) const
{
    // indexAt works in viewport coordinates, so the screen point is converted first.
    const QPoint local = list()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = list()->indexAt(local);
    return index.isValid() && index.row() < childCount() ? partInterface(index.row(), Part::row)
                                                         : nullptr;
}

QAccessibleInterface *DevelopmentSidebarAccessible::focusChild() const
{
    if (!list()->hasFocus() || !list()->currentIndex().isValid())
        return nullptr;
    return child(list()->currentIndex().row());
}

// Creates the interface on first use. Entries for rows that have gone stay in the hash and serve
// again when a row with that number returns.
QAccessibleInterface *DevelopmentSidebarAccessible::partInterface(int row, Part part) const
{
    const QPair<int, int> key(row, int(part));
    if (!m_parts.contains(key)) {
        m_parts.insert(
            key, QAccessible::registerAccessibleInterface(new PartInterface(list(), row, part)));
    }
    return QAccessible::accessibleInterface(m_parts.value(key));
}
