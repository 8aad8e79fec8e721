/*
 * Wraps the consent dialog in a callable that the controller can await for the user's answer. The
 * callable holds on to the host widget and looks for the navigator each time it is asked.
 */
#include "features/consent/ai_sharing_dialog_prompt.h"

#include "core/api/api_request_exception.h"
#include "features/consent/ai_sharing_dialog.h"
#include "platform/desktop/app_dialogs.h"
#include "platform/navigation/app_navigator.h"

#include <QPointer>

using namespace Qt::StringLiterals;

AiSharingPrompt aiSharingDialogPrompt(QWidget *overlayHost)
{
    // A guarded pointer, because the prompt can outlive the widget. Once the host is destroyed it
    // reads as null and the check below throws instead of using a dangling pointer.
    const QPointer<QWidget> host = overlayHost;
    return [host](const Json &state) -> QCoro::Task<std::optional<bool>> {
        if (!host || !AppNavigator::rootOf(host))
            throw ApiRequestException(u"AI sharing permission is unavailable."_s);
        AppDialogOptions options;
        options.anchorToWindow = true;
        options.name = u"ai-sharing-dialog"_s;
        // The dialog takes its own copy of the state here, before the coroutine waits, so the
        // caller's reference is not needed while the dialog is open.
        QCoro::Task<std::optional<bool>> asking =
            showAppDialog<bool>(host, new AiSharingDialog(state), std::move(options));
        co_return co_await std::move(asking);
    };
}
