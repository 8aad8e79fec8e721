/*
 * Runs the shared reporting dialog and turns what was chosen into a draft for the caller. The
 * submit callback writes the draft while the dialog is open, and the coroutine reads it after the
 * dialog has closed.
 */
#include "features/chat/view/chat_report_dialog.h"

#include "features/chat/chat_texts.h"
#include "features/reporting/content_report_flow.h"

#include <QPointer>

#include <memory>

QCoro::Task<std::optional<ChatReportDraft>> showChatReportDialog(QWidget *context)
{
    const ChatTexts texts = ChatTexts::of(context);
    // Shared, because both the callback and this coroutine hold it and neither has to outlive the
    // other.
    auto draft = std::make_shared<std::optional<ChatReportDraft>>();
    // The reporting area's dialog, whose submit here only keeps the choice: the page posts the
    // report itself once the dialog has closed.
    ContentReportSubmit keep = [draft](QString reasonCode, QString details) -> QCoro::Task<> {
        const std::optional<ChatReportReason> reason = chatReportReasonFrom(reasonCode);
        // An unrecognised reason code leaves the draft empty, so the caller then gets none.
        if (reason)
            *draft = ChatReportDraft::of(*reason, details);
        co_return;
    };
    QCoro::Task<bool> shown = askContentReport(context,
                                               {.title = texts.reportResponseTitle(),
                                                .description = texts.reportResponseDescription(),
                                                .submit = std::move(keep)});
    // A dialog that ends with false gives none, even if a draft was stored. The context is not
    // used after this wait.
    const bool closedWithChoice = co_await std::move(shown);
    std::optional<ChatReportDraft> result =
        closedWithChoice ? *draft : std::optional<ChatReportDraft>();
    co_return result;
}
