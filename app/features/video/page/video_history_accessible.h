#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QPair>

class VideoHistoryListView;

// A history section's painted items as a screen reader sees them: one list item per row or
// card (its name; pressing it opens the item) holding its painted buttons, each a push button
// whose press does what a click does.
class VideoHistoryAccessible : public QAccessibleWidget
{
public:
    explicit VideoHistoryAccessible(VideoHistoryListView *view);
    ~VideoHistoryAccessible() override;

    // Makes the view's accessible interface this one; call before anything asks for it.
    static void attach(VideoHistoryListView *view);

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;

    VideoHistoryListView *view() const;
    QAccessibleInterface *itemInterface(int row) const;
    QAccessibleInterface *buttonInterface(int row, int button) const;

private:
    mutable QHash<int, QAccessible::Id> m_items;
    mutable QHash<QPair<int, int>, QAccessible::Id> m_buttons;
};
