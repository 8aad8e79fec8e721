/*
 * Shows the permission page twice, side by side: on the left over a host end without a handler, on
 * the right over one that reports a status for six permissions. Each pane has its own linked
 * messengers, and a request from the page's reader goes from the app end to the host end. The
 * navigator of a pane owns both messengers and keeps the reader and the launcher alive.
 */
#include "gallery_registry.h"

#include "core/binary_messenger.h"
#include "core/method_channel.h"
#include "core/theme/vantle_tokens.h"
#include "features/permissions/method_channel_system_settings_launcher.h"
#include "features/permissions/permission_management_page.h"
#include "features/permissions/permission_status_reader.h"
#include "platform/navigation/app_navigator.h"

#include <QCoreApplication>
#include <QHBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

// One page over its own pair of messengers; a host that answers reports a phone's statuses.
QWidget *pane(QWidget *parent, bool hostAnswers)
{
    auto *navigator = new AppNavigator(parent);
    navigator->setFixedSize(420, 640);
    auto *host = new BinaryMessenger(navigator);
    auto *app = new BinaryMessenger(navigator);
    BinaryMessenger::link(*host, *app);
    if (hostAnswers) {
        auto channel = std::make_shared<MethodChannel>(*host, PermissionStatusReader::kChannel);
        channel->setMethodCallHandler([](const MethodCall &, const MethodResult &result) {
            // Each permission has a different status, so one pane shows six of them at once. The
            // call itself is ignored: any method on this channel gets this same map.
            EncodableMap statuses{{u"notifications"_s, u"granted"_s},
                                  {u"camera"_s, u"notDetermined"_s},
                                  {u"microphone"_s, u"denied"_s},
                                  {u"photos"_s, u"limited"_s},
                                  {u"photoSave"_s, u"restricted"_s},
                                  {u"speech"_s, u"notDeclared"_s}};
            result.success(EncodableMap{{u"platform"_s, u"ios"_s}, {u"statuses"_s, statuses}});
        });
        QObject::connect(host, &QObject::destroyed, host, [channel] {});
    }
    // The page is handed the two objects themselves, not the shared pointers, so it takes no share
    // in owning them. The connection below holds them for as long as the navigator exists.
    auto owned = std::make_shared<PermissionStatusReader>(*app);
    auto launcher = std::make_shared<MethodChannelSystemSettingsLauncher>(*app);
    QObject::connect(navigator, &QObject::destroyed, navigator, [owned, launcher] {});
    navigator->push(AppRoute::page(new PermissionManagementPage(*owned, *launcher)));
    return navigator;
}

QWidget *buildPage(QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *layout = new QHBoxLayout(page);
    layout->setContentsMargins(kPaddingL, kPaddingL, kPaddingL, kPaddingL);
    layout->setSpacing(kPaddingL);
    layout->addWidget(pane(page, false));
    layout->addWidget(pane(page, true));
    // Let both reads end before the picture is taken.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    return page;
}

const bool kRegistered = registerGalleryPage(u"permission-management"_s, buildPage);

} // namespace
