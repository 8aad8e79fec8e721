#pragma once

#include "features/video/video_generation_job.h"

#include <QList>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>

class AppStrings;
class DelegateImageLoader;

// The rows and cards of the video history, painted. Jobs are rows; library items are rows in
// the "list" layout and rounded cards in the two grids. Each shows its buttons (report, the
// job's menu, preview, download) painted at the right; the view asks the same geometry for
// hit tests, tooltips and the accessible buttons.
//
//   job / library row (64 px)
//   +------+------------------------------------------+----------------------------+
//   | icon | title, one line                          | status  [report] [more]    |
//   |  22  | subtitle, one line                       |   (or [report] [▶] [⤓])    |
//   +------+------------------------------------------+----------------------------+
//
//   card
//   +-------------------------+
//   | picture, covering  (▶)  |   play badge on videos
//   +-------------------------+
//   | name           [r] [⤓]  |   footer: 40 px compact (name only), else 56
//   | source · date           |
//   +-------------------------+
class VideoHistoryDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    enum class Kind { jobs, artifacts };
    enum class Layout { list, comfortable, compact };

    struct Button
    {
        // "report", "menu", "preview" or "download".
        QString action;
        QRect rect;
        QString label;
    };

    static constexpr int kRowHeight = 64;
    static constexpr int kButton = 36;
    static constexpr int kCardButton = 32;
    static constexpr int kGap = 10;
    static constexpr int kPadding = 12;
    static constexpr int kCompactFooter = 40;
    static constexpr int kFooter = 56;
    static constexpr qreal kRadius = 12;

    VideoHistoryDelegate(Kind kind, QObject *parent = nullptr);

    // A job row's second line: model, duration and date, the empty ones left out.
    static QString jobSubtitle(const VideoStudio::VideoGenerationJob &job,
                               const AppStrings &strings);

    Kind kind() const { return m_kind; }
    Layout layout() const { return m_layout; }
    void setLayout(Layout layout) { m_layout = layout; }
    // Not owned; null paints every card's placeholder.
    void setImageLoader(DelegateImageLoader *loader);
    // The grid the view lays its cells out in: cells are width / columns wide, the tiles
    // inside them spread so that the outer ones touch the edges and kGap stays between them.
    void setGrid(int columns, int viewWidth, int tileHeight);
    int columns() const { return m_columns; }
    int tileHeight() const { return m_tileHeight; }
    // A grid cell's width: a pixel short of the share, or the view wraps the last column.
    int cellWidth() const { return (m_viewWidth - 1) / m_columns; }
    // The tile inside the cell the view placed.
    QRect tileRect(const QRect &cell) const;
    // The buttons of the item in that cell; labels in the texts of context.
    QList<Button>
    buttons(const QRect &cell, const QModelIndex &index, const QWidget *context) const;
    // The button under the pointer, painted raised.
    void setHovered(const QPersistentModelIndex &index, const QString &action);
    // The running job's spinner turns by this many degrees.
    void setSpinAngle(int degrees) { m_spinAngle = degrees; }

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    void paintJob(QPainter &p, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintArtifactRow(QPainter &p,
                          const QStyleOptionViewItem &option,
                          const QModelIndex &index) const;
    void paintCard(QPainter &p, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintButtons(QPainter &p,
                      const QStyleOptionViewItem &option,
                      const QModelIndex &index,
                      const QList<Button> &buttons) const;

    Kind m_kind;
    Layout m_layout = Layout::list;
    QPointer<DelegateImageLoader> m_loader;
    int m_columns = 1;
    int m_viewWidth = 600;
    int m_tileHeight = 200;
    int m_spinAngle = 0;
    QPersistentModelIndex m_hoveredIndex;
    QString m_hoveredAction;
};
