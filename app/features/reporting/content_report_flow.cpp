#include "features/reporting/content_report_flow.h"

#include "core/api/api_request_exception.h"
#include "features/reporting/content_report_dialog.h"
#include "core/reporting/content_report_id.h"
#include "core/reporting/content_report_scope.h"
#include "core/reporting/content_report_service.h"
#include "core/reporting/reported_content_controller.h"
#include "core/strings/app_strings_scope.h"
#include "platform/desktop/app_toast.h"

#include <QPointer>

using namespace Qt::StringLiterals;

QCoro::Task<bool> runContentReportFlow(QWidget *context, ContentReportFlow flow)
{
    const QPointer<QWidget> view(context);
    ContentReportService *service = ContentReportScope::maybeOf(context);
    const QPointer<ReportedContentController> controller =
        ContentReportScope::controllerOf(context);
    const std::optional<QString> scopeKey =
        controller ? controller->scopeKey() : std::optional<QString>();
    const bool chinese = strings(context).isChinese();
    if (!service) {
        AppToast::show(context,
                       chinese ? u"举报提交失败，请稍后重试。"_s
                               : u"Could not submit the report. Please try again."_s,
                       AppToastTone::error);
        co_return false;
    }
    const ContentReportTarget target = flow.targetBuilder();
    const QString reportId = newContentReportId();
    if (flow.onStarted)
        flow.onStarted();

    const auto currentKey = [controller]() -> std::optional<QString> {
        return controller ? controller->scopeKey() : std::optional<QString>();
    };
    const ContentReportSubmit submit = [service, target, reportId, scopeKey, currentKey](
                                           QString reasonCode, QString details) -> QCoro::Task<> {
        if (currentKey() != scopeKey)
            throw ApiRequestException(u"Report account or organization changed"_s);
        QCoro::Task<> sending = service->submit(target, reportId, reasonCode, details);
        co_await std::move(sending);
    };
    const QString title = chinese ? u"举报 AI 内容"_s : u"Report AI content"_s;
    const QString description = flow.description.value_or(
        chinese ? u"请选择原因。当前内容及来源信息会提交给平台进行安全审核。"
                  u"您可以在下方说明具体问题。"_s
                : u"Choose a reason. This content and its source "
                  u"information will be sent for safety review. You "
                  u"can describe the issue below."_s);
    QCoro::Task<bool> dialog = showContentReportDialog(context, description, submit, title);
    const bool submitted = co_await std::move(dialog);
    if (submitted && view) {
        AppToast::show(view,
                       chinese ? u"举报已提交，我们会进行安全审核。"_s
                               : u"Report submitted for safety review."_s,
                       AppToastTone::success);
    }
    if (submitted && controller && controller->scopeKey() == scopeKey) {
        const QStringList keys = target.visibilityKeys();
        QCoro::Task<> hiding = controller->hide(keys);
        co_await std::move(hiding);
        if (flow.onReported)
            flow.onReported();
    }
    co_return submitted;
}

QCoro::Task<bool>
reportAppContent(QWidget *context, ContentReportTarget target, std::optional<QString> description)
{
    ContentReportFlow flow;
    flow.targetBuilder = [target] {
        return target;
    };
    flow.description = std::move(description);
    QCoro::Task<bool> running = runContentReportFlow(context, std::move(flow));
    co_return co_await std::move(running);
}
