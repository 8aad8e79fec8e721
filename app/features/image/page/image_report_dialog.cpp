/*
 * Describes a studio image as a report target and runs the dialog that reports one. The dialog's
 * yes or no becomes an optional, filled only after a submission went through.
 */
#include "features/image/page/image_report_dialog.h"

#include "features/image/image_service.h"
#include "features/image/image_texts.h"

#include "core/reporting/content_report_id.h"
#include "features/reporting/content_report_flow.h"

using namespace Qt::StringLiterals;

namespace ImageStudio {

ContentReportTarget imageReportTarget(const QString &value, bool isStorageKey)
{
    if (isStorageKey)
        return {.surface = u"image_result"_s,
                .reference = u"image_generation"_s,
                .content = Json{{"storage_key", value}},
                .storageKeys = {value},
                .extraVisibilityKeys = {}};
    return {.surface = u"image_result"_s,
            .reference = u"generated-image"_s,
            .content = Json{{"url", value}},
            .storageKeys = {},
            .extraVisibilityKeys = {}};
}

QCoro::Task<std::optional<bool>>
showImageReportDialog(QWidget *context, ImageService &images, QString storageKey)
{
    // Made once, before the dialog opens, and captured by value, so each submit from this dialog
    // carries the same id.
    const QString reportId = newContentReportId();
    const ImageTexts texts = ImageTexts::of(context);
    ImageService *service = &images;
    // This lambda is itself a coroutine: its captures live in the closure, not in the coroutine
    // frame, so the closure must outlive a running send. The service is held as a bare pointer and
    // must outlive the dialog too.
    const ContentReportSubmit submit =
        [service, reportId, storageKey](QString reason, QString details) -> QCoro::Task<> {
        QCoro::Task<> sending = service->reportImage(reportId, reason, details, storageKey);
        co_await std::move(sending);
    };
    QCoro::Task<bool> dialog = askContentReport(context,
                                                {.title = texts.reportImageLabel(),
                                                 .description = texts.reportImageDescription(),
                                                 .submit = submit});
    const bool submitted = co_await std::move(dialog);
    // Cancelling gives an empty optional, so a caller never receives a contained false.
    if (!submitted)
        co_return std::nullopt;
    co_return true;
}

} // namespace ImageStudio
