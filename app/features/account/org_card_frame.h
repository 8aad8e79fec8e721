#pragma once

#include <QWidget>

// The outlined card of the organisation pages, for content laid out as widgets.
class OrgCardFrame : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *event) override;
};
