/*
 * Keeps row heights beside a Fenwick tree of their sums, so changing one height, summing the rows
 * before a row and finding the row at an offset each take O(log n) steps. Appending extends the
 * tree in place, while inserting earlier or removing rows rebuilds it. Heights, measured flags and
 * tree must change together: the first two hold one entry per row, the tree one more because its
 * slot 0 is unused.
 */
#include "platform/controls/windowed_row_heights.h"

namespace {

// The lowest set bit is the number of rows a node covers: 12 gives 4, so node 12 sums rows 8 to
// 11. An index of 0 would give 0, and a loop stepping by it would not advance.
int lowBit(int index)
{
    return index & -index;
}

} // namespace

void WindowedRowHeights::reset(int count, const Estimate &estimate)
{
    m_heights.resize(count);
    m_measured.fill(false, count);
    for (int row = 0; row < count; ++row)
        m_heights[row] = estimate(row);
    rebuild();
}

void WindowedRowHeights::insert(int row, int count, const Estimate &estimate)
{
    if (row == this->count()) {
        for (int i = 0; i < count; ++i) {
            m_heights.append(0);
            m_measured.append(false);
            const int height = estimate(row + i);
            m_heights.last() = height;
            append(height);
        }
        return;
    }
    for (int i = 0; i < count; ++i) {
        m_heights.insert(row + i, estimate(row + i));
        m_measured.insert(row + i, false);
    }
    rebuild();
}

void WindowedRowHeights::remove(int row, int count)
{
    m_heights.remove(row, count);
    m_measured.remove(row, count);
    rebuild();
}

void WindowedRowHeights::setHeight(int row, int height, bool measured)
{
    // Set before the early return, so a measurement that equals the estimate still counts as
    // measured.
    m_measured[row] = measured;
    const qint64 delta = qint64(height) - m_heights.at(row);
    if (delta == 0)
        return;
    m_heights[row] = height;
    // Visits just the nodes whose range contains the row: with four rows, row 0 updates nodes 1, 2
    // and 4.
    for (int index = row + 1; index < m_tree.size(); index += lowBit(index))
        m_tree[index] += delta;
}

void WindowedRowHeights::invalidateAll()
{
    m_measured.fill(false);
}

qint64 WindowedRowHeights::offsetOf(int row) const
{
    qint64 sum = 0;
    for (int index = qMin(row, count()); index > 0; index -= lowBit(index))
        sum += m_tree.at(index);
    return sum;
}

int WindowedRowHeights::rowAt(qint64 y) const
{
    if (m_heights.isEmpty())
        return -1;
    if (y < 0)
        return 0;
    // The largest prefix whose sum stays at or below y: the row after it covers y.
    int position = 0;
    int step = 1;
    while (step * 2 <= count())
        step *= 2;
    qint64 remaining = y;
    // With heights 10, 20, 30 and y = 30, node 2 holds 30, so position becomes 2 with 0 left; node
    // 3 no longer fits, which gives row 2, the one starting at 30.
    for (; step > 0; step /= 2) {
        const int next = position + step;
        if (next <= count() && m_tree.at(next) <= remaining) {
            position = next;
            remaining -= m_tree.at(next);
        }
    }
    // At or past the total height position reaches count(), one beyond the last row.
    return qMin(position, count() - 1);
}

void WindowedRowHeights::rebuild()
{
    m_tree.fill(0, m_heights.size() + 1);
    for (int row = 0; row < m_heights.size(); ++row) {
        const int index = row + 1;
        m_tree[index] += m_heights.at(row);
        // Nodes that feed a parent have lower indices, so a node's sum is complete when it is
        // passed on and one pass is enough.
        const int parent = index + lowBit(index);
        if (parent < m_tree.size())
            m_tree[parent] += m_tree.at(index);
    }
}

void WindowedRowHeights::append(int height)
{
    // The new node covers the rows (index - lowBit(index), index].
    const int index = int(m_tree.size());
    m_tree.append(0);
    m_tree[index] = height + offsetOf(index - 1) - offsetOf(index - lowBit(index));
}
