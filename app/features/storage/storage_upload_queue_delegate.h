#pragma once

#include "core/theme/vantle_text_style.h"

#include <QColor>
#include <QStyledItemDelegate>

struct VantleAppTheme;

// Paints the rows of the upload queue card: the status glyph, the name over its size and
// status line, a progress bar while the file goes up, and the remove button or a spinner.
class StorageUploadQueueDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    struct Style
    {
        qreal rowGap = 8;
        qreal statusGlyph = 20;
        qreal glyphGap = 10;
        qreal lineGap = 2;
        qreal barGap = 4;
        qreal barHeight = 4;
        qreal removeButton = 32;
        qreal removeGlyph = 18;
        QColor glyph;
        QColor failedGlyph;
        QColor track;
        QColor bar;
        QColor removeGlyphColor;
        VantleTextStyle name;
        VantleTextStyle line;

        static Style standard(const VantleAppTheme &theme);
    };

    static constexpr int kRowHeight = 56;

    explicit StorageUploadQueueDelegate(QObject *parent = nullptr);

    // Where the remove button of a row painted in rowRect sits.
    static QRect removeRect(const QRect &rowRect);

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
