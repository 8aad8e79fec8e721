#pragma once

#include "platform/desktop/desktop_popover_panel.h"

#include <QRectF>
#include <QWidget>

#include <optional>

// The route widget of a desktop popover: an invisible barrier over the whole navigator that
// places its panel by the anchor on every layout, so the panel follows window resizes.
class DesktopPopoverBarrier : public QWidget
{
    Q_OBJECT

public:
    struct Placement
    {
        // In the barrier's coordinates; none places the panel at the top centre.
        std::optional<QRectF> anchor;
        int insetPadding = 24;
        qreal gap = 8;
        bool dismissible = true;
    };

    DesktopPopoverBarrier(DesktopPopoverPanel *panel,
                          const Placement &placement,
                          QWidget *parent = nullptr);

    DesktopPopoverPanel *panel() const { return m_panel; }
    const Placement &placement() const { return m_placement; }
    // Sizes and places the panel in the current area.
    void relayout();

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QSize panelSize(const QSize &area) const;

    DesktopPopoverPanel *m_panel = nullptr;
    Placement m_placement;
};
