#pragma once

#include <QObject>
#include <QPointer>

class QWindow;

// Lets the user resize a frameless window from its edges: a press within the border hands
// the drag to the window manager. Watches the QWindow, which sees every mouse event before
// Qt hands it to the widget underneath.
class FramelessResizeFilter : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDefaultBorder = 6;

    explicit FramelessResizeFilter(QWindow *window, int border = kDefaultBorder);

    // The edges a press at position (window coordinates) would resize.
    static Qt::Edges edgesAt(const QPoint &position, const QSize &size, int border);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateCursor(Qt::Edges edges);

    QPointer<QWindow> m_window;
    int m_border = kDefaultBorder;
    bool m_cursorOverridden = false;
};
