#pragma once

#include "platform/controls/windowed_row_heights.h"

#include <QAbstractItemModel>
#include <QAbstractScrollArea>
#include <QHash>
#include <QMargins>
#include <QPointer>

#include <functional>
#include <map>

class QPropertyAnimation;

// A list of rows as a windowed view: row widgets exist only for the rows in view and a margin
// around them, and are recycled as the list scrolls. Heights start as estimates, are measured
// when a row first comes near the view, and are kept per width and style in a prefix-sum
// structure, so a list of 100,000 rows scrolls like one of 100. Measuring the rows above keeps
// the row at the top of the view in place. A row keeps its widget (and the widget its state)
// while its key stays in the window. Layout requests within one turn of the event loop are
// coalesced into one layout.
class WindowedListView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    struct RowDelegate
    {
        std::function<QWidget *(QWidget *parent)> create;
        // Shows the model's row in a widget made by create (new or recycled).
        std::function<void(QWidget *widget, int row)> bind;
        // A first guess of a row's height at a width, before it is measured.
        std::function<int(int row, int width)> estimate;
    };

    // A row's identity across insertions and updates (a message id, an order number).
    using RowKey = std::function<QString(int row)>;

    // Where the view is, by row key, so a view made again returns to the same place.
    struct Anchor
    {
        QString key;
        int offset = 0;
        bool atEnd = true;
    };

    static constexpr std::chrono::milliseconds kScrollDuration{180};

    explicit WindowedListView(QWidget *parent = nullptr);
    ~WindowedListView() override;

    // The model's rows, in its root, identified by key.
    void setModel(QAbstractItemModel *model, RowKey key);
    QAbstractItemModel *itemModel() const { return m_model; }
    void setRowDelegate(RowDelegate delegate);
    // Space around the rows: 16 left, top and right, 8 below.
    void setRowMargins(const QMargins &margins);

    // Every row is measured again (a new theme or language); estimates are the old heights.
    void invalidateLayouts();
    // Binds the rows in the window again (the page state they read changed).
    void rebindVisible();
    // Measures the row rowWidget shows again, and no other (its content grew).
    void remeasure(const QWidget *rowWidget);
    // Lays out now what is pending, so the extent read next is the new one.
    void ensureLaidOut();

    // False until rows have been laid out once.
    bool hasScrollPosition() const;
    int distanceFromBottom() const;
    void scrollToBottom(bool animated);

    Anchor anchor() const;
    void restoreAnchor(const Anchor &anchor);

    // The widget showing row, or null when the row is out of the window.
    QWidget *widgetForRow(int row) const;
    int boundRowCount() const { return int(m_bound.size()); }
    // Rows measured so far, for tests and benchmarks.
    int measuredRowCount() const;
    const WindowedRowHeights &heights() const { return m_heights; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Window
    {
        int first = -1;
        int last = -1;
    };

    void scheduleLayout();
    void relayout();
    Window windowAt(int scrollY) const;
    QWidget *bindRow(int row, std::map<int, QWidget *> &previous);
    void release(QWidget *widget);
    int estimate(int row) const;
    int contentHeight() const;
    int maximumScroll() const;
    void setScroll(int value);
    void rowsInserted(int first, int last);
    void rowsRemoved(int first, int last);
    void rowsChanged(int first, int last);
    void reset();
    int rowCount() const;
    QString keyOf(int row) const;

    QPointer<QAbstractItemModel> m_model;
    RowKey m_key;
    RowDelegate m_delegate;
    QMargins m_margins{16, 16, 16, 8};
    WindowedRowHeights m_heights;
    // Bound rows by row number; rebuilt by every layout.
    std::map<int, QWidget *> m_bound;
    QHash<QWidget *, QString> m_boundIds;
    QList<QWidget *> m_pool;
    int m_width = -1;
    int m_scroll = 0;
    bool m_layoutPending = false;
    bool m_inLayout = false;
    bool m_laidOut = false;
    bool m_settingScroll = false;
    QPropertyAnimation *m_animation = nullptr;
};
