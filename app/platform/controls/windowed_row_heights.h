#pragma once

#include <QList>

#include <functional>

// The heights of a list's rows and their running sums (a Fenwick tree), so that a row's
// offset and the row at an offset cost O(log n) among 100,000 rows. A height is an estimate
// until the row is measured; estimates stay in place as the starting point after the width
// or the theme changed, so the list does not jump while it is measured again.
class WindowedRowHeights
{
public:
    using Estimate = std::function<int(int row)>;

    int count() const { return int(m_heights.size()); }
    void reset(int count, const Estimate &estimate);
    // Rows inserted before row (appended at count()); O(log n) each when appended.
    void insert(int row, int count, const Estimate &estimate);
    void remove(int row, int count);

    int height(int row) const { return m_heights.at(row); }
    bool isMeasured(int row) const { return m_measured.at(row); }
    void setHeight(int row, int height, bool measured);
    // Every row needs measuring again; the heights stay as estimates.
    void invalidateAll();
    void invalidate(int row) { m_measured[row] = false; }

    // The sum of the heights of the rows before row.
    qint64 offsetOf(int row) const;
    qint64 total() const { return offsetOf(count()); }
    // The row that covers offset y (the last one for y beyond the end), -1 when empty.
    int rowAt(qint64 y) const;

private:
    void rebuild();
    void append(int height);

    QList<int> m_heights;
    QList<bool> m_measured;
    // 1-based Fenwick tree over m_heights.
    QList<qint64> m_tree{0};
};
