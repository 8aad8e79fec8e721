#pragma once

#include "core/json.h"
#include "core/task_owner.h"
#include "features/dev_agent/engine/development_agent.h"
#include "features/dev_agent/runtime/development_plugin_runtime.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class AppClock;
class DevelopmentRunCancellation;

// What the plugin management dialog shows and does: the tool's installed and available
// plugins and one operation at a time (prepare the tool when needed, run a command, list
// again). Closing cancels the dialog's token, which stops a preparation with its tools; a plugin
// command that runs finishes on its own token and its answer is dropped.
class DevelopmentPluginsDialogState : public QObject
{
    Q_OBJECT

public:
    // Prepares an agent for plugin management of the tool, on the dialog's token.
    using Prepare = std::function<QCoro::Task<DevelopmentAgent>(DevelopmentPluginRuntime,
                                                                DevelopmentRunCancellation &)>;
    // Returns while the page's account and organisation are those of the opening; throws the
    // page's DevelopmentException otherwise.
    using CheckAccount = std::function<void()>;
    // Runs one plugin command; runDevelopmentPluginCommand unless a test gives another.
    using RunCommand = std::function<QCoro::Task<Json>(DevelopmentAgent, QStringList)>;

    struct Plugin
    {
        QString id;
        bool installed = false;
        bool enabled = false;
        // The element the tool listed, with "pluginId" and "installed" set.
        Json entry;
    };

    DevelopmentPluginsDialogState(DevelopmentPluginRuntime runtime,
                                  Prepare prepare,
                                  CheckAccount checkAccount,
                                  bool chinese,
                                  AppClock &clock,
                                  QObject *parent = nullptr);
    ~DevelopmentPluginsDialogState() override;

    void setRunCommand(RunCommand run) { m_run = std::move(run); }

    // The first listing; busy until it ends.
    void open();
    void close();

    DevelopmentPluginRuntime runtime() const { return m_runtime; }
    bool claude() const { return m_runtime == DevelopmentPluginRuntime::Claude; }
    bool chinese() const { return m_chinese; }
    const QString &source() const { return m_source; }
    const QList<Plugin> &plugins() const { return m_plugins; }
    bool busy() const { return m_busy; }
    bool changing() const { return m_changing; }
    const std::optional<QString> &error() const { return m_error; }
    bool closed() const { return m_closed; }
    // Not while a command that changes plugins runs.
    bool canClose() const { return !(m_busy && m_changing); }

    // Ignored while busy or for the tool already selected; otherwise the other tool is
    // prepared and listed from an empty list.
    void selectRuntime(DevelopmentPluginRuntime runtime);
    void setSource(const QString &source);
    // An https URL with a host and no user information, or an absolute path; otherwise only
    // the error is shown.
    void addMarketplace();
    void install(const QString &id);
    void uninstall(const QString &id);
    // Claude Code only.
    void setEnabled(const QString &id, bool enabled);
    void refresh();

    // The source as the dialog accepts it, trimmed; none when refused.
    static std::optional<QString> acceptedSource(const QString &text);
    // "installed" then "available"; an id already taken hides the later entry.
    static QList<Plugin> pluginsOf(const Json &listing);

Q_SIGNALS:
    void changed();

private:
    void start(std::optional<QStringList> words);
    QCoro::Task<> refreshWith(std::optional<QStringList> words);
    QString toolName() const;

    DevelopmentPluginRuntime m_runtime;
    Prepare m_prepare;
    CheckAccount m_checkAccount;
    RunCommand m_run;
    bool m_chinese = false;
    QString m_source;
    std::optional<DevelopmentAgent> m_agent;
    QList<Plugin> m_plugins;
    bool m_busy = true;
    bool m_changing = false;
    bool m_closed = false;
    std::optional<QString> m_error;
    // Shared with the running operation, which may outlive the dialog.
    std::shared_ptr<DevelopmentRunCancellation> m_cancellation;
    TaskOwner m_tasks;
};
