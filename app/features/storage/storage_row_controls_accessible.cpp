#include "features/storage/storage_row_controls_accessible.h"

#include "features/storage/storage_row_controls.h"

#include <QAbstractItemView>
#include <QAccessibleActionInterface>
#include <QPointer>

namespace {

QHash<const QObject *, StorageRowControls *> &attachedViews()
{
    static QHash<const QObject *, StorageRowControls *> views;
    return views;
}

QAccessibleInterface *accessibleFor(const QString &className, QObject *object)
{
    Q_UNUSED(className);
    auto *view = qobject_cast<QAbstractItemView *>(object);
    if (view == nullptr)
        return nullptr;
    StorageRowControls *controls = attachedViews().value(object);
    return controls ? new StorageRowControlsAccessible(view, controls) : nullptr;
}

QRect globalRect(const QAbstractItemView *view, const QRect &local)
{
    if (!view || local.isEmpty())
        return {};
    return QRect(view->viewport()->mapToGlobal(local.topLeft()), local.size());
}

// The parts below hold no state of their own: each asks the view about its row when asked, so
// a row that went away is simply no longer valid.
class RowPart
{
public:
    RowPart(QAbstractItemView *view, StorageRowControls *controls, int row)
        : m_view(view), m_controls(controls), m_row(row)
    {}

protected:
    bool rowExists() const
    {
        return m_view && m_view->model() && m_row < m_view->model()->rowCount();
    }
    QModelIndex index() const
    {
        return rowExists() ? m_view->model()->index(m_row, 0) : QModelIndex();
    }
    StorageRowControlsAccessible *list() const
    {
        return m_view ? static_cast<StorageRowControlsAccessible *>(
                            QAccessible::queryAccessibleInterface(m_view.data()))
                      : nullptr;
    }

    QPointer<QAbstractItemView> m_view;
    StorageRowControls *m_controls = nullptr;
    int m_row = 0;
};

class ControlInterface : public QAccessibleInterface, public QAccessibleActionInterface, RowPart
{
public:
    using RowPart::RowPart;

    bool isValid() const override { return rowExists() && m_controls->rowHasControl(m_row); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override
    {
        StorageRowControlsAccessible *owner = list();
        return owner ? owner->rowInterface(m_row) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name && isValid() ? m_controls->rowControlName(m_row)
                                                      : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        return isValid() ? globalRect(m_view, m_controls->rowControlRect(m_row)) : QRect();
    }
    QAccessible::Role role() const override
    {
        return m_controls->rowControlCheckable() ? QAccessible::CheckBox : QAccessible::PushButton;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.checkable = m_controls->rowControlCheckable();
        state.checked = state.checkable && m_controls->rowControlChecked(m_row);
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
        if (!isValid())
            return {};
        return {m_controls->rowControlCheckable() ? toggleAction() : pressAction()};
    }
    void doAction(const QString &actionName) override
    {
        if (isValid() && actionNames().contains(actionName))
            m_controls->pressRowControl(m_row);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

class RowInterface : public QAccessibleInterface, RowPart
{
public:
    using RowPart::RowPart;

    bool isValid() const override { return rowExists(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        QAccessibleInterface *control = child(0);
        return control && control->rect().contains(x, y) ? control : nullptr;
    }
    QAccessibleInterface *parent() const override { return list(); }
    QAccessibleInterface *child(int at) const override
    {
        StorageRowControlsAccessible *owner = list();
        return at == 0 && childCount() == 1 && owner ? owner->controlInterface(m_row) : nullptr;
    }
    int childCount() const override
    {
        return rowExists() && m_controls->rowHasControl(m_row) ? 1 : 0;
    }
    int indexOfChild(const QAccessibleInterface *other) const override
    {
        return other != nullptr && other == child(0) ? 0 : -1;
    }
    QString text(QAccessible::Text kind) const override
    {
        const QModelIndex at = index();
        if (!at.isValid())
            return {};
        if (kind == QAccessible::Name) {
            const QString name = at.data(Qt::AccessibleTextRole).toString();
            return name.isEmpty() ? at.data(Qt::DisplayRole).toString() : name;
        }
        if (kind == QAccessible::Description)
            return at.data(Qt::AccessibleDescriptionRole).toString();
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        const QModelIndex at = index();
        return at.isValid() ? globalRect(m_view, m_view->visualRect(at)) : QRect();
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
        state.focused = m_view->hasFocus() && m_view->currentIndex().row() == m_row;
        return state;
    }
};

} // namespace

StorageRowControlsAccessible::StorageRowControlsAccessible(QAbstractItemView *view,
                                                           StorageRowControls *controls)
    : QAccessibleWidget(view, QAccessible::List), m_controls(controls)
{}

StorageRowControlsAccessible::~StorageRowControlsAccessible()
{
    for (const QAccessible::Id id : std::as_const(m_rows))
        QAccessible::deleteAccessibleInterface(id);
    for (const QAccessible::Id id : std::as_const(m_controlIds))
        QAccessible::deleteAccessibleInterface(id);
}

void StorageRowControlsAccessible::attach(QAbstractItemView *view, StorageRowControls *controls)
{
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFor);
        return true;
    }();
    Q_UNUSED(installed);
    attachedViews().insert(view, controls);
    QObject::connect(view, &QObject::destroyed, view, [view] { attachedViews().remove(view); });
}

QAbstractItemView *StorageRowControlsAccessible::view() const
{
    return static_cast<QAbstractItemView *>(widget());
}

int StorageRowControlsAccessible::childCount() const
{
    return view()->model() ? view()->model()->rowCount() : 0;
}

QAccessibleInterface *StorageRowControlsAccessible::child(int index) const
{
    return index >= 0 && index < childCount() ? rowInterface(index) : nullptr;
}

int StorageRowControlsAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface *>(child));
    const int row = m_rows.key(id, -1);
    return row < childCount() ? row : -1;
}

QAccessibleInterface *StorageRowControlsAccessible::childAt(int x, int y) const
{
    const QPoint local = view()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = view()->indexAt(local);
    return index.isValid() ? rowInterface(index.row()) : nullptr;
}

QAccessibleInterface *StorageRowControlsAccessible::rowInterface(int row) const
{
    if (!m_rows.contains(row)) {
        m_rows.insert(
            row,
            QAccessible::registerAccessibleInterface(new RowInterface(view(), m_controls, row)));
    }
    return QAccessible::accessibleInterface(m_rows.value(row));
}

QAccessibleInterface *StorageRowControlsAccessible::controlInterface(int row) const
{
    if (!m_controlIds.contains(row)) {
        m_controlIds.insert(row,
                            QAccessible::registerAccessibleInterface(
                                new ControlInterface(view(), m_controls, row)));
    }
    return QAccessible::accessibleInterface(m_controlIds.value(row));
}
