/*
 * Gives widgets access to the report service and the hidden-content controller. The static lookups
 * find the nearest scope and read a pointer from it, and onChanged() ties a dependent to that
 * scope's changed() signal. setController() forwards the controller's own signal, so dependents
 * hear both of a switch and of changes within the controller.
 */
#include "core/reporting/content_report_scope.h"

#include "core/inherited_scope.h"
#include "core/reporting/reported_content_controller.h"

ContentReportScope::ContentReportScope(ContentReportService *service,
                                       ReportedContentController *controller,
                                       QWidget *parent)
    : SingleChildWidget(parent), m_service(service)
{
    // The setter also connects the first controller's signal, which storing the pointer alone
    // would not do.
    setController(controller);
}

void ContentReportScope::setService(ContentReportService *service)
{
    if (m_service == service)
        return;
    m_service = service;
    Q_EMIT changed();
}

void ContentReportScope::setController(ReportedContentController *controller)
{
    // An equal pointer returns early only while its connection is live. Setting null over null
    // goes on, but connects nothing and emits nothing.
    if (m_controller == controller && m_controllerConnection)
        return;
    // Compared before m_controller is overwritten, since the result is needed at the end.
    const bool different = m_controller != controller;
    // Without this the previous controller's changes would still be passed on after a switch.
    disconnect(m_controllerConnection);
    m_controller = controller;
    if (controller) {
        m_controllerConnection = connect(
            controller, &ReportedContentController::changed, this, &ContentReportScope::changed);
    }
    if (different)
        Q_EMIT changed();
}

ContentReportService *ContentReportScope::maybeOf(const QWidget *widget)
{
    const auto *scope = nearestScope<ContentReportScope>(widget);
    return scope ? scope->service() : nullptr;
}

ReportedContentController *ContentReportScope::controllerOf(const QWidget *widget)
{
    return readController(widget);
}

ReportedContentController *ContentReportScope::readController(const QWidget *widget)
{
    const auto *scope = nearestScope<ContentReportScope>(widget);
    return scope ? scope->controller() : nullptr;
}

QMetaObject::Connection ContentReportScope::onChanged(QWidget *dependent,
                                                      std::function<void()> update)
{
    auto *scope = nearestScope<ContentReportScope>(dependent);
    if (!scope)
        return {};
    // With dependent as the context object, Qt drops the connection when either side is destroyed.
    // The scope is looked up once, so a dependent later moved under another scope stays tied to
    // this one.
    return connect(scope, &ContentReportScope::changed, dependent, std::move(update));
}

bool isContentReported(const QWidget *context, const ContentReportTarget &target)
{
    const ReportedContentController *controller = ContentReportScope::controllerOf(context);
    if (!controller)
        return false;
    return controller->isHidden(target.visibilityKeys());
}
