/*
 * Runs a report from the pressed item to its hiding, with the dialog in the middle. The target,
 * the report id and the current scope key are fixed before the dialog opens, and each attempt to
 * submit compares that key with the live one. After a successful submit the key is compared once
 * more before anything is hidden. The smaller entry points either wrap a ready target in this flow
 * or open the dialog alone, without a toast or hiding.
 */
#include "features/reporting/content_report_flow.h"

#include "core/api/api_request_exception.h"
#include "core/reporting/content_report_id.h"
#include "core/reporting/content_report_scope.h"
#include "core/reporting/content_report_service.h"
#include "core/reporting/reported_content_controller.h"
#include "core/strings/app_strings_scope.h"
#include "features/reporting/content_report_dialog.h"
#include "features/reporting/reporting_texts.h"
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
    const ReportingTexts texts = ReportingTexts::of(context);
    // Checked before the target is built and onStarted is called, so a caller is not told of a
    // start when nothing can be sent.
    if (!service) {
        AppToast::show(context, texts.reportSubmitFailed(), AppToastTone::error);
        co_return false;
    }
    const ContentReportTarget target = flow.targetBuilder();
    // Created outside submit because a new attempt calls submit again and would otherwise get a
    // new id.
    const QString reportId = newContentReportId();
    if (flow.onStarted)
        flow.onStarted();

    // Without a controller both keys are empty and compare equal, so the report can still be sent.
    // A controller destroyed while the dialog is open turns a set key into an empty one, and the
    // submit is refused.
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
    const QString title = texts.reportContentTitle();
    const QString description = flow.description.value_or(texts.reportContentDescription());
    QCoro::Task<bool> dialog = showContentReportDialog(context, description, submit, title);
    const bool submitted = co_await std::move(dialog);
    // The view may be gone after the wait. That drops only the toast; the hiding below depends on
    // the controller instead.
    if (submitted && view) {
        AppToast::show(view, texts.reportSubmitted(), AppToastTone::success);
    }
    // The scope can change between the submit and this point, and the keys would then be hidden
    // under the wrong one. In that case, or without a controller, onReported is not called either,
    // yet the result is still true.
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

QCoro::Task<bool> askContentReport(QWidget *context, ContentReportQuestion question)
{
    QCoro::Task<bool> dialog = showContentReportDialog(
        context, std::move(question.description), std::move(question.submit), question.title);
    co_return co_await std::move(dialog);
}

QString contentReportActionLabel(const QWidget *context)
{
    return ReportingTexts::of(context).reportContentTitle();
}

QString contentReportSubmittedMessage(const AppStrings &strings)
{
    return ReportingTexts(strings).reportSubmitted();
}
