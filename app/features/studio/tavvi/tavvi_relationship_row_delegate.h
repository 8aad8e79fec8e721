#pragma once

#include <QList>
#include <QPersistentModelIndex>
#include <QRect>
#include <QStyledItemDelegate>

// Paints one row under the relationship graph: a title and a muted line under it, both plain
// text that wraps; a card of an edited entry adds its "Edit" and "Delete" buttons, enabled
// while the page may edit. The buttons are placed here, for painting and hit tests alike.
class TavviRelationshipRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int kGap = 8;

    struct Button
    {
        QString action;
        QString label;
        QRect rect;
        bool enabled = false;
    };

    explicit TavviRelationshipRowDelegate(QObject *parent = nullptr);

    // The width rows are laid out for.
    void setWidth(int width) { m_width = std::max(1, width); }
    int height(const QModelIndex &index, const QWidget *widget) const;
    // The row's surface inside its cell, which also holds the gap below it.
    static QRect tileRect(const QRect &cell);
    QList<Button> buttons(const QRect &cell, const QModelIndex &index, const QWidget *widget) const;
    void setHovered(const QModelIndex &index, const QString &action);
    // The button the keyboard is on, drawn with a focus ring.
    void setKeyButton(const QModelIndex &index, int button);

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    struct Layout
    {
        QRect title;
        QRect subtitle;
        int buttonsTop = 0;
        int height = 0;
    };
    Layout layoutOf(const QRect &tile, const QModelIndex &index, const QWidget *widget) const;

    int m_width = 1;
    QPersistentModelIndex m_hovered;
    QString m_hoveredAction;
    QPersistentModelIndex m_keyRow;
    int m_keyButton = -1;
};
