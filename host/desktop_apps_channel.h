#pragma once

#include "core/method_channel.h"
#include "core/task_owner.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

class MainWindow;

// Answers "vantle/desktop_apps" on Linux: reports the device, finds installed applications by
// their XDG desktop entry, starts them through `gio launch`, and marks a downloaded installer
// before `gio open` hands it to the desktop. No method fails with an error: every failure is
// the answer false. Other methods, and every call once the window is gone, are not
// implemented. "install" takes, besides the path, the identity the library verified the
// file with, and opens only that file.
class DesktopAppsChannel : public QObject
{
    Q_OBJECT

public:
    // The quarantine marker the library's installers get. Linux lets users write only the
    // "user." namespace, so the name carries that prefix.
    static const QByteArray kMarkerAttribute;
    static constexpr std::chrono::milliseconds kDefaultProcessTimeout{30'000};

    DesktopAppsChannel(BinaryMessenger &messenger,
                       MainWindow *window,
                       std::chrono::milliseconds processTimeout = kDefaultProcessTimeout,
                       QObject *parent = nullptr);
    ~DesktopAppsChannel() override;

    // The "device" answer for a processor architecture and a kernel version as QSysInfo
    // reports them.
    static QHash<QString, QString> deviceOf(const QString &cpuArchitecture,
                                            const QString &kernelVersion);
    // The marker's value at secondsSinceEpoch: "0081;<hex seconds>;Kestrin;".
    static QByteArray markerValue(qint64 secondsSinceEpoch);
    // The desktop entry that decides whether the application with this id is installed, or
    // none (see findEntry in the source).
    static std::optional<QString> installedEntry(const QString &bundleId);

    // For tests: runs in "install" after the marker is written, before the last look at the
    // path, where another process could put a file in its place.
    void setBeforeOpen(std::function<void()> hook) { m_beforeOpen = std::move(hook); }

private:
    void handle(const MethodCall &call, const MethodResult &result);
    void open(const QString &bundleId, const MethodResult &result);
    void install(const QString &path, const QString &identity, const MethodResult &result);
    bool markVerified(int descriptor, const QString &path, const QString &identity) const;
    // Runs `gio <arguments>` and answers true when it exits with 0 within the time-out.
    void runGio(const QStringList &arguments, const MethodResult &result);

    QPointer<MainWindow> m_window;
    std::chrono::milliseconds m_processTimeout;
    std::function<void()> m_beforeOpen;
    MethodChannel m_channel;
    // Last: running gio processes are killed before the rest goes.
    TaskOwner m_tasks;
};
