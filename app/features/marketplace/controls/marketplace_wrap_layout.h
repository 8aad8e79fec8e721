#pragma once

#include <QLayout>
#include <QList>

// Lays its items out in reading order along runs that wrap when the width is used up, with
// one spacing between items and between runs.
class MarketplaceWrapLayout : public QLayout
{
public:
    explicit MarketplaceWrapLayout(int spacing, QWidget *parent = nullptr);
    ~MarketplaceWrapLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Places the items in rect when apply; returns the height used.
    int arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    int m_gap;
};
