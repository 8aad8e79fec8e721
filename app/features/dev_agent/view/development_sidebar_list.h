#pragma once

#include "features/dev_agent/view/development_sidebar_row.h"

#include <QListView>

class DevelopmentSidebarDelegate;
class DevelopmentSidebarModel;

// A list of sidebar rows. Clicks, the keyboard and a screen reader's actions reach each
// painted part of a row alike (its body, a project's expand control and actions button, a
// chat's indicator) and come out as partActivated; a part that cannot act now sends nothing.
// Each part has its own tooltip. A list that fits its content is as high as its rows and
// never scrolls (the compact layout's section and the "New chat" row).
class DevelopmentSidebarList : public QListView
{
    Q_OBJECT

public:
    using Part = DevelopmentSidebarRow::Part;

    DevelopmentSidebarList(DevelopmentSidebarModel *model,
                           bool compact,
                           bool fitsContent,
                           QWidget *parent = nullptr);

    DevelopmentSidebarModel *sidebarModel() const { return m_model; }
    const DevelopmentSidebarRow *rowAt(int row) const;
    // In viewport coordinates; empty when the row has no such part.
    QRect partRect(int row, Part part) const;
    QString toolTipAt(const QPoint &viewportPoint) const;
    // The part's name for a screen reader and its tooltip.
    QString partName(int row, Part part) const;
    // Acts as a click on the part would; false when the part cannot act now.
    bool activate(int row, Part part);
    bool canActivate(int row, Part part) const;
    // Heights follow the theme and the text scale.
    void relayoutRows();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void partActivated(int row, DevelopmentSidebarRow::Part part);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    // The row and part under a viewport point; row -1 over no row.
    std::pair<int, Part> hitAt(const QPoint &point) const;
    void setHovered(int row, Part part);
    int contentHeight() const;

    DevelopmentSidebarModel *m_model = nullptr;
    DevelopmentSidebarDelegate *m_delegate = nullptr;
    bool m_fitsContent = false;
    std::pair<int, Part> m_pressed{-1, Part::row};
    std::pair<int, Part> m_hovered{-1, Part::row};
};
