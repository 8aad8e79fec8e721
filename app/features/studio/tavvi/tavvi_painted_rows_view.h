#pragma once

#include "core/theme/vantle_tokens.h"
#include "platform/controls/painted_tile_list_view.h"

#include <QHash>
#include <QList>
#include <QRect>
#include <QString>
#include <QStyledItemDelegate>

#include <functional>

// A painted control of a row card: a button, or a check box.
struct TavviRowControl
{
    QString action;
    QString label;
    QRect rect;
    bool enabled = false;
    bool checkable = false;
    bool checked = false;
};

// What TavviPaintedRowsView asks of the delegate that paints its cards: their heights at the
// width laid out for, their controls (placed for painting and hit tests alike), and the marks
// of the hovered control and of the one the keyboard is on.
class TavviRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // The gap under each card, inside its cell.
    static constexpr int kGap = 8;

    using QStyledItemDelegate::QStyledItemDelegate;

    static QRect tileRect(const QRect &cell) { return cell.adjusted(0, 0, 0, -kGap); }

    // Also forgets the heights kept by shape: fonts may have changed with it.
    void setWidth(int width);
    int width() const { return m_width; }
    virtual int height(const QModelIndex &index, const QWidget *widget) const = 0;
    // A name for rows whose height follows from it alone, empty for rows measured each time.
    virtual QString shapeKey(const QModelIndex &) const { return {}; }
    // height(), measured once per shape until the next setWidth().
    int rowHeight(const QModelIndex &index, const QWidget *widget) const;
    // In viewport coordinates, in the order the keyboard walks them.
    virtual QList<TavviRowControl>
    controls(const QRect &cell, const QModelIndex &index, const QWidget *widget) const = 0;
    void setHovered(const QModelIndex &index, const QString &action);
    void setKeyControl(const QModelIndex &index, int control);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    // The card's padding, its line gap and its buttons' height and side padding.
    static constexpr int kInset = VantleToken::kPaddingL;
    static constexpr int kLineGap = VantleToken::kPaddingXs;
    static constexpr int kButtonHeight = 32;
    static constexpr int kButtonPadding = VantleToken::kPaddingM;

    static QFont titleFont(const QWidget *widget);
    static QFont bodyFont(const QWidget *widget);
    static QFont buttonFont(const QWidget *widget);
    // text wrapped at width from (left, top); no height without text.
    static QRect wrapped(const QFont &font, int left, int top, int width, const QString &text);
    // The width of a pill button around label.
    static int buttonWidth(const QString &label, const QWidget *widget);
    // The card's surface in fill; outlined when asked, and in the accent when current.
    static void paintTile(QPainter *painter,
                          const QRect &tile,
                          const QColor &fill,
                          bool outlined,
                          bool current,
                          const QWidget *widget);
    // The controls that are no check boxes as pills, with the hover and keyboard marks;
    // ink gives each enabled one its text colour.
    void paintButtons(QPainter *painter,
                      const QModelIndex &index,
                      const QList<TavviRowControl> &controls,
                      const QWidget *widget,
                      const std::function<QColor(const TavviRowControl &)> &ink) const;
    bool hovered(const QModelIndex &index, const QString &action) const;
    // Whether the keyboard is on control, the position of one of controls: the keyboard
    // walks only the enabled ones.
    bool keyed(const QModelIndex &index, const QList<TavviRowControl> &controls, int control) const;

private:
    int m_width = 1;
    mutable QHash<QString, int> m_shapeHeights;
    QPersistentModelIndex m_hovered;
    QString m_hoveredAction;
    QPersistentModelIndex m_keyRow;
    int m_keyControl = -1;
};

// Cards painted by a TavviRowDelegate at their full height; the page around them scrolls. A
// click on an enabled control, its accessible press or toggle, or Return and Space on the
// enabled control chosen with Left and Right asks for its action (a check box toggles); rows
// open nothing.
class TavviPaintedRowsView : public PaintedTileListView
{
    Q_OBJECT

public:
    // Takes delegate as its own.
    explicit TavviPaintedRowsView(TavviRowDelegate *delegate, QWidget *parent = nullptr);

    QRect tileAt(int row) const;
    QList<TavviRowControl> controlsAt(int row) const;
    // The enabled controls of row, as a screen reader and the keyboard reach them.
    QList<TavviRowControl> enabledControlsAt(int row) const;
    // What a click on the enabled control with that action does.
    void press(int row, const QString &action);

Q_SIGNALS:
    // checked: what the box turns to.
    void toggled(int row, bool checked);

protected:
    void relayout() override;
    void clickItem(int row, const QPoint &point) override;
    bool hoverAt(const QModelIndex &index, const QPoint &point) override;
    void clearHover() override;
    QString buttonToolTip(int row, const QPoint &point) const override;
    void keyPressEvent(QKeyEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void activate(int row, const TavviRowControl &control);

    TavviRowDelegate *m_delegate = nullptr;
    int m_keyControl = -1;
};
