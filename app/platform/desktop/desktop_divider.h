#pragma once

#include <QWidget>

// A hairline in the theme's divider colour between the panes of the desktop layouts.
class DesktopDivider : public QWidget
{
    Q_OBJECT

public:
    explicit DesktopDivider(Qt::Orientation orientation, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
