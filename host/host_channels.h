#pragma once

#include "core/method_channel.h"

#include <QObject>
#include <QPointer>

class MainWindow;

// Answers the library's calls on "vantle/launch" and "vantle/window_navigation" for the
// main window, and sends it "navigateBack" from the window's back button. Outlives nothing
// it needs: once the window is gone the navigation calls are answered with nothing.
// "vantle/system_settings" deliberately has no handler here.
class HostChannels : public QObject
{
    Q_OBJECT

public:
    HostChannels(BinaryMessenger &messenger, MainWindow *window, QObject *parent = nullptr);

private:
    void handleLaunch(const MethodCall &call, const MethodResult &result);
    void handleNavigation(const MethodCall &call, const MethodResult &result);
    void setBackButton(const EncodableValue &arguments, const MethodResult &result);
    void navigateBack();

    QPointer<MainWindow> m_window;
    MethodChannel m_launch;
    MethodChannel m_navigation;
};
