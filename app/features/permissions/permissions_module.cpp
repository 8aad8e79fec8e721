/*
 * Registers the permissions page as an application area with a settings entry, and owns the two
 * host services it works with. The area holds callbacks, so the title is made from the strings
 * passed in and the page only when asked for.
 */
#include "features/permissions/permissions_module.h"
#include "features/permissions/permissions_texts.h"

#include "core/app_services.h"
#include "core/strings/app_strings.h"
#include "features/permissions/method_channel_system_settings_launcher.h"
#include "features/permissions/permission_management_page.h"
#include "features/permissions/permission_status_reader.h"

using namespace Qt::StringLiterals;

PermissionsModule::PermissionsModule(AppServices &services, AppAreaRegistry &registry)
    : m_launcher(std::make_unique<MethodChannelSystemSettingsLauncher>(services.messenger))
    , m_reader(std::make_unique<PermissionStatusReader>(services.messenger))
{
    AppArea area;
    area.id = u"permissions"_s;
    area.title = [](const AppStrings &strings) {
        return PermissionsTexts(strings).systemPermissionsTitle();
    };
    // Captures this and lends out both services by reference, so the module must outlive this
    // callback and the pages it makes. The page gets no parent here.
    area.page = [this](const AppAreaContext &) -> QWidget * {
        return new PermissionManagementPage(*m_reader, *m_launcher);
    };
    area.settings = AppArea::Settings{.destination = SettingsDestination::permissions, .order = 40};
    registry.add(std::move(area));
}

// Defined here, where both service types are complete; the header only forward-declares them, and
// unique_ptr cannot delete an incomplete type.
PermissionsModule::~PermissionsModule() = default;
