#pragma once

#include "core/app_version_update.h"
#include "platform/scope_follower.h"

#include <QCoroTask>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

// The offer of an update, shown by the version gate as a dialog: title, message, version,
// release notes and, after a failed attempt, an error line; "Not now" for an optional
// update only, and "Update now", which opens the download in the external browser or store.
// An optional update's dialog closes once the link opened; a required one stays.
class AppVersionUpdateDialog : public QWidget
{
    Q_OBJECT

public:
    // Opens url outside the application; true when it opened.
    using UrlLauncher = std::function<QCoro::Task<bool>(QUrl url)>;

    AppVersionUpdateDialog(AppVersionUpdate update,
                           UrlLauncher launcher,
                           QWidget *parent = nullptr);

    // The download link the launcher may open: trimmed, with "\://" read as "://", parsed
    // leniently, with the scheme https, http, market or itms-apps and a host. None otherwise.
    static std::optional<QUrl> launchableUrl(const std::optional<QString> &downloadUrl);
    // The version line: "1.4.0 (12)", "1.4.0" for build 0, empty without a version.
    static QString versionLine(const AppVersionUpdate &update);

    const AppVersionUpdate &update() const { return m_update; }
    bool isOpening() const { return m_opening; }
    bool hasFailed() const { return m_failed; }

    // What "Update now" runs.
    QCoro::Task<> open();

private:
    void refresh();

    AppVersionUpdate m_update;
    UrlLauncher m_launcher;
    bool m_opening = false;
    bool m_failed = false;
    QLabel *m_title = nullptr;
    QLabel *m_message = nullptr;
    QLabel *m_version = nullptr;
    QLabel *m_notes = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_notNow = nullptr;
    QPushButton *m_updateNow = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::texts([this] { refresh(); })};
};
