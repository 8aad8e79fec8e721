#include "main.h"
#include "browser_authentication_session.h"
#include "callback_hand_over.h"
#include "core/app_exception.h"
#include "core/binary_messenger.h"
#include "core/debug_printer.h"
#include "core/preferences.h"
#include "desktop_apps_channel.h"
#include "features/auth/captcha/web_engine_process.h"
#include "host_channels.h"
#include "host_theme.h"
#include "main_window.h"
#include "oauth_channel.h"
#include "window_size_store.h"

#include <QApplication>
#include <QPointer>
#include <QUrl>

#include <cstdio>
#include <memory>
#include <optional>

int main(int argc, char *argv[])
{
    // A second copy started by the browser with the sign-in callback passes it on and ends
    // here, before any window or engine exists.
    if (const std::optional<int> status = CallbackHandOver::handOverFromArguments(argc, argv))
        return *status;
    prepareProcessBeforeApplication();
    // Debian's Qt 6.4 plays nothing through the GStreamer backend; FFmpeg's works.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");

    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kestrin"));
    QApplication::setApplicationName(QStringLiteral("Kestrin"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kestrin"));

    // Before any window exists, so the first frame already has the right colours.
    const VantleBrightness brightness = HostTheme::applyAtStartup(application);

    // Declared before the window: the library's widgets die with the window and must not
    // outlive the messenger they were handed.
    BinaryMessenger hostMessenger;
    BinaryMessenger appMessenger;
    BinaryMessenger::link(hostMessenger, appMessenger);
    WindowSizeStore sizeStore(WindowSizeStore::defaultFilePath());

    int status = 1;
    try {
        MainWindow window({brightness, &sizeStore});
        HostChannels channels(hostMessenger, &window);
        const QPointer<QWidget> sheetHost = window.centralWidget();
        OAuthChannel oauth(
            hostMessenger,
            &window,
            [sheetHost](const QUrl &, const QString &urlText, const QString &scheme) {
                BrowserAuthenticationSession::Options options;
                options.programPath = QCoreApplication::applicationFilePath();
                options.urlText = urlText;
                options.scheme = scheme;
                options.window = sheetHost;
                options.strings = &BrowserAuthenticationSession::stringsFromPreferences(
                    Preferences::defaultFilePath());
                return std::make_unique<BrowserAuthenticationSession>(std::move(options));
            });
        DesktopAppsChannel desktopApps(hostMessenger, &window);
        QWidget *root = appMain(appMessenger, &window);
        window.setContent(root);
        window.setWindowTitle(root->windowTitle());
        window.show();
        status = QApplication::exec();
    } catch (const AppException &error) {
        std::fprintf(stderr, "kestrin: %s\n", error.what());
    }
    // Paced lines still queued would be lost with the process.
    DebugPrinter::instance().flush();
    return status;
}
