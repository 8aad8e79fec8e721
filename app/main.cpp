#include "main.h"

#include "core/app_config.h"
#include "core/app_quit_gate.h"
#include "core/debug_printer.h"
#include "core/preferences.h"
#include "platform/appearance/vantle_appearance_controller.h"
#include "shell/vantle_app.h"

QWidget *appMain(BinaryMessenger &messenger, QWidget *parent)
{
    const AppConfig config = AppConfig::fromEnvironment();
    DebugPrinter::instance().install(config.environment);
    // The last window's closing and a quit asked of the application let its quit blockers
    // (a live call's ending) finish first.
    AppQuitGate::instance().install();

    VantleApp::Platform platform;
    platform.preferences = Preferences::open(Preferences::defaultFilePath());
    platform.appearance = std::make_unique<VantleAppearanceController>(*platform.preferences);
    try {
        platform.appearance->load();
    } catch (const std::exception &error) {
        // The start goes on with the system theme and language.
        DebugPrinter::instance().print(
            QStringLiteral("Could not load desktop appearance preferences: ") +
            QString::fromUtf8(error.what()));
    }
    return new VantleApp(config, messenger, std::move(platform), parent);
}
