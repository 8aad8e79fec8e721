/*
 * Keeps the set of hidden keys in step with the signed-in account. A session change leads through
 * scopeChanged() to startLoad(), whose load() first adds the keys stored on the device and then
 * those of the remote list, and changed() tells the screens. hide() waits for the current load
 * before it adds and saves its keys. Each load holds a ticket, and both load() and hide() check
 * after waiting that their scope or ticket still holds, so late results of an earlier account are
 * dropped.
 */
#include "core/reporting/reported_content_controller.h"

#include "core/app_lifecycle.h"
#include "core/auth/auth_session_controller.h"
#include "core/debug_printer.h"
#include "core/detached_task.h"
#include "core/json.h"
#include "core/preferences.h"

#include <QCryptographicHash>

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <typeinfo>

using namespace Qt::StringLiterals;

namespace {

// A new account scope or a refresh supersedes the running load.
constexpr QStringView kLoad = u"load";

// Gives m_currentLoad a task that has already ended, since a default-constructed SharedTask must
// not be awaited.
QCoro::Task<> finished()
{
    co_return;
}

// The readable type name of what is being thrown, for the debug lines.
QString currentExceptionTypeName()
{
    // Gives a type only while an exception is being handled, so this function has to be called
    // from within a catch block.
    const std::type_info *type = abi::__cxa_current_exception_type();
    if (!type)
        return u"unknown"_s;
    int status = 0;
    char *demangled = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    const QString name = QString::fromLatin1(status == 0 && demangled ? demangled : type->name());
    // __cxa_demangle allocates its result with malloc, so it is released with free, after name has
    // taken its copy. On failure the pointer is null, which free accepts.
    std::free(demangled);
    return name;
}

// An empty id counts as no id, so it enters the scope key as JSON null and not as "".
std::optional<QString> presentOrNone(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

ReportedContentController::ReportedContentController(AuthSessionController &session,
                                                     QUrl apiBaseUrl,
                                                     Preferences &preferences,
                                                     LoadRemote loadRemote)
    : m_session(session)
    , m_apiBaseUrl(std::move(apiBaseUrl))
    , m_preferences(preferences)
    , m_loadRemote(std::move(loadRemote))
    , m_currentLoad(finished())
{
    // Without a remote list a reload on return to the foreground would bring nothing new, so the
    // lifecycle is not followed.
    if (m_loadRemote) {
        m_lifecycleConnection =
            connect(&AppLifecycle::instance(),
                    &AppLifecycle::stateChanged,
                    this,
                    [this](AppLifecycle::State state) {
                        if (state == AppLifecycle::State::resumed)
                            runDetached(refresh(), u"reported content refresh"_s);
                    });
    }
    m_sessionConnection =
        connect(&m_session, &AuthSessionController::changed, this, [this] { scopeChanged(); });
    // m_scopeKey is still unset here, so this call cannot match it and starts the first load.
    scopeChanged();
}

ReportedContentController::~ReportedContentController()
{
    dispose();
}

QString ReportedContentController::scopeKeyFor(const QUrl &apiBaseUrl,
                                               const std::optional<QString> &userId,
                                               const std::optional<QString> &orgId)
{
    // The names under which keys are stored depend on this exact list. Changing its order, its
    // values or the form of the URL gives other hashes, and keys saved earlier are no longer
    // found.
    Json list = Json::array({apiBaseUrl.toString()});
    list.push_back(userId ? Json(*userId) : Json(nullptr));
    list.push_back(orgId ? Json(*orgId) : Json(nullptr));
    return QString::fromLatin1(
        QCryptographicHash::hash(toJsonBytes(list), QCryptographicHash::Sha256).toHex());
}

QString ReportedContentController::storageKey(const QString &scopeKey)
{
    return u"reported_content."_s + scopeKey;
}

QString ReportedContentController::currentScopeKey() const
{
    return scopeKeyFor(
        m_apiBaseUrl, presentOrNone(m_session.userId()), presentOrNone(m_session.effectiveOrgId()));
}

bool ReportedContentController::signedIn() const
{
    return !m_session.userId().isEmpty();
}

bool ReportedContentController::isHidden(const QStringList &keys) const
{
    // Before loading is complete this is true even for an empty list of keys.
    return !m_loaded || isKnownHidden(keys);
}

bool ReportedContentController::isKnownHidden(const QStringList &keys) const
{
    for (const QString &key : keys) {
        if (m_hiddenSet.contains(key))
            return true;
    }
    return false;
}

void ReportedContentController::scopeChanged()
{
    if (m_disposed)
        return;
    const QString key = currentScopeKey();
    // The session also signals changes that leave the account as it is; returning here keeps the
    // hidden keys and the running load.
    if (m_scopeKey == key)
        return;
    // Set before startLoad(), which dereferences it. The old scope's keys are cleared first, so
    // they never mix with those of the new one.
    m_scopeKey = key;
    m_hidden.clear();
    m_hiddenSet.clear();
    m_loaded = false;
    startLoad();
}

void ReportedContentController::startLoad()
{
    const TaskOwner::Ticket ticket = m_tasks.supersede(kLoad);
    // Set before the task is built: load() starts running inside the SharedTask constructor and
    // may reach its end there, where it sets the flag back to false.
    m_loading = true;
    m_currentLoad = SharedTask<void>(load(*m_scopeKey, ticket));
    Q_EMIT changed();
}

QCoro::Task<> ReportedContentController::refresh()
{
    if (!m_disposed && m_loadRemote && signedIn() && !m_loading && m_scopeKey) {
        // Makes isHidden() cover everything again until the reload succeeds. The known keys stay,
        // so isKnownHidden() keeps its answers meanwhile.
        m_loaded = false;
        startLoad();
    }
    // The copy fixes which load is awaited, even if startLoad() replaces m_currentLoad in the
    // meantime.
    const SharedTask<void> current = m_currentLoad;
    co_await current;
}

// scopeKey is taken by value because a coroutine's reference parameter could dangle once it has
// been suspended.
QCoro::Task<> ReportedContentController::load(QString scopeKey, TaskOwner::Ticket ticket)
{
    // The ticket is checked first: it also fails once this object is gone.
    try {
        const QStringList stored =
            m_preferences.stringList(storageKey(scopeKey)).value_or(QStringList());
        if (!ticket.isCurrent() || m_disposed)
            co_return;
        // Stored keys are added before the remote call, so isKnownHidden() can already use them
        // during the wait. If reading them fails, the load still goes on to the remote list.
        addKeys(stored);
    } catch (...) {
        debugPrint(u"[content_report] load cache: "_s + currentExceptionTypeName());
    }
    if (!ticket.isCurrent() || m_disposed)
        co_return;
    if (m_loadRemote && signedIn()) {
        try {
            QCoro::Task<QStringList> remote = m_loadRemote();
            const QStringList keys = co_await std::move(remote);
            if (!ticket.isCurrent() || m_disposed)
                co_return;
            addKeys(keys);
            // Reached only when the remote list has arrived; after an exception m_loaded stays
            // false.
            m_loaded = true;
        } catch (...) {
            debugPrint(u"[content_report] sync failed: "_s + currentExceptionTypeName());
        }
    } else {
        m_loaded = true;
    }
    // The catch block above does not check the ticket, so it is checked here. A superseded load
    // must not clear m_loading, which by then belongs to its successor.
    if (ticket.isCurrent() && !m_disposed) {
        m_loading = false;
        Q_EMIT changed();
    }
}

// m_hidden keeps the order for saving and m_hiddenSet serves the lookups. Both must hold the same
// keys, so additions go through here, and keys that are both stored and remote enter once.
void ReportedContentController::addKeys(const QStringList &keys)
{
    for (const QString &key : keys) {
        if (!m_hiddenSet.contains(key)) {
            m_hiddenSet.insert(key);
            m_hidden.append(key);
        }
    }
}

QCoro::Task<> ReportedContentController::hide(QStringList keys)
{
    if (m_disposed || !m_scopeKey)
        co_return;
    // Remembers the scope the keys were reported in, to compare with the one that is current after
    // the wait.
    const QString scopeKey = *m_scopeKey;
    const TaskOwner::Guard alive = m_tasks.guard();
    const SharedTask<void> current = m_currentLoad;
    // save() replaces the stored list as a whole, so waiting lets it include what the load has
    // added.
    co_await current;
    // alive is tested before any member is read, because the wait can outlast this object.
    if (!alive || m_disposed || m_scopeKey != scopeKey)
        co_return;
    addKeys(keys);
    Q_EMIT changed();
    // Preferences write synchronously, so saves land in call order and the last one holds
    // the fullest set.
    save(scopeKey, m_hidden);
}

// A failure is only logged: the keys remain hidden in memory for as long as the scope lasts.
void ReportedContentController::save(const QString &scopeKey, const QStringList &keys)
{
    try {
        if (!m_preferences.setStringList(storageKey(scopeKey), keys))
            debugPrint(u"[content_report] hidden content was not persisted"_s);
    } catch (...) {
        debugPrint(u"[content_report] save hidden content: "_s + currentExceptionTypeName());
    }
}

// May be called more than once, and the destructor calls it too. A load or hide() still waiting
// sees m_disposed and ends without adding keys or emitting changed().
void ReportedContentController::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    disconnect(m_lifecycleConnection);
    disconnect(m_sessionConnection);
}
