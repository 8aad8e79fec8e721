#pragma once

#include "core/reporting/content_report_target.h"
#include "core/single_child_widget.h"

#include <QPointer>

#include <functional>

class ContentReportService;
class ReportedContentController;

// Carries the report service and the hidden-content controller to every screen below it.
// changed() follows the controller's changes and a switch to another service or controller.
class ContentReportScope : public SingleChildWidget
{
    Q_OBJECT

public:
    // Neither is owned; both outlive the scope or are replaced before they go.
    explicit ContentReportScope(ContentReportService *service = nullptr,
                                ReportedContentController *controller = nullptr,
                                QWidget *parent = nullptr);

    ContentReportService *service() const { return m_service; }
    ReportedContentController *controller() const { return m_controller; }
    void setService(ContentReportService *service);
    void setController(ReportedContentController *controller);

    // The service of the nearest scope, or nullptr.
    static ContentReportService *maybeOf(const QWidget *widget);
    // The controller of the nearest scope, or nullptr; views that show reportable items
    // follow it with onChanged.
    static ReportedContentController *controllerOf(const QWidget *widget);
    // The same, for asynchronous work that only reads it once.
    static ReportedContentController *readController(const QWidget *widget);
    // Calls update whenever the nearest scope of dependent changes, for as long as dependent
    // lives; connect once dependent is in place. Invalid outside any scope.
    static QMetaObject::Connection onChanged(QWidget *dependent, std::function<void()> update);

Q_SIGNALS:
    void changed();

private:
    ContentReportService *m_service = nullptr;
    QPointer<ReportedContentController> m_controller;
    QMetaObject::Connection m_controllerConnection;
};

// Whether a view may not show target: false without a controller in scope, true while the
// user's hidden list is not loaded, else whether any visibility key is hidden. Views that ask
// while building follow ContentReportScope::onChanged.
bool isContentReported(const QWidget *context, const ContentReportTarget &target);
