/*
 * Shows the clips of one timeline track as painted rows and turns a press on a row's edit button
 * into one callback. The model keeps the clips as raw JSON and builds the title and subtitle each
 * time a role is asked for; the delegate and the accessibility adapter both read those roles.
 * Mouse, keyboard and accessibility presses all go through edit(), which holds the checks.
 * Painting, hit testing and accessibility share the rectangle from editRect(), so they cannot
 * drift apart. A model reset also refits the widget's height.
 */
#include "features/studio/studio_clip_list_view.h"

#include "features/studio/studio_workflow_glyphs.h"

#include "core/json.h"
#include "core/theme/theme_scope.h"
#include "platform/controls/lucide_glyphs.h"
#include "platform/controls/painted_list_accessible.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRowHeight = 52;
constexpr int kButtonSize = 36;

// Null becomes an empty string and any other value its JSON text, so 1500 gives "1500", while a
// string value would keep its quotes.
QString numberText(const Json &value)
{
    return value.is_null() ? QString() : utf8Text(value.dump());
}

class ClipDelegate : public QStyledItemDelegate
{
public:
    explicit ClipDelegate(StudioClipListView *view) : QStyledItemDelegate(view), m_view(view) {}

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return {200, kRowHeight};
    }

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const VantleAppTheme &theme = ThemeScope::of(m_view);
        painter->save();
        const QRect row = option.rect;
        // The right inset keeps the text clear of the button that editRect() places. In a 200 px
        // row starting at x 0, the text ends at x 147 and the button begins at x 155.
        const QRect text = row.adjusted(12, 6, -(kButtonSize + 16), -6);
        painter->setPen(theme.scheme.onSurface);
        painter->setFont(theme.textTheme.bodyLarge.font());
        // The 40 px left between the 6 px margins are split in two, 20 px for the title and 20 px
        // for the subtitle. Only the title is shortened with an ellipsis.
        painter->drawText(
            text.adjusted(0, 0, 0, -text.height() / 2),
            Qt::AlignLeft | Qt::AlignVCenter,
            painter->fontMetrics().elidedText(index.data(StudioClipListModel::TitleRole).toString(),
                                              Qt::ElideRight,
                                              text.width()));
        painter->setPen(theme.scheme.onSurfaceVariant);
        painter->setFont(theme.textTheme.bodySmall.font());
        painter->drawText(text.adjusted(0, text.height() / 2, 0, 0),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          index.data(StudioClipListModel::SubtitleRole).toString());
        const QColor icon =
            m_view->editEnabled() ? theme.scheme.onSurfaceVariant : theme.colors.textDisabled;
        LucideGlyphs::paint(
            *painter, StudioWorkflowGlyphs::kEdit, m_view->editRect(index.row()), 18, icon);
        painter->restore();
    }

private:
    StudioClipListView *m_view;
};

// Presents the painted rows, which are not widgets, to assistive tools. A row has no action of its
// own, so rowsOpen() is false and only its button can be pressed.
class ClipItems : public PaintedListAccessible::Items
{
public:
    explicit ClipItems(StudioClipListView *view) : m_view(view) {}
    int count() const override { return m_view->clips()->rowCount(); }
    QString name(int row) const override
    {
        return m_view->clips()->index(row).data(StudioClipListModel::TitleRole).toString();
    }
    QString description(int row) const override
    {
        return m_view->clips()->index(row).data(StudioClipListModel::SubtitleRole).toString();
    }
    QRect rect(int row) const override { return m_view->visualRect(m_view->clips()->index(row)); }
    QStringList buttonNames(int) const override { return {m_view->editTooltip()}; }
    QList<QRect> buttonRects(int row) const override { return {m_view->editRect(row)}; }
    bool rowsOpen() const override { return false; }
    void open(int) override {}
    void pressButton(int row, int) override { m_view->edit(row); }

private:
    StudioClipListView *m_view;
};

} // namespace

void StudioClipListModel::setClips(QList<Json> clips)
{
    // A reset clears the view's selection and current line, so setting an equal list must not
    // cause one.
    if (clips == m_clips)
        return;
    beginResetModel();
    m_clips = std::move(clips);
    endResetModel();
}

int StudioClipListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_clips.size());
}

QVariant StudioClipListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_clips.size())
        return {};
    const Json &clip = m_clips.at(index.row());
    if (role == TitleRole || role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        // A caption counts only when it is a non-empty string; otherwise the clip key is the
        // title. A numeric key such as 7 is shown as "7", and a null key gives an empty title.
        const Json &caption = JsonRead::entry(JsonRead::entry(clip, "content"), "text");
        if (caption.is_string() && !caption.get_ref<const std::string &>().empty())
            return utf8Text(caption.get_ref<const std::string &>());
        const Json &key = JsonRead::entry(clip, "clipKey");
        return key.is_string() ? utf8Text(key.get_ref<const std::string &>()) : numberText(key);
    }
    if (role == SubtitleRole) {
        // A start of 1500 and a duration of 3000 give "1500 ms · 3000 ms". The two-argument arg()
        // fills both places in one pass, so the first value is not searched for markers.
        return u"%1 ms · %2 ms"_s.arg(numberText(JsonRead::entry(clip, "timelineStartMs")),
                                      numberText(JsonRead::entry(clip, "durationMs")));
    }
    return {};
}

StudioClipListView::StudioClipListView(QWidget *parent) : QListView(parent)
{
    m_model = new StudioClipListModel(this);
    setModel(m_model);
    setItemDelegate(new ClipDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    PaintedListAccessible::attach(this, std::make_unique<ClipItems>(this));
    // setClips() changes the rows only through a reset, so this one signal is enough to keep the
    // height right.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { fitHeight(); });
    fitHeight();
}

void StudioClipListView::setEditTooltip(const QString &tooltip)
{
    m_editTooltip = tooltip;
}

void StudioClipListView::setEditEnabled(bool enabled)
{
    if (m_editEnabled == enabled)
        return;
    m_editEnabled = enabled;
    viewport()->update();
}

void StudioClipListView::edit(int row)
{
    // Each way of pressing the button ends here, so the disabled state, a missing callback and a
    // row outside the model are all ignored in one place.
    if (m_editEnabled && m_onEdit && row >= 0 && row < m_model->rowCount())
        m_onEdit(row);
}

QRect StudioClipListView::editRect(int row) const
{
    // visualRect() is in viewport coordinates and follows scrolling, so the result must be asked
    // for afresh and not stored.
    const QRect line = visualRect(m_model->index(row));
    return {line.right() - kButtonSize - 8,
            line.top() + (line.height() - kButtonSize) / 2,
            kButtonSize,
            kButtonSize};
}

void StudioClipListView::fitHeight()
{
    // Up to eight lines show at once; longer tracks scroll inside the list.
    const int rows = std::clamp(m_model->rowCount(), 1, 8);
    // Three clips give 3 * 52 = 156 px plus the frame at top and bottom, twenty give 8 * 52 = 416
    // px, and an empty list still keeps one row's height.
    setFixedHeight(rows * kRowHeight + 2 * frameWidth());
}

void StudioClipListView::mouseReleaseEvent(QMouseEvent *event)
{
    // The event position, indexAt() and editRect() all use viewport coordinates, so they compare
    // without mapping.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid() &&
        editRect(index.row()).contains(event->position().toPoint())) {
        edit(index.row());
        event->accept();
        return;
    }
    QListView::mouseReleaseEvent(event);
}

void StudioClipListView::keyPressEvent(QKeyEvent *event)
{
    // Return and the keypad's Enter arrive as different keys. Without a current line the key goes
    // on to the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        currentIndex().isValid()) {
        edit(currentIndex().row());
        return;
    }
    QListView::keyPressEvent(event);
}
