/*
 * Drops tooltip events for widgets on a covered page by walking up from the widget to its page
 * frame and asking that frame.
 */
#include "platform/desktop/page_tooltip_gate.h"

#include "platform/desktop/page_app_bar.h"
#include "platform/desktop/page_scaffold.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

void PageTooltipGate::install()
{
    static PageTooltipGate *gate = nullptr;
    if (gate || !qApp)
        return;
    gate = new PageTooltipGate(qApp);
    qApp->installEventFilter(gate);
}

bool PageTooltipGate::eventFilter(QObject *watched, QEvent *event)
{
    // Every event of the application passes through here, so the cheap type test comes first.
    if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
        return false;
    // The nearest frame decides: it knows whether its route is the current one.
    for (auto *widget = static_cast<QWidget *>(watched); widget; widget = widget->parentWidget()) {
        if (auto *page = qobject_cast<PageScaffold *>(widget))
            return !page->isCurrentPage();
    }
    return false;
}
