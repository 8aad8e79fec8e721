#pragma once

#include "features/marketplace/desktop/panel/desktop_apps_panel_state.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QVBoxLayout;

// The installers of one desktop entry: the one chosen for this machine, then every release
// with its installable files ("Latest", then "Version history"). Closes with the installer
// picked, or without a result (Close, a click beside it, Escape).
class DesktopChooseDownloadDialog : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 440;
    static constexpr int kMaxContentHeight = 400;

    // idle: no app is busy, so the release buttons can be pressed.
    DesktopChooseDownloadDialog(const DesktopAppsEntry &entry,
                                bool idle,
                                QWidget *parent = nullptr);

    // Shows the dialog for entry over context's window.
    static QCoro::Task<std::optional<DesktopInstaller>>
    choose(QWidget *context, const DesktopAppsEntry &entry, bool idle);

    // "<file> · <size> MB[ · <date>]" of one release installer.
    static QString installerLine(const DesktopInstaller &installer,
                                 const std::optional<QDateTime> &date);

private:
    void addRelease(QVBoxLayout *column, const DesktopRelease &release, bool idle);
    void pick(const DesktopInstaller &installer);
};
