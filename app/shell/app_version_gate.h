#pragma once

#include "core/app_lifecycle.h"
#include "core/app_version_update.h"
#include "platform/version/app_version_update_dialog.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AppVersionCheckScope;

// Sits in front of the chat shell and asks whether a newer desktop build exists: once after
// its first frame, on every return of the application to the foreground, and when the user
// taps the settings row. An optional update is offered automatically once per run (per
// version and build); a required one blocks the application behind a dialog that cannot be
// closed. Automatic checks fail silently; manual ones say how they went in a toast.
class AppVersionGate : public QWidget
{
    Q_OBJECT

public:
    using UpdateCheck = std::function<QCoro::Task<std::optional<AppVersionUpdate>>()>;
    using ChildBuilder = std::function<QWidget *()>;

    enum class CheckState { idle, checking, showingUpdate };
    Q_ENUM(CheckState)

    // lifecycle defaults to the application's.
    AppVersionGate(UpdateCheck updateCheck,
                   ChildBuilder child,
                   bool offersManualCheck = true,
                   QWidget *parent = nullptr,
                   AppLifecycle *lifecycle = nullptr);
    ~AppVersionGate() override;

    // Opens update links; the desktop's URL handler unless replaced.
    void setUrlLauncher(AppVersionUpdateDialog::UrlLauncher launcher);
    static QCoro::Task<bool> openExternally(QUrl url);

    CheckState checkState() const { return m_state; }
    // "1.4.0+12" of the last optional update whose dialog closed.
    const std::optional<QString> &lastOfferedVersion() const { return m_lastOfferedVersion; }
    QWidget *child() const { return m_child; }

    // One check. context is the row that asked (a manual check) while it exists; without
    // one the check is automatic. Does nothing while a check or an update dialog is open.
    // Completes when the check and any dialog it opened are over.
    QCoro::Task<> check(QWidget *context = nullptr);

    static QString versionKey(const AppVersionUpdate &update);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setState(CheckState state);
    void showResult(QWidget *context, bool succeeded);
    QCoro::Task<> showUpdate(AppVersionUpdate update, QWidget *context);

    UpdateCheck m_check;
    AppVersionUpdateDialog::UrlLauncher m_urlLauncher;
    AppVersionCheckScope *m_scope = nullptr;
    QPointer<QWidget> m_child;
    CheckState m_state = CheckState::idle;
    std::optional<QString> m_lastOfferedVersion;
    bool m_firstFrameScheduled = false;
};
