#pragma once

#include "core/theme/vantle_text_style.h"

#include <QColor>
#include <QStyledItemDelegate>

struct VantleAppTheme;

// Paints the rows of the history list: a day label in small bold muted text, or a
// conversation row 34 high with its title on one line, cut with an ellipsis; the selected
// row sits on the secondary container colour.
class SessionHistoryDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    struct Style
    {
        static constexpr int kRowHeight = 34;

        int rowHeight = kRowHeight;
        int listInsetX = 0; // the list's own side padding
        int rowPaddingX = 0;
        int labelPaddingTop = 0;
        int labelPaddingBottom = 0;
        int radius = 0;
        VantleTextStyle labelStyle;
        VantleTextStyle titleStyle;
        QColor selectedFill;
        QColor onSelectedFill;
        QColor hoverFill;

        static Style standard(const VantleAppTheme &theme);
    };

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The title as a row of width draws it.
    static QString
    elidedTitle(const QString &title, const QFont &font, int rowWidth, const Style &style);
};
