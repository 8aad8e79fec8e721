/*
 * Holds the listed keys, the selected tab and the progress marks, and runs loading, creation and
 * revocation as coroutines that emit changed() at each visible step. The dialogs are passed in as
 * callbacks, so the order of asking, sending and showing is decided here. After an await, the
 * guard taken at the start is checked before members are touched again. Creation and revocation do
 * not edit the list; both end in load() and take the service's answer.
 */
#include "features/developer/api_keys_page_state.h"

#include "features/developer/api_key_error_message.h"
#include "features/developer/api_key_service.h"

#include "core/api/api_request_exception.h"
#include "core/auth/auth_session_controller.h"
#include "core/detached_task.h"
#include "core/strings/app_strings.h"

using namespace Qt::StringLiterals;

namespace {

// Tab::all has no status and would come out as active, so count() and visibleKeys() deal with it
// before calling this.
ApiKeyStatus statusOf(ApiKeysPageState::Tab tab)
{
    switch (tab) {
    case ApiKeysPageState::Tab::expired:
        return ApiKeyStatus::expired;
    case ApiKeysPageState::Tab::revoked:
        return ApiKeyStatus::revoked;
    default:
        return ApiKeyStatus::active;
    }
}

} // namespace

ApiKeysPageState::ApiKeysPageState(AuthSessionController &session,
                                   ApiKeyService &service,
                                   QObject *parent)
    : QObject(parent), m_session(session), m_service(service), m_strings(&AppStrings::english())
{
    if (isSignedIn())
        runDetached(load(), u"[developer] keys load"_s);
}

ApiKeysPageState::~ApiKeysPageState() = default;

const QList<ApiKeysPageState::Tab> &ApiKeysPageState::tabs()
{
    static const QList<Tab> kTabs{Tab::active, Tab::expired, Tab::revoked, Tab::all};
    return kTabs;
}

bool ApiKeysPageState::isSignedIn() const
{
    return m_session.user().has_value();
}

bool ApiKeysPageState::showsStatusTabs() const
{
    // Hidden during a first load or after it failed, shown with zero counts after an empty
    // listing, and kept through later reloads once there are keys.
    return isSignedIn() && (!m_keys.isEmpty() || (!isLoading() && !m_error));
}

int ApiKeysPageState::count(Tab tab) const
{
    if (tab == Tab::all)
        return int(m_keys.size());
    const ApiKeyStatus status = statusOf(tab);
    return int(std::count_if(m_keys.cbegin(), m_keys.cend(), [status](const ApiKeyRecord &key) {
        return key.status == status;
    }));
}

QList<ApiKeyRecord> ApiKeysPageState::visibleKeys() const
{
    if (m_tab == Tab::all)
        return m_keys;
    QList<ApiKeyRecord> visible;
    const ApiKeyStatus status = statusOf(m_tab);
    for (const ApiKeyRecord &key : m_keys) {
        if (key.status == status)
            visible.append(key);
    }
    return visible;
}

void ApiKeysPageState::selectTab(Tab tab)
{
    if (m_tab == tab)
        return;
    m_tab = tab;
    Q_EMIT changed();
}

// The first matching handler wins, so std::exception has to stay last. The pointer must not be
// null, as it is rethrown to find its type.
QString ApiKeysPageState::failureText(const std::exception_ptr &failure) const
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiBillingRequiredException &) {
        return m_strings->billingRequiredMessage();
    } catch (const ApiRequestException &error) {
        return apiKeyErrorMessage(*m_strings, error);
    } catch (const AppException &error) {
        return error.message();
    } catch (const std::exception &error) {
        QString text = QString::fromUtf8(error.what());
        // The prefix is 11 characters long: "Exception: timed out" becomes "timed out".
        if (text.startsWith(u"Exception: "))
            text.remove(0, 11);
        return text;
    }
}

// Old keys stay until a new listing arrives, and remain if it fails. The previous error is cleared
// at the start.
QCoro::Task<> ApiKeysPageState::load()
{
    const TaskOwner::Guard guard = m_tasks.guard();
    ++m_loadingCount;
    m_error.reset();
    Q_EMIT changed();
    std::exception_ptr failure;
    try {
        QList<ApiKeyRecord> keys = co_await m_service.loadKeys();
        if (!guard)
            co_return;
        m_keys = std::move(keys);
        m_loaded = true;
        ++m_keysRevision;
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    if (!guard)
        co_return;
    if (failure)
        m_error = failureText(failure);
    // Not numbered: the first listing to end clears the mark for all of them.
    m_loadingCount = 0;
    Q_EMIT changed();
}

QCoro::Task<> ApiKeysPageState::createKey(AskCreate ask, Reveal reveal)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    QCoro::Task<std::optional<CreateInput>> asking = ask();
    const std::optional<CreateInput> input = co_await std::move(asking);
    // Cancelling ends here, before any mark is set or signal sent.
    if (!guard || !input)
        co_return;
    m_creating = true;
    m_error.reset();
    Q_EMIT changed();
    std::optional<CreatedApiKey> created;
    try {
        QString name = input->name;
        QString description = input->description;
        created = co_await m_service.createKey(std::move(name), std::move(description));
    } catch (const std::exception &) {
        if (guard)
            m_error = failureText(std::current_exception());
    }
    if (!guard)
        co_return;
    // Cleared before the secret is shown, so the page does not look busy while that dialog is
    // open.
    m_creating = false;
    Q_EMIT changed();
    if (!created)
        co_return;
    QCoro::Task<> revealing = reveal(std::move(*created));
    // Drops the moved-from key, so this frame does not hold it while the dialog is open.
    created.reset();
    co_await std::move(revealing);
    if (!guard)
        co_return;
    co_await load();
}

QCoro::Task<> ApiKeysPageState::revoke(ApiKeyRecord record, Confirm confirm)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    QCoro::Task<bool> confirming = confirm();
    const bool yes = co_await std::move(confirming);
    if (!guard || !yes)
        co_return;
    const QString id = record.id;
    // A set, so several keys can be in revocation at once.
    m_revoking.insert(id);
    m_error.reset();
    Q_EMIT changed();
    bool revoked = false;
    try {
        QString target = id;
        co_await m_service.revokeKey(std::move(target));
        revoked = true;
    } catch (const std::exception &) {
        if (guard)
            m_error = failureText(std::current_exception());
    }
    // Only after success: load() begins by clearing m_error and would wipe the failure text just
    // stored.
    if (guard && revoked)
        co_await load();
    if (!guard)
        co_return;
    // Removed after the reload, so the card stays marked until the new list is in; a failed
    // attempt ends here too.
    m_revoking.remove(id);
    Q_EMIT changed();
}
