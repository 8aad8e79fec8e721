#include "main.h"
#include "browser_authentication_session.h"
#include "callback_hand_over.h"
#include "core/app_exception.h"
#include "core/binary_messenger.h"
#include "core/debug_printer.h"
#include "core/preferences.h"
#include "desktop_apps_channel.h"
#include "host_channels.h"
#include "host_theme.h"
#include "main_window.h"
#include "oauth_channel.h"
#include "startup_report.h"
#include "window_size_store.h"

#include <QApplication>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <utility>

namespace {

constexpr std::chrono::milliseconds kStartWithoutFrame{300};
constexpr int kPooledThreadExpiry = 2000;

} // namespace

int main(int argc, char *argv[])
{
    // A second copy started by the browser with the sign-in callback passes it on and ends
    // here, before any window or engine exists.
    if (const std::optional<int> status = CallbackHandOver::handOverFromArguments(argc, argv))
        return *status;
    // Debian's Qt 6.4 plays nothing through the GStreamer backend; FFmpeg's works.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");

    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kestrin"));
    QApplication::setApplicationName(QStringLiteral("Kestrin"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kestrin"));
    // The start reads images, preferences and caches on many pooled threads at once; idle,
    // they should not linger for Qt's default half minute.
    QThreadPool::globalInstance()->setExpiryTimeout(kPooledThreadExpiry);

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
        MainWindow window({brightness, &sizeStore, LaunchPlaceholder::kDefaultFallback, true});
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
        // The placeholder reaches the screen first; the library, the longest step before the
        // first page, starts right after (or after a while when no frame is painted, as for a
        // window that starts minimised).
        bool started = false;
        const auto startLibrary = [&window, &appMessenger, &started] {
            if (std::exchange(started, true))
                return;
            try {
                if (StartupReport::isEnabled())
                    StartupReport::markLibraryStarted();
                QWidget *root = appMain(appMessenger, &window);
                window.setContent(root);
                window.setWindowTitle(root->windowTitle());
            } catch (const AppException &error) {
                std::fprintf(stderr, "kestrin: %s\n", error.what());
                QApplication::exit(1);
            }
        };
        if (LaunchPlaceholder *placeholder = window.launchPlaceholder())
            QObject::connect(placeholder,
                             &LaunchPlaceholder::firstFramePainted,
                             &window,
                             startLibrary,
                             Qt::QueuedConnection);
        QTimer::singleShot(kStartWithoutFrame, &window, startLibrary);
        if (StartupReport::isEnabled() && window.launchPlaceholder()) {
            StartupReport::watchFirstFrame(window.launchPlaceholder());
            StartupReport::watchHome();
        }
        window.show();
        status = QApplication::exec();
    } catch (const AppException &error) {
        std::fprintf(stderr, "kestrin: %s\n", error.what());
    }
    // Paced lines still queued would be lost with the process.
    DebugPrinter::instance().flush();
    return status;
}
