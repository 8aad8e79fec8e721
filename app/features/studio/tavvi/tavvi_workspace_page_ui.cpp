/*
 * Answers the workspace's requests with real dialogs and toasts over the page widget. m_context is
 * a QPointer and turns null when that widget is destroyed; from then on questions and reports
 * answer false and toasts are dropped.
 */
#include "features/studio/tavvi/tavvi_workspace_page_ui.h"

#include "features/reporting/content_report_flow.h"
#include "features/studio/tavvi/tavvi_confirm_dialog.h"

#include "platform/desktop/app_dialogs.h"
#include "platform/desktop/app_toast.h"

QCoro::Task<bool> TavviWorkspacePageUi::confirm(QString title,
                                                QString body,
                                                QString cancelLabel,
                                                QString confirmLabel)
{
    // The local copy lives in the coroutine frame, so no member is read after the co_await.
    QPointer<QWidget> context = m_context;
    if (!context)
        co_return false;
    QWidget *dialog = tavviConfirmDialog(context, title, body, cancelLabel, confirmLabel);
    QCoro::Task<std::optional<bool>> showing = showAppDialog<bool>(context, dialog);
    const std::optional<bool> answer = co_await std::move(showing);
    // A dialog that ends without an answer counts as a refusal.
    co_return answer.value_or(false);
}

void TavviWorkspacePageUi::showError(QString message)
{
    if (m_context)
        AppToast::show(m_context, message, AppToastTone::error);
}

void TavviWorkspacePageUi::showInfo(QString message)
{
    if (m_context)
        AppToast::show(m_context, message, AppToastTone::info);
}

QCoro::Task<bool> TavviWorkspacePageUi::report(ContentReportTarget target, QString description)
{
    QPointer<QWidget> context = m_context;
    if (!context)
        co_return false;
    QCoro::Task<bool> flow = reportAppContent(context, std::move(target), std::move(description));
    const bool submitted = co_await std::move(flow);
    co_return submitted;
}
