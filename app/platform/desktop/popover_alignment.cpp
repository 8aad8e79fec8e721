/*
 * Computes a popover's top-left corner from the anchor, the area and the dialog size, testing each
 * side against the largest position that still fits.
 */
#include "platform/desktop/popover_alignment.h"

#include <QtGlobal>

namespace {

qreal clampTo(qreal value, qreal limit)
{
    // A dialog larger than the area has a negative limit: it sticks to the origin.
    return qBound(qreal(0), value, qMax(qreal(0), limit));
}

} // namespace

QPointF PopoverAlignment::place(const QSizeF &dialogSize, qreal gap) const
{
    const qreal freeWidth = area.width() - dialogSize.width();
    const qreal freeHeight = area.height() - dialogSize.height();

    const qreal below = anchor.bottom() + gap;
    const qreal above = anchor.top() - gap - dialogSize.height();
    const bool fitsBelow = below <= freeHeight;
    const bool fitsAbove = above >= 0;

    // In a 400x300 area, take a 200x250 dialog, gap 8 and a 40x20 anchor at (50, 100): below is
    // 128 against a free height of 50 and above is -158, so it goes right at x 98, with y clamped
    // from 100 to 50.
    if (!fitsBelow && !fitsAbove) {
        const qreal right = anchor.right() + gap;
        const qreal left = anchor.left() - gap - dialogSize.width();
        const qreal y = clampTo(anchor.top(), freeHeight);
        if (right <= freeWidth)
            return {right, y};
        if (left >= 0)
            return {left, y};
    }

    const qreal x = clampTo(anchor.left(), freeWidth);
    // With no room on any side, below is kept and the clamp pulls it up, possibly over the anchor.
    const qreal y = fitsBelow ? below : (fitsAbove ? above : below);
    return {x, clampTo(y, freeHeight)};
}

size_t qHash(const PopoverAlignment &alignment, size_t seed) noexcept
{
    const QRectF &a = alignment.anchor;
    return qHashMulti(
        seed, a.x(), a.y(), a.width(), a.height(), alignment.area.width(), alignment.area.height());
}
