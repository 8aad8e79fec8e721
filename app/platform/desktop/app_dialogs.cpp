/*
 * Opens a widget as a popover route on a navigator and hands back the task that push() returns.
 * Modals take the same path: the content is first wrapped in a sheet with size limits, and the
 * sheet then goes in as a dialog with default options.
 */
#include "platform/desktop/app_dialogs.h"

#include "core/theme/theme_scope.h"
#include "platform/desktop/app_modal_sheet.h"
#include "platform/desktop/desktop_popover_route.h"
#include "platform/navigation/app_navigator.h"

#include <algorithm>

namespace {

// A coroutine, so that showAppDialogValue, which is not one itself, can still return a task that
// ends without a value.
QCoro::Task<std::optional<QVariant>> noResult()
{
    co_return std::nullopt;
}

// The widths of the dialog theme, and never taller than a modal may be.
AppBoxConstraints modalConstraints(const QWidget *context, const DesktopModalOptions &options)
{
    AppBoxConstraints constraints;
    if (options.desktopConstraints) {
        constraints = *options.desktopConstraints;
    } else {
        const auto &dialog = ThemeScope::of(context).components.dialog;
        constraints.minWidth = dialog.minWidth;
        constraints.maxWidth = dialog.maxWidth;
    }
    constraints.maxHeight = std::min(constraints.maxHeight, AppModalSheet::kMaxHeight);
    // The minimum must not pass the capped maximum: a minimum of 800 with no maximum set ends as
    // 720 for both.
    constraints.minHeight = std::min(constraints.minHeight, constraints.maxHeight);
    return constraints;
}

} // namespace

QCoro::Task<std::optional<QVariant>>
showAppDialogValue(QWidget *context, QWidget *content, AppDialogOptions options)
{
    AppNavigator *navigator =
        options.useRootNavigator ? AppNavigator::rootOf(context) : AppNavigator::of(context);
    if (!navigator) {
        // No route takes the content over, so it is deleted here; for a modal that is the sheet
        // with the content inside it.
        delete content;
        return noResult();
    }
    DesktopPopoverOptions popover;
    popover.barrierDismissible = options.barrierDismissible;
    popover.anchorToWindow = options.anchorToWindow;
    popover.anchor = options.anchorContext;
    popover.name = options.name;
    return navigator->push(desktopPopoverRoute(navigator, context, content, popover));
}

QCoro::Task<std::optional<QVariant>>
showDesktopModalValue(QWidget *context, QWidget *content, DesktopModalOptions options)
{
    auto *sheet = new AppModalSheet(
        content, modalConstraints(context, options), options.scrollDesktopContent);
    return showAppDialogValue(context, sheet);
}
