/*
 * Builds a screen reader's tree for a history view whose items and buttons are painted, not
 * widgets. The list makes an item part per row and a button part per painted button on first
 * request, registers them with QAccessible and keeps their ids. The parts hold just a view pointer
 * and positions, and read names, rectangles and actions from the view and its model at each call.
 * They find their way up by asking QAccessible for the view's interface, which works only for
 * views passed to attach().
 */
#include "features/video/page/video_history_accessible.h"

#include "features/video/page/video_history_list_view.h"

#include <QAccessibleActionInterface>
#include <QPointer>
#include <QSet>

namespace {

// Views that were passed to attach(); the factory is asked about other objects too and uses this
// set to pass over them.
QSet<const QObject *> &attachedViews()
{
    static QSet<const QObject *> views;
    return views;
}

QAccessibleInterface *accessibleFor(const QString &, QObject *object)
{
    auto *view = qobject_cast<VideoHistoryListView *>(object);
    // Returning null lets Qt go on to other factories, so a view that was not attached keeps its
    // ordinary interface.
    return view && attachedViews().contains(object) ? new VideoHistoryAccessible(view) : nullptr;
}

QRect onScreen(const VideoHistoryListView *view, const QRect &local)
{
    if (!view || local.isEmpty())
        return {};
    return {view->viewport()->mapToGlobal(local.topLeft()), local.size()};
}

// Parts keep no state: each asks the view about its row, so a row or button that went away
// is no longer valid. Both offer the one press action.
class HistoryPart : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    HistoryPart(VideoHistoryListView *view, int row) : m_view(view), m_row(row) {}

    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        return m_view && m_view->window() ? m_view->window()->windowHandle() : nullptr;
    }
    void setText(QAccessible::Text, const QString &) override {}
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: with two base classes the action interface lies at another address
        // than this, and a void pointer would lose the difference.
        return type == QAccessible::ActionInterface
                   ? static_cast<QAccessibleActionInterface *>(this)
                   : nullptr;
    }
    QStringList actionNames() const override
    {
        return isValid() ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString &actionName) override
    {
        // The validity test comes first because press() indexes the view's buttons without checks
        // of its own.
        if (isValid() && actionName == pressAction())
            press();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

protected:
    virtual void press() = 0;
    bool rowExists() const
    {
        // The QPointer turns null when the view dies, and a shrunken model leaves high rows
        // behind: row 7 of a list cut to 5 rows no longer exists.
        return m_view && m_view->model() && m_row < m_view->model()->rowCount();
    }
    VideoHistoryAccessible *owner() const
    {
        // The static cast relies on attach() having run before the view's interface was first
        // created; otherwise the object would be of another class.
        return m_view ? static_cast<VideoHistoryAccessible *>(
                            QAccessible::queryAccessibleInterface(m_view.data()))
                      : nullptr;
    }

    QPointer<VideoHistoryListView> m_view;
    int m_row = 0;
};

class ButtonPart : public HistoryPart
{
public:
    ButtonPart(VideoHistoryListView *view, int row, int button)
        : HistoryPart(view, row), m_button(button)
    {}

    bool isValid() const override
    {
        // rowExists() has to come first, so that buttonsAt() is asked only of a live view and a
        // row in the model. Position 2 is invalid once the row shows just 2 buttons.
        return rowExists() && m_button < m_view->buttonsAt(m_row).size();
    }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override
    {
        VideoHistoryAccessible *list = owner();
        // Goes through the list's cache, so a button reports the same item object that the list
        // hands out for its row.
        return list ? list->itemInterface(m_row) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name && isValid() ? m_view->buttonsAt(m_row).at(m_button).label
                                                      : QString();
    }
    QRect rect() const override
    {
        return isValid() ? onScreen(m_view, m_view->buttonsAt(m_row).at(m_button).rect) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::PushButton; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invalid = !isValid();
        return state;
    }
    void press() override
    {
        m_view->pressButton(m_row, m_view->buttonsAt(m_row).at(m_button).action);
    }

private:
    int m_button = 0;
};

class ItemPart : public HistoryPart
{
public:
    using HistoryPart::HistoryPart;

    bool isValid() const override { return rowExists(); }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface *button = child(i);
            if (button && button->rect().contains(x, y))
                return button;
        }
        return nullptr;
    }
    QAccessibleInterface *parent() const override { return owner(); }
    QAccessibleInterface *child(int at) const override
    {
        VideoHistoryAccessible *list = owner();
        return list && at >= 0 && at < childCount() ? list->buttonInterface(m_row, at) : nullptr;
    }
    int childCount() const override
    {
        return rowExists() ? int(m_view->buttonsAt(m_row).size()) : 0;
    }
    int indexOfChild(const QAccessibleInterface *other) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            // Comparing pointers works because child() gives the same registered object for the
            // same position at each call.
            if (other != nullptr && other == child(i))
                return i;
        }
        return -1;
    }
    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name || !rowExists())
            return {};
        return m_view->model()->index(m_row, 0).data(Qt::AccessibleTextRole).toString();
    }
    QRect rect() const override
    {
        return rowExists() ? onScreen(m_view, m_view->tileAt(m_row)) : QRect();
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
        // Keyboard focus belongs to the view's widget, so an item counts as focused when it is the
        // current row of a view that has it.
        state.focused = m_view->hasFocus() && m_view->currentIndex().row() == m_row;
        return state;
    }
    void press() override { m_view->openRow(m_row); }
};

} // namespace

VideoHistoryAccessible::VideoHistoryAccessible(VideoHistoryListView *view)
    : QAccessibleWidget(view, QAccessible::List)
{}

// Registering put the parts into QAccessible's cache, where they would outlive the list, so both
// sets are deleted by id here.
VideoHistoryAccessible::~VideoHistoryAccessible()
{
    for (const QAccessible::Id id : std::as_const(m_items))
        QAccessible::deleteAccessibleInterface(id);
    for (const QAccessible::Id id : std::as_const(m_buttons))
        QAccessible::deleteAccessibleInterface(id);
}

void VideoHistoryAccessible::attach(VideoHistoryListView *view)
{
    // The initializer of a function static runs once, so attaching several views installs one
    // factory.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFor);
        return true;
    }();
    Q_UNUSED(installed);
    attachedViews().insert(view);
    // Drops the address when the view goes, so a later object that reuses it does not count as
    // attached.
    QObject::connect(view, &QObject::destroyed, view, [view] { attachedViews().remove(view); });
}

VideoHistoryListView *VideoHistoryAccessible::view() const
{
    return static_cast<VideoHistoryListView *>(widget());
}

int VideoHistoryAccessible::childCount() const
{
    return view()->model() ? view()->model()->rowCount() : 0;
}

QAccessibleInterface *VideoHistoryAccessible::child(int index) const
{
    return index >= 0 && index < childCount() ? itemInterface(index) : nullptr;
}

int VideoHistoryAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface *>(child));
    // An unknown id gives -1, and a cached row past the end becomes -1 as well, such as row 7 in a
    // list of 5.
    const int row = m_items.key(id, -1);
    return row < childCount() ? row : -1;
}

QAccessibleInterface *VideoHistoryAccessible::childAt(int x, int y) const
{
    const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
    return index.isValid() ? itemInterface(index.row()) : nullptr;
}

// Makes the part on first use and keeps its id by row, not by entry: after a model change the same
// object describes whatever now stands in that row.
QAccessibleInterface *VideoHistoryAccessible::itemInterface(int row) const
{
    if (!m_items.contains(row))
        m_items.insert(row, QAccessible::registerAccessibleInterface(new ItemPart(view(), row)));
    return QAccessible::accessibleInterface(m_items.value(row));
}

QAccessibleInterface *VideoHistoryAccessible::buttonInterface(int row, int button) const
{
    const QPair<int, int> key(row, button);
    if (!m_buttons.contains(key)) {
        m_buttons.insert(
            key, QAccessible::registerAccessibleInterface(new ButtonPart(view(), row, button)));
    }
    return QAccessible::accessibleInterface(m_buttons.value(key));
}
