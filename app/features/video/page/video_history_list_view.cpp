#include "features/video/page/video_history_list_view.h"

#include "features/video/page/video_history_job_model.h"

#include "platform/controls/painted_list_accessible.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QToolTip>
#include <QVariantAnimation>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int kWideGrid = 640;

// The rows and cards, and their painted buttons, as the screen reader's list asks for them.
class HistoryItems : public PaintedListAccessible::Items
{
public:
    explicit HistoryItems(VideoHistoryListView *view) : m_view(view) {}

    int count() const override
    {
        return m_view && m_view->model() ? m_view->model()->rowCount() : 0;
    }
    QString name(int row) const override
    {
        return m_view->model()->index(row, 0).data(Qt::AccessibleTextRole).toString();
    }
    QRect rect(int row) const override { return m_view->tileAt(row); }
    QStringList buttonNames(int row) const override
    {
        QStringList names;
        for (const VideoHistoryDelegate::Button &button : m_view->buttonsAt(row))
            names.append(button.label);
        return names;
    }
    QList<QRect> buttonRects(int row) const override
    {
        QList<QRect> rects;
        for (const VideoHistoryDelegate::Button &button : m_view->buttonsAt(row))
            rects.append(button.rect);
        return rects;
    }
    void open(int row) override { m_view->openRow(row); }
    void pressButton(int row, int button) override
    {
        const QList<VideoHistoryDelegate::Button> buttons = m_view->buttonsAt(row);
        if (button >= 0 && button < buttons.size())
            m_view->pressButton(row, buttons.at(button).action);
    }

private:
    QPointer<VideoHistoryListView> m_view;
};

} // namespace

VideoHistoryListView::VideoHistoryListView(VideoHistoryDelegate::Kind kind, QWidget *parent)
    : QListView(parent)
{
    m_delegate = new VideoHistoryDelegate(kind, this);
    setItemDelegate(m_delegate);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setSpacing(0);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(true);
    // The sheet's surface shows between the rows.
    viewport()->setAutoFillBackground(false);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    setPalette(colours);
    m_spinner = new QVariantAnimation(this);
    m_spinner->setStartValue(0);
    m_spinner->setEndValue(360);
    m_spinner->setDuration(1000);
    m_spinner->setLoopCount(-1);
    connect(m_spinner, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_delegate->setSpinAngle(value.toInt());
        viewport()->update();
    });
    setHistoryLayout(VideoHistoryDelegate::Layout::list);
    PaintedListAccessible::attach(this, std::make_unique<HistoryItems>(this));
}

void VideoHistoryListView::setModel(QAbstractItemModel *model)
{
    for (const QMetaObject::Connection &connection : std::as_const(m_modelConnections))
        disconnect(connection);
    m_modelConnections.clear();
    QListView::setModel(model);
    if (model) {
        const auto again = [this] {
            relayout();
            updateSpinner();
        };
        m_modelConnections = {
            connect(model, &QAbstractItemModel::modelReset, this, again),
            connect(model, &QAbstractItemModel::rowsInserted, this, again),
            connect(model, &QAbstractItemModel::rowsRemoved, this, again),
            connect(model, &QAbstractItemModel::dataChanged, this, again),
        };
    }
    relayout();
}

void VideoHistoryListView::setHistoryLayout(VideoHistoryDelegate::Layout layout)
{
    m_delegate->setLayout(layout);
    const bool grid = m_delegate->kind() == VideoHistoryDelegate::Kind::artifacts &&
                      layout != VideoHistoryDelegate::Layout::list;
    setViewMode(grid ? QListView::IconMode : QListView::ListMode);
    setFlow(grid ? QListView::LeftToRight : QListView::TopToBottom);
    setWrapping(grid);
    // IconMode turns these back on.
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    relayout();
}

void VideoHistoryListView::setFixedCellHeights(bool fixed)
{
    m_fixedCells = fixed;
    relayout();
}

int VideoHistoryListView::columnsFor(VideoHistoryDelegate::Layout layout, int width)
{
    switch (layout) {
    case VideoHistoryDelegate::Layout::compact:
        return width >= kWideGrid ? 4 : 2;
    case VideoHistoryDelegate::Layout::comfortable:
        return width >= kWideGrid ? 2 : 1;
    case VideoHistoryDelegate::Layout::list:
        break;
    }
    return 1;
}

int VideoHistoryListView::tileHeightFor(VideoHistoryDelegate::Layout layout,
                                        int tileWidth,
                                        bool fixed)
{
    const bool compact = layout == VideoHistoryDelegate::Layout::compact;
    if (fixed)
        return compact ? 148 : 212;
    return int(std::lround(tileWidth / (compact ? 1.05 : 1.32)));
}

void VideoHistoryListView::relayout()
{
    const int width = std::max(1, viewport()->width());
    const int rows = model() ? model()->rowCount() : 0;
    const VideoHistoryDelegate::Layout layout = m_delegate->layout();
    int height = 0;
    if (m_delegate->kind() == VideoHistoryDelegate::Kind::jobs ||
        layout == VideoHistoryDelegate::Layout::list) {
        m_delegate->setGrid(1, width, VideoHistoryDelegate::kRowHeight);
        if (gridSize().isValid())
            setGridSize({});
        height = rows * VideoHistoryDelegate::kRowHeight;
    } else {
        const int columns = columnsFor(layout, width);
        const int gap = VideoHistoryDelegate::kGap;
        const int tileWidth = (width - (columns - 1) * gap) / columns;
        const int tileHeight = tileHeightFor(layout, tileWidth, m_fixedCells);
        m_delegate->setGrid(columns, width, tileHeight);
        const QSize cell(m_delegate->cellWidth(), tileHeight + gap);
        if (gridSize() != cell)
            setGridSize(cell);
        const int lines = (rows + columns - 1) / columns;
        height = lines > 0 ? lines * cell.height() - gap : 0;
    }
    setFixedHeight(height + frameWidth() * 2);
    scheduleDelayedItemsLayout();
    viewport()->update();
}

void VideoHistoryListView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    if (m_delegate->kind() == VideoHistoryDelegate::Kind::artifacts ||
        event->oldSize().width() != event->size().width())
        relayout();
}

QRect VideoHistoryListView::tileAt(int row) const
{
    if (!model() || row < 0 || row >= model()->rowCount())
        return {};
    return m_delegate->tileRect(visualRect(model()->index(row, 0)));
}

QList<VideoHistoryDelegate::Button> VideoHistoryListView::buttonsAt(int row) const
{
    if (!model() || row < 0 || row >= model()->rowCount())
        return {};
    const QModelIndex index = model()->index(row, 0);
    return m_delegate->buttons(visualRect(index), index, this);
}

QString VideoHistoryListView::buttonAt(int row, const QPoint &point) const
{
    for (const VideoHistoryDelegate::Button &button : buttonsAt(row)) {
        if (button.rect.contains(point))
            return button.action;
    }
    return {};
}

void VideoHistoryListView::pressButton(int row, const QString &action)
{
    if (!model() || row < 0 || row >= model()->rowCount())
        return;
    for (const VideoHistoryDelegate::Button &button : buttonsAt(row)) {
        if (button.action == action) {
            Q_EMIT actionRequested(row, action);
            return;
        }
    }
}

void VideoHistoryListView::openRow(int row)
{
    if (model() && row >= 0 && row < model()->rowCount())
        Q_EMIT openRequested(row);
}

void VideoHistoryListView::mousePressEvent(QMouseEvent *event)
{
    m_pressed = indexAt(event->position().toPoint());
    QListView::mousePressEvent(event);
}

void VideoHistoryListView::mouseMoveEvent(QMouseEvent *event)
{
    QListView::mouseMoveEvent(event);
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    const QString action = index.isValid() ? buttonAt(index.row(), at) : QString();
    m_delegate->setHovered(index, action);
    const bool active = index.isValid() && tileAt(index.row()).contains(at);
    viewport()->setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
    viewport()->update();
}

void VideoHistoryListView::leaveEvent(QEvent *event)
{
    QListView::leaveEvent(event);
    m_delegate->setHovered({}, {});
    viewport()->update();
}

void VideoHistoryListView::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    const bool click = event->button() == Qt::LeftButton && index.isValid() && index == m_pressed;
    m_pressed = QPersistentModelIndex();
    QListView::mouseReleaseEvent(event);
    if (!click)
        return;
    const int row = index.row();
    if (const QString action = buttonAt(row, at); !action.isEmpty())
        Q_EMIT actionRequested(row, action);
    else if (tileAt(row).contains(at))
        Q_EMIT openRequested(row);
}

void VideoHistoryListView::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
        currentIndex().isValid()) {
        Q_EMIT openRequested(currentIndex().row());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

bool VideoHistoryListView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid()) {
            for (const VideoHistoryDelegate::Button &button : buttonsAt(index.row())) {
                if (button.rect.contains(help->pos())) {
                    QToolTip::showText(help->globalPos(), button.label, viewport());
                    return true;
                }
            }
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QListView::viewportEvent(event);
}

bool VideoHistoryListView::isSpinning() const
{
    return m_spinner->state() == QAbstractAnimation::Running;
}

void VideoHistoryListView::updateSpinner()
{
    const auto *jobs = qobject_cast<const VideoHistoryJobModel *>(model());
    const bool spin = jobs && jobs->hasActiveJob() && isVisible();
    if (spin && !isSpinning())
        m_spinner->start();
    else if (!spin && isSpinning())
        m_spinner->stop();
}

void VideoHistoryListView::showEvent(QShowEvent *event)
{
    QListView::showEvent(event);
    relayout();
    updateSpinner();
}

void VideoHistoryListView::hideEvent(QHideEvent *event)
{
    QListView::hideEvent(event);
    updateSpinner();
}
