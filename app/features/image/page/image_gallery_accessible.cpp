#include "features/image/page/image_gallery_accessible.h"

#include "features/image/page/image_gallery_view.h"

#include <QAccessibleActionInterface>
#include <QPointer>
#include <QSet>

namespace {

QSet<const QObject *> &attachedViews()
{
    static QSet<const QObject *> views;
    return views;
}

QAccessibleInterface *accessibleFor(const QString &, QObject *object)
{
    auto *view = qobject_cast<ImageGalleryView *>(object);
    return view && attachedViews().contains(object) ? new ImageGalleryAccessible(view) : nullptr;
}

QRect globalRect(const ImageGalleryView *view, const QRect &local)
{
    if (!view || local.isEmpty())
        return {};
    return QRect(view->viewport()->mapToGlobal(local.topLeft()), local.size());
}

// The parts hold no state of their own: each asks the view about its row when asked, so a
// row or a button that went away is simply no longer valid. Both offer one press action.
class TilePart : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    TilePart(ImageGalleryView *view, int row) : m_view(view), m_row(row) {}

    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        return m_view && m_view->window() ? m_view->window()->windowHandle() : nullptr;
    }
    void setText(QAccessible::Text, const QString &) override {}
    void *interface_cast(QAccessible::InterfaceType type) override
    {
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
        if (isValid() && actionName == pressAction())
            press();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

protected:
    // What a click on the part does.
    virtual void press() = 0;
    bool rowExists() const
    {
        return m_view && m_view->model() && m_row < m_view->model()->rowCount();
    }
    ImageGalleryAccessible *list() const
    {
        return m_view ? static_cast<ImageGalleryAccessible *>(
                            QAccessible::queryAccessibleInterface(m_view.data()))
                      : nullptr;
    }

    QPointer<ImageGalleryView> m_view;
    int m_row = 0;
};

class ButtonInterface : public TilePart
{
public:
    ButtonInterface(ImageGalleryView *view, int row, int button)
        : TilePart(view, row), m_button(button)
    {}

    bool isValid() const override
    {
        return rowExists() && m_button < m_view->buttonRects(m_row).size();
    }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override
    {
        ImageGalleryAccessible *owner = list();
        return owner ? owner->rowInterface(m_row) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name || !isValid())
            return {};
        return m_view->buttonNames(m_row).value(m_button);
    }
    QRect rect() const override
    {
        return isValid() ? globalRect(m_view, m_view->buttonRects(m_row).at(m_button)) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::PushButton; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invalid = !isValid();
        return state;
    }
    void press() override { m_view->pressButton(m_row, m_button); }

private:
    int m_button = 0;
};

class RowInterface : public TilePart
{
public:
    using TilePart::TilePart;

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
    QAccessibleInterface *parent() const override { return list(); }
    QAccessibleInterface *child(int at) const override
    {
        ImageGalleryAccessible *owner = list();
        return owner && at >= 0 && at < childCount() ? owner->buttonInterface(m_row, at) : nullptr;
    }
    int childCount() const override
    {
        return rowExists() ? int(m_view->buttonRects(m_row).size()) : 0;
    }
    int indexOfChild(const QAccessibleInterface *other) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            if (other != nullptr && other == child(i))
                return i;
        }
        return -1;
    }
    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name && rowExists() ? m_view->rowName(m_row) : QString();
    }
    QRect rect() const override
    {
        return rowExists() ? globalRect(m_view, m_view->partsAt(m_row).tile) : QRect();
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
    void press() override { m_view->openRow(m_row); }
};

} // namespace

ImageGalleryAccessible::ImageGalleryAccessible(ImageGalleryView *view)
    : QAccessibleWidget(view, QAccessible::List)
{}

ImageGalleryAccessible::~ImageGalleryAccessible()
{
    for (const QAccessible::Id id : std::as_const(m_rows))
        QAccessible::deleteAccessibleInterface(id);
    for (const QAccessible::Id id : std::as_const(m_buttons))
        QAccessible::deleteAccessibleInterface(id);
}

void ImageGalleryAccessible::attach(ImageGalleryView *view)
{
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFor);
        return true;
    }();
    Q_UNUSED(installed);
    attachedViews().insert(view);
    QObject::connect(view, &QObject::destroyed, view, [view] { attachedViews().remove(view); });
}

ImageGalleryView *ImageGalleryAccessible::view() const
{
    return static_cast<ImageGalleryView *>(widget());
}

int ImageGalleryAccessible::childCount() const
{
    return view()->model() ? view()->model()->rowCount() : 0;
}

QAccessibleInterface *ImageGalleryAccessible::child(int index) const
{
    return index >= 0 && index < childCount() ? rowInterface(index) : nullptr;
}

int ImageGalleryAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface *>(child));
    const int row = m_rows.key(id, -1);
    return row < childCount() ? row : -1;
}

QAccessibleInterface *ImageGalleryAccessible::childAt(int x, int y) const
{
    const QPoint local = view()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = view()->indexAt(local);
    return index.isValid() ? rowInterface(index.row()) : nullptr;
}

QAccessibleInterface *ImageGalleryAccessible::rowInterface(int row) const
{
    if (!m_rows.contains(row)) {
        m_rows.insert(row, QAccessible::registerAccessibleInterface(new RowInterface(view(), row)));
    }
    return QAccessible::accessibleInterface(m_rows.value(row));
}

QAccessibleInterface *ImageGalleryAccessible::buttonInterface(int row, int button) const
{
    const QPair<int, int> key(row, button);
    if (!m_buttons.contains(key)) {
        m_buttons.insert(
            key,
            QAccessible::registerAccessibleInterface(new ButtonInterface(view(), row, button)));
    }
    return QAccessible::accessibleInterface(m_buttons.value(key));
}
