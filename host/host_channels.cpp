/*
 * Ties two method channels to the main window. Incoming calls become window operations and are
 * answered through their result, while the window's back signal goes out the other way as a call
 * whose reply is ignored. The window is held weakly and may vanish first, so both handlers test it
 * before use; setBackButton does not, and relies on handleNavigation having done so.
 */
#include "host_channels.h"

#include "core/detached_task.h"
#include "core/strings/app_strings.h"
#include "main_window.h"

HostChannels::HostChannels(BinaryMessenger &messenger, MainWindow *window, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_launch(messenger, QStringLiteral("vantle/launch"))
    , m_navigation(messenger, QStringLiteral("vantle/window_navigation"))
{
    m_launch.setMethodCallHandler(
        [this](const MethodCall &call, const MethodResult &result) { handleLaunch(call, result); });
    m_navigation.setMethodCallHandler([this](const MethodCall &call, const MethodResult &result) {
        handleNavigation(call, result);
    });
    if (window)
        connect(window, &MainWindow::backRequested, this, &HostChannels::navigateBack);
}

void HostChannels::handleLaunch(const MethodCall &call, const MethodResult &result)
{
    if (call.method != QLatin1String("launchFirstFrameReady")) {
        result.notImplemented();
        return;
    }
    // Success is reported even when the window is gone and there is no placeholder left to
    // dismiss.
    result.success();
    // The fade starts after the reply, never inside the call.
    if (m_window)
        QMetaObject::invokeMethod(
            m_window, &MainWindow::dismissLaunchPlaceholder, Qt::QueuedConnection);
}

void HostChannels::handleNavigation(const MethodCall &call, const MethodResult &result)
{
    // Tested before the method name, so without a window even an unknown method gets an empty
    // success.
    if (!m_window) {
        result.success();
        return;
    }
    if (call.method == QLatin1String("setBackButton")) {
        setBackButton(call.arguments, result);
    } else if (call.method == QLatin1String("enablePageTitleBar")) {
        m_window->enablePageTitleBar();
        result.success(true);
    } else if (call.method == QLatin1String("startWindowDrag")) {
        m_window->startWindowDrag();
        result.success();
    } else {
        result.notImplemented();
    }
}

void HostChannels::setBackButton(const EncodableValue &arguments, const MethodResult &result)
{
    // Mistyped or missing entries fall back to the defaults; the call never fails.
    const EncodableMap *map = arguments.as<EncodableMap>();
    // Gives null both for a missing key and for arguments that are not a map, so each use below
    // tests the pointer before the type.
    const auto entry = [map](const char *key) -> const EncodableValue * {
        return map ? map->find(EncodableValue(key)) : nullptr;
    };
    // A missing or mistyped "dark" or "label" leaves the current appearance or language unchanged,
    // unlike the button's own values further down.
    if (const EncodableValue *dark = entry("dark"); dark && dark->is<bool>())
        m_window->setDarkAppearance(*dark->as<bool>());
    // The back label is the one text of the library's language that reaches the host: the
    // window buttons take the same language.
    if (const EncodableValue *label = entry("label"); label && label->is<QString>()) {
        // Anything but the exact Chinese back label selects English.
        m_window->setStrings(*label->as<QString>() == AppStrings::chinese().backLabel()
                                 ? AppStrings::chinese()
                                 : AppStrings::english());
    }
    // With a page title bar the button is left untouched, though appearance and language were
    // still applied above. Otherwise arguments without either entry give a hidden button labelled
    // "Back".
    if (!m_window->usesPageTitleBar()) {
        const EncodableValue *label = entry("label");
        const EncodableValue *visible = entry("visible");
        m_window->setBackButton(label && label->is<QString>() ? *label->as<QString>()
                                                              : QStringLiteral("Back"),
                                visible && visible->is<bool>() && *visible->as<bool>());
    }
    result.success(true);
}

void HostChannels::navigateBack()
{
    // The channel is a parameter, not a capture: parameters live in the coroutine's frame, while
    // the lambda object is gone once this statement ends, possibly before the reply arrives.
    runDetached(
        [](MethodChannel channel) -> QCoro::Task<> {
            try {
                co_await channel.invokeMethod(QStringLiteral("navigateBack"));
            } catch (const std::exception &) {
                // The library may not handle it yet; the host has nothing to do with the reply.
            }
        }(m_navigation),
        QStringLiteral("navigateBack"));
}
