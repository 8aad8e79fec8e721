/*
 * Drives plugin management as a chain of steps: get an agent if none is held, run an optional
 * command, then list the plugins again and replace the shown list. The user actions pass through
 * start into the coroutine refreshWith, and m_busy keeps a second one out while the first runs.
 * Because m_busy begins as true, open has to come first; the other operations are refused until
 * its listing ends. After each wait the coroutine checks that the dialog still exists and is open
 * before it touches a member, and views learn of new state through changed.
 */
#include "features/dev_agent/page/development_plugins_dialog_state.h"

#include "core/detached_task.h"
#include "core/strings/app_strings.h"
#include "features/dev_agent/dev_agent_texts.h"
#include "features/dev_agent/engine/development_exception.h"
#include "features/dev_agent/engine/development_file_system_exception.h"
#include "features/dev_agent/engine/development_process_exception.h"
#include "features/dev_agent/engine/development_run_cancellation.h"
#include "features/dev_agent/engine/development_run_interrupted.h"
#include "features/dev_agent/runtime/development_plugin_commands.h"

#include <QDir>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

const QStringList kListWords{u"list"_s, u"--available"_s, u"--json"_s};

} // namespace

DevelopmentPluginsDialogState::DevelopmentPluginsDialogState(DevelopmentPluginRuntime runtime,
                                                             Prepare prepare,
                                                             CheckAccount checkAccount,
                                                             bool chinese,
                                                             AppClock &clock,
                                                             QObject *parent)
    : QObject(parent)
    , m_runtime(runtime)
    , m_prepare(std::move(prepare))
    , m_checkAccount(std::move(checkAccount))
    , m_run([&clock](DevelopmentAgent agent, QStringList words) {
        // The clock is captured by reference, so it must outlive every command started here.
        return runDevelopmentPluginCommand(std::move(agent), std::move(words), clock);
    })
    , m_chinese(chinese)
{
    // Built in the body because m_tasks is declared after m_cancellation and does not exist yet
    // when the initialiser list reaches that member.
    m_cancellation = std::make_shared<DevelopmentRunCancellation>(m_tasks.token());
}

DevelopmentPluginsDialogState::~DevelopmentPluginsDialogState()
{
    m_cancellation->cancel();
}

void DevelopmentPluginsDialogState::open()
{
    start(std::nullopt);
}

void DevelopmentPluginsDialogState::close()
{
    if (m_closed)
        return;
    // Nothing sets this back. An operation still under way returns without clearing m_busy, so
    // busy can stay true on a closed dialog.
    m_closed = true;
    m_cancellation->cancel();
    Q_EMIT changed();
}

QString DevelopmentPluginsDialogState::toolName() const
{
    return claude() ? u"Claude Code"_s : u"Codex"_s;
}

void DevelopmentPluginsDialogState::selectRuntime(DevelopmentPluginRuntime runtime)
{
    if (m_busy || m_closed || runtime == m_runtime)
        return;
    m_runtime = runtime;
    // Dropping the agent makes refreshWith prepare one for the new tool; otherwise the commands
    // would go on running with the old tool's agent.
    m_agent.reset();
    m_plugins.clear();
    m_source.clear();
    start(std::nullopt);
}

void DevelopmentPluginsDialogState::setSource(const QString &source)
{
    if (source == m_source)
        return;
    m_source = source;
    Q_EMIT changed();
}

std::optional<QString> DevelopmentPluginsDialogState::acceptedSource(const QString &text)
{
    const QString source = text.trimmed();
    const QUrl url(source, QUrl::StrictMode);
    // Plain http, a URL with a user name before the host, and a relative path all end in nullopt.
    // An absolute path is not checked for existence.
    if (url.isValid() && url.scheme() == u"https"_s && !url.host().isEmpty() &&
        url.userInfo().isEmpty())
        return source;
    if (!source.isEmpty() && QDir::isAbsolutePath(source))
        return source;
    return std::nullopt;
}

void DevelopmentPluginsDialogState::addMarketplace()
{
    if (m_busy || m_closed)
        return;
    const std::optional<QString> source = acceptedSource(m_source);
    if (!source) {
        m_error = DevAgentTexts(m_chinese ? AppStrings::chinese() : AppStrings::english())
                      .marketplaceSourceInvalid();
        Q_EMIT changed();
        return;
    }
    // The "--" ends the options, so a source that starts with a dash is not read as one.
    // refreshWith recognises this command by its first word.
    start(QStringList{u"marketplace"_s, u"add"_s, u"--json"_s, u"--"_s, *source});
}

void DevelopmentPluginsDialogState::install(const QString &id)
{
    if (!m_busy && !m_closed)
        start(QStringList{u"add"_s, u"--json"_s, u"--"_s, id});
}

void DevelopmentPluginsDialogState::uninstall(const QString &id)
{
    if (!m_busy && !m_closed)
        start(QStringList{u"remove"_s, u"--json"_s, u"--"_s, id});
}

void DevelopmentPluginsDialogState::setEnabled(const QString &id, bool enabled)
{
    // For a tool other than Claude the call is dropped without an error.
    if (!m_busy && !m_closed && claude())
        start(QStringList{enabled ? u"enable"_s : u"disable"_s, u"--json"_s, u"--"_s, id});
}

void DevelopmentPluginsDialogState::refresh()
{
    if (!m_busy && !m_closed)
        start(std::nullopt);
}

void DevelopmentPluginsDialogState::start(std::optional<QStringList> words)
{
    // A QCoro task starts eagerly, so refreshWith has set m_busy before this returns and a second
    // click in the same turn of the event loop is already refused.
    runDetached(refreshWith(std::move(words)), u"plugin management"_s);
}

QList<DevelopmentPluginsDialogState::Plugin>
DevelopmentPluginsDialogState::pluginsOf(const Json &listing)
{
    QList<Plugin> plugins;
    QStringList seen;
    // The order matters, as the first entry with an id wins: with "a" installed and both "a" and
    // "b" available, the result is "a" as installed and "b" as not installed.
    for (const char *section : {"installed", "available"}) {
        const Json *list = JsonRead::find(listing, section);
        if (!list || !list->is_array())
            continue;
        const bool installed = std::string_view(section) == "installed";
        for (const Json &element : *list) {
            if (!element.is_object())
                continue;
            const Json *pluginId = JsonRead::find(element, "pluginId");
            // Only a missing or null "pluginId" falls back to "id"; one of another wrong type
            // makes the element be skipped.
            const Json *id =
                pluginId && !pluginId->is_null() ? pluginId : JsonRead::find(element, "id");
            if (!id || !id->is_string())
                continue;
            const QString text = JsonRead::toString(*id);
            if (seen.contains(text))
                continue;
            seen.append(text);
            Json entry = element;
            entry["pluginId"] = *id;
            entry["installed"] = installed;
            const Json *enabled = JsonRead::find(element, "enabled");
            // Anything but the JSON value true, a missing field included, counts as not enabled.
            plugins.append({.id = text,
                            .installed = installed,
                            .enabled = enabled && *enabled == Json(true),
                            .entry = std::move(entry)});
        }
    }
    return plugins;
}

QCoro::Task<> DevelopmentPluginsDialogState::refreshWith(std::optional<QStringList> words)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    // Kept alive for the preparation, which may outlast the dialog.
    const std::shared_ptr<DevelopmentRunCancellation> cancellation = m_cancellation;
    const CheckAccount checkAccount = m_checkAccount;
    m_busy = true;
    // Stays set through the preparation and the listing around the command as well, so canClose is
    // false for the whole operation.
    m_changing = words.has_value();
    m_error.reset();
    Q_EMIT changed();

    // Read only once the dialog is known to exist.
    enum class Failure { none, text, start, files };
    // An interruption leaves this at none, so the operation ends without an error text.
    Failure failure = Failure::none;
    std::optional<DevelopmentException> text;
    try {
        checkAccount();
        if (!m_agent) {
            QCoro::Task<DevelopmentAgent> preparing = m_prepare(m_runtime, *cancellation);
            DevelopmentAgent prepared = co_await std::move(preparing);
            // The guard is tested first: once the dialog is gone, reading m_closed would touch
            // freed memory.
            if (!guard || m_closed)
                co_return;
            // Kept for later operations. A failed preparation leaves it empty, so the next refresh
            // tries again.
            m_agent = std::move(prepared);
        }
        checkAccount();
        if (words) {
            QCoro::Task<Json> running = m_run(*m_agent, *words);
            co_await std::move(running);
            if (!guard || m_closed)
                co_return;
            // Reached only when the command succeeded, so a refused source stays in the field for
            // correction.
            if (words->value(0) == u"marketplace"_s)
                m_source.clear();
            checkAccount();
        }
        QCoro::Task<Json> listing = m_run(*m_agent, kListWords);
        const Json listed = co_await std::move(listing);
        if (!guard || m_closed)
            co_return;
        // Checked before the result is stored, so a listing that arrives after an account change
        // is not shown. On any failure the previous list stays.
        checkAccount();
        m_plugins = pluginsOf(listed);
    } catch (const DevelopmentRunInterrupted &) {
    } catch (const DevelopmentException &error) {
        failure = Failure::text;
        text = error;
    } catch (const DevelopmentProcessException &) {
        failure = Failure::start;
    } catch (const DevelopmentFileSystemException &) {
        failure = Failure::files;
    } catch (...) {
        // An unexpected exception still frees the dialog for another try before it travels on to
        // the detached task.
        if (guard && !m_closed) {
            m_busy = false;
            m_changing = false;
            Q_EMIT changed();
        }
        throw;
    }
    // An exception thrown out of a wait skips the checks inside the try block, so they are
    // repeated before members are used.
    if (!guard || m_closed)
        co_return;
    const DevAgentTexts texts(m_chinese ? AppStrings::chinese() : AppStrings::english());
    if (failure == Failure::text)
        m_error = text->message(m_chinese);
    else if (failure == Failure::start)
        m_error = texts.couldNotStartTool(toolName());
    else if (failure == Failure::files)
        m_error = texts.pluginFilesUnavailable();
    m_busy = false;
    m_changing = false;
    Q_EMIT changed();
}
