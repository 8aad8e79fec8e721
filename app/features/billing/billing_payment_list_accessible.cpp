/*
 * Exposes the painted payment list to assistive technology through Qt's accessibility framework,
 * since its rows are not widgets of their own. The factory wraps a list in an interface that
 * creates row interfaces on demand and keeps their ids by index. A row holds just a guarded list
 * pointer and its index, and reads name, geometry and state from the list on each query. Actions
 * travel the other way, as calls on the list. install() must have run before Qt is asked for the
 * list's interface, or the factory is not consulted.
 */
#include "features/billing/billing_payment_list_accessible.h"

#include "features/billing/billing_payment_list.h"

using namespace Qt::StringLiterals;

namespace {

QAccessibleInterface *accessibleFor(const QString &className, QObject *object)
{
    // Qt offers the factory many class names, so a null result here means another factory may
    // handle the object.
    if (className == QLatin1String(BillingPaymentList::staticMetaObject.className()))
        if (auto *list = qobject_cast<BillingPaymentList *>(object))
            return new BillingPaymentListAccessible(list);
    return nullptr;
}

} // namespace

BillingPaymentListAccessible::BillingPaymentListAccessible(BillingPaymentList *list)
    : QAccessibleWidget(list, QAccessible::List)
{}

BillingPaymentListAccessible::~BillingPaymentListAccessible()
{
    // Registering a row handed it to Qt's accessibility cache, which the ids stand for, so the
    // rows are released through that cache and not with a plain delete.
    for (const QAccessible::Id id : std::as_const(m_rows))
        QAccessible::deleteAccessibleInterface(id);
}

BillingPaymentList *BillingPaymentListAccessible::list() const
{
    return static_cast<BillingPaymentList *>(widget());
}

int BillingPaymentListAccessible::childCount() const
{
    return list()->count();
}

QAccessibleInterface *BillingPaymentListAccessible::child(int index) const
{
    if (index < 0 || index >= list()->count())
        return nullptr;
    // Handing back the registered interface keeps a row's identity stable between queries. Entries
    // stay when the list gets shorter; the bounds check above hides them, and the same interface
    // serves again if the list grows back.
    if (const auto found = m_rows.constFind(index); found != m_rows.cend())
        return QAccessible::accessibleInterface(*found);
    auto *row = new BillingPaymentRowAccessible(list(), index);
    m_rows.insert(index, QAccessible::registerAccessibleInterface(row));
    return row;
}

int BillingPaymentListAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    // The parent check has to come before the cast, because the static_cast is right just for row
    // interfaces made by this list. A row kept from a longer list still has this parent but yields
    // -1 below.
    if (child == nullptr || child->parent() != this)
        return -1;
    const int row = static_cast<const BillingPaymentRowAccessible *>(child)->row();
    return row < list()->count() ? row : -1;
}

QAccessibleInterface *BillingPaymentListAccessible::childAt(int x, int y) const
{
    // Screen readers pass global coordinates. With rows 40 pixels high, a list y of 95 gives 95 /
    // 40 = row 2; a point below the last row gives an index that child() turns into null. The
    // height test also prevents a division by zero.
    const QPoint at = list()->mapFromGlobal(QPoint(x, y));
    if (!list()->rect().contains(at) || list()->rowHeight() <= 0)
        return nullptr;
    return child(at.y() / list()->rowHeight());
}

QAccessibleInterface *BillingPaymentListAccessible::focusChild() const
{
    if (!list()->hasFocus())
        return nullptr;
    // With no current row the index is -1, and child() answers null for it.
    return child(list()->currentRow());
}

void BillingPaymentListAccessible::install()
{
    // The static initializer runs once per process, so repeated calls do not install the factory
    // again.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFor);
        return true;
    }();
    Q_UNUSED(installed);
}

BillingPaymentRowAccessible::BillingPaymentRowAccessible(BillingPaymentList *list, int row)
    : m_list(list), m_row(row)
{}

bool BillingPaymentRowAccessible::isValid() const
{
    // The guarded pointer turns null when the list is destroyed, and the index can fall out of
    // range when the payments change; the queries below test this before reading the row.
    return m_list && m_row < m_list->count();
}

QWindow *BillingPaymentRowAccessible::window() const
{
    return m_list && m_list->window() ? m_list->window()->windowHandle() : nullptr;
}

QAccessibleInterface *BillingPaymentRowAccessible::parent() const
{
    return m_list ? QAccessible::queryAccessibleInterface(m_list.data()) : nullptr;
}

QString BillingPaymentRowAccessible::text(QAccessible::Text kind) const
{
    if (!isValid())
        return {};
    if (kind == QAccessible::Name)
        return m_list->rowName(m_row);
    if (kind == QAccessible::Description)
        return m_list->linkText(m_row);
    return {};
}

QRect BillingPaymentRowAccessible::rect() const
{
    if (!isValid())
        return {};
    const QRect row = m_list->rowRect(m_row);
    // The row rectangle is in list coordinates while accessibility expects screen coordinates, so
    // the corner is mapped and the size kept.
    return {m_list->mapToGlobal(row.topLeft()), row.size()};
}

QAccessible::State BillingPaymentRowAccessible::state() const
{
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    state.focusable = true;
    state.selectable = true;
    const bool current = m_list->currentRow() == m_row;
    state.focused = current && m_list->hasFocus();
    // The current row stays selected while the list lacks focus; focused needs both.
    state.selected = current;
    state.offscreen = !m_list->visibleRegion().intersects(m_list->rowRect(m_row));
    state.invisible = !m_list->isVisible();
    state.linked = !m_list->linkText(m_row).isEmpty();
    return state;
}

void *BillingPaymentRowAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The cast shifts the pointer to the action base class. Returning plain this as void* would
    // point at the other base, and Qt would call through the wrong table.
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface *>(this);
    return nullptr;
}

QStringList BillingPaymentRowAccessible::actionNames() const
{
    if (!isValid())
        return {};
    QStringList names{setFocusAction()};
    // Press goes first when there is a link; a row without one offers just the focus action.
    if (!m_list->linkText(m_row).isEmpty())
        names.prepend(pressAction());
    return names;
}

void BillingPaymentRowAccessible::doAction(const QString &actionName)
{
    if (!isValid())
        return;
    if (actionName == pressAction()) {
        m_list->setCurrentRow(m_row);
        m_list->activateLink(m_row);
    } else if (actionName == setFocusAction()) {
        m_list->setFocus(Qt::OtherFocusReason);
        m_list->setCurrentRow(m_row);
    }
}

QStringList BillingPaymentRowAccessible::keyBindingsForAction(const QString &actionName) const
{
    if (actionName == pressAction())
        return {u"Return"_s, u"Space"_s};
    return {};
}
