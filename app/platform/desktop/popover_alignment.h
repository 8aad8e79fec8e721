#pragma once

#include <QHashFunctions>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Where an anchored popover goes inside the area it is laid out in: under its anchor when
// there is room, above it when only that fits, beside it (right first) when neither fits, and
// pushed inside the area when nothing fits. It never leaves the area.
struct PopoverAlignment
{
    static constexpr qreal kGap = 8;

    // In the coordinates of the area, whose top-left is the origin.
    QRectF anchor;
    QSizeF area;

    // The dialog's top-left corner for a dialog of dialogSize; gap is the distance to the
    // anchor (menus sit a little closer than dialogs).
    QPointF place(const QSizeF &dialogSize, qreal gap = kGap) const;

    bool operator==(const PopoverAlignment &) const = default;
};

size_t qHash(const PopoverAlignment &alignment, size_t seed = 0) noexcept;
