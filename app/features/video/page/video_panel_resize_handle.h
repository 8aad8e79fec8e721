#pragma once

#include <QWidget>

// The strip between the desktop settings panel and the current-video column: 8 px wide with a
// thin divider and the column-resize cursor; a horizontal drag reports its steps. Left and
// right arrow keys move it by kKeyStep for keyboard users.
class VideoPanelResizeHandle : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 8;
    static constexpr int kKeyStep = 16;

    explicit VideoPanelResizeHandle(QWidget *parent = nullptr);

Q_SIGNALS:
    void dragged(double dx);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_dragging = false;
    double m_lastX = 0;
};
