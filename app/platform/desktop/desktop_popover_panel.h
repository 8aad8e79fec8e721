#pragma once

#include "platform/scope_follower.h"

#include <QColor>
#include <QWidget>

struct VantleAppTheme;

// The look of the surface a popover's content sits on.
struct DesktopPopoverPanelStyle
{
    QColor background;
    QColor border;
    qreal borderWidth = 0;
    int radius = 0;
    int padding = 0;
    // The shadow's spread below the panel, in logical pixels.
    qreal elevation = 0;
    QColor shadow;
    // The narrowest the panel gets while the area allows it.
    int minWidth = 0;

    // Dialogs: the dialog component theme with the scheme's shadow colour.
    static DesktopPopoverPanelStyle dialog(const VantleAppTheme &theme);
    // Drop-down menus: a bordered, tighter surface.
    static DesktopPopoverPanelStyle menu(const VantleAppTheme &theme);
};

// The painted surface of a popover holding its content; the barrier around it sizes and places
// it and paints its shadow.
class DesktopPopoverPanel : public QWidget
{
    Q_OBJECT

public:
    using StyleFor = DesktopPopoverPanelStyle (*)(const VantleAppTheme &theme);

    DesktopPopoverPanel(QWidget *content, StyleFor styleFor, QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }
    DesktopPopoverPanelStyle panelStyle() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    // Presses on the panel's own surface must not reach the barrier, which would dismiss.
    void mousePressEvent(QMouseEvent *event) override;

private:
    QWidget *m_content = nullptr;
    StyleFor m_styleFor = nullptr;
    ScopeFollower m_scopes;
};
