#pragma once

#include <QLayout>
#include <QList>

// The card grid of the studio pages: 1, 2 or 3 columns by width, every item exactly one column
// wide at its own height for that width, 16 apart in a row and 12 between rows; a short last
// row starts at the start edge. Its height follows its width.
class StudioDesktopCardGrid : public QLayout
{
public:
    static constexpr int kColumnGap = 16;
    static constexpr int kRowGap = 12;

    explicit StudioDesktopCardGrid(QWidget *parent = nullptr);
    ~StudioDesktopCardGrid() override;

    // 3 from a width of 1000, 2 from 620, else 1.
    static int columnCount(int width);
    // (width - (columns - 1) * 16) / columns.
    static qreal itemWidth(int width);

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    int arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
};
