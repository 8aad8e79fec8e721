#pragma once

#include <QObject>

// Keeps tooltips of a page quiet while the page is covered (by another page or a dialog
// route): one application-wide filter, installed by the first page frame.
class PageTooltipGate : public QObject
{
    Q_OBJECT

public:
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
