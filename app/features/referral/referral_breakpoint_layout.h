#pragma once

#include <QLayout>
#include <QList>
#include <QRect>

#include <functional>

// A layout whose arrangement depends on its width only, so that its height for a width is
// exact before it is placed: the cards of the rewards page switch between side by side and
// stacked at their breakpoints.
class ReferralBreakpointLayout : public QLayout
{
public:
    // Places items within width (geometries relative to the layout's top left, one per item)
    // and gives the height used.
    using Arrange =
        std::function<int(int width, const QList<QLayoutItem *> &items, QList<QRect> &geometries)>;

    explicit ReferralBreakpointLayout(Arrange arrange, QWidget *parent = nullptr);
    ~ReferralBreakpointLayout() override;

    // Equal columns, gap apart both ways; columnsFor gives their number for a width.
    static Arrange grid(std::function<int(int width)> columnsFor, int gap);
    // Items 0 and 2 stacked on the left and item 1, sideWidth wide, to their right, from
    // breakpoint on; below it all three stacked, gap apart.
    static Arrange sideColumn(int breakpoint, int sideWidth, int sideGap, int gap);
    // Item 1 (at its preferred width) right of item 0 from breakpoint on; below it under
    // item 0, full width when fill is set, else at its preferred width on the right.
    static Arrange trailing(int breakpoint, int gap, bool fill);

    // The item's height at width.
    static int heightOf(QLayoutItem *item, int width);

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    void setGeometry(const QRect &rect) override;

private:
    Arrange m_arrange;
    QList<QLayoutItem *> m_items;
};
