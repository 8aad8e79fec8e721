#pragma once

#include <QLayout>
#include <QList>

// Lays its items out in rows, left to right, starting a new row when the next one does not fit.
// Its height follows its width. Hidden items take no room, and an item wider than the whole
// width is narrowed to it rather than running past the edge.
class WrapLayout : public QLayout
{
public:
    // What sizeHint() asks for.
    enum class Hint {
        // The widest item alone: a parent may give the layout no more width than that.
        widestItem,
        // Every item on one row.
        oneRow,
    };

    struct Options
    {
        // Between the items of a row and between rows.
        int spacing = 8;
        // Where an item lower than its row sits: Qt::AlignVCenter or Qt::AlignTop.
        Qt::Alignment rowAlignment = Qt::AlignVCenter;
        Hint hint = Hint::widestItem;
    };

    explicit WrapLayout(int spacing = 8, QWidget *parent = nullptr);
    explicit WrapLayout(const Options &options, QWidget *parent = nullptr);
    ~WrapLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Places the items in rect when apply; returns the height used.
    int arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    Options m_options;
};
