/*
 * Shows the given items in a popover route and suspends until that route yields a result. The menu
 * widget pops the chosen action as an int, which is turned back into the enumeration here.
 */
#include "features/storage/storage_artifact_actions.h"

#include "features/storage/storage_artifact_actions_menu.h"

#include "platform/desktop/desktop_popover_route.h"
#include "platform/navigation/app_navigator.h"

using namespace Qt::StringLiterals;

QCoro::Task<std::optional<StorageArtifactAction>>
chooseStorageArtifactAction(QWidget *context, QList<StorageArtifactMenuItem> items)
{
    AppNavigator *navigator = AppNavigator::rootOf(context);
    // Checked before the menu is created, so no widget is left without a route.
    if (!navigator || items.isEmpty())
        co_return std::nullopt;
    auto *menu = new StorageArtifactActionsMenu(items, context);
    DesktopPopoverOptions options;
    options.panelStyle = &DesktopPopoverPanelStyle::menu;
    options.name = u"storage-artifact-menu"_s;
    AppRoute route = desktopPopoverRoute(navigator, context, menu, options);
    QCoro::Task<AppNavigator::Result> pending = navigator->push(std::move(route));
    const AppNavigator::Result result = co_await std::move(pending);
    // A missing result and an invalid value both count as no choice.
    if (!result || !result->isValid())
        co_return std::nullopt;
    co_return StorageArtifactAction(result->toInt());
}
