#pragma once

#include <QScrollArea>

// A scroll view as tall as its content, up to the window's height less windowMargin (never
// below minimumHeight); the content scrolls only beyond that. For dialogs whose body grows.
class WindowFittedScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    WindowFittedScrollArea(QWidget *content,
                           int windowMargin,
                           int minimumHeight = 0,
                           QWidget *parent = nullptr);

    QSize sizeHint() const override;

private:
    int m_windowMargin;
    int m_minimumHeight;
};
