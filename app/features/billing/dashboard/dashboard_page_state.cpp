/*
 * Loads the dashboard in two steps, the summary and then the model analytics of the scope that
 * results, and keeps both for the page to draw. load(), selectTokenScope() and followSession()
 * change the shared fields and announce this through changed(). Both coroutines note the account
 * generation when they start and compare it after waiting, so a change of account in between makes
 * their replies void.
 */
#include "features/billing/dashboard/dashboard_page_state.h"

#include "features/billing/dashboard/dashboard_service.h"

#include "core/api/api_request_exception.h"
#include "core/auth/auth_session_controller.h"
#include "core/detached_task.h"

using namespace Qt::StringLiterals;

DashboardPageState::DashboardPageState(AuthSessionController &session,
                                       DashboardService &service,
                                       QObject *parent)
    : QObject(parent), m_session(session), m_service(service), m_account(currentAccount())
{
    connect(&m_session, &AuthSessionController::changed, this, [this] { followSession(); });
}

DashboardPageState::~DashboardPageState() = default;

bool DashboardPageState::isSignedIn() const
{
    return m_session.user().has_value();
}

DashboardPageState::Account DashboardPageState::currentAccount() const
{
    if (!isSignedIn())
        return {};
    return {m_session.userId(), m_session.effectiveOrgId()};
}

void DashboardPageState::followSession()
{
    // A signal that leaves both the user and the organisation as they were ends here, so the
    // figures are not cleared for nothing.
    const Account account = currentAccount();
    if (account == m_account)
        return;
    // Only an account the page already loaded for is followed by a load of the new one.
    const bool reload = m_loadStarted && !account.first.isEmpty();
    m_account = account;
    // Signing out makes this false, so the next sign-in does not load by itself. A switch from one
    // user to another after a load keeps it true.
    m_loadStarted = reload;
    // This has to move on before the new load starts, which takes the new number as its own.
    ++m_accountGeneration;
    // Nothing of the earlier account stays on screen.
    m_summary.reset();
    m_analytics.reset();
    m_error.reset();
    m_analyticsError.reset();
    // A load dropped for its old generation returns without lowering these flags, so they are
    // lowered here.
    m_loading = false;
    m_loadingAnalytics = false;
    m_tokenScope = DashboardTokenScope::combined;
    Q_EMIT changed();
    // A sign-in from signed out waits for Retry; a switch between accounts loads at once.
    if (reload)
        runDetached(load(), u"[dashboard] load"_s);
}

void DashboardPageState::start()
{
    if (isSignedIn())
        runDetached(load(), u"[dashboard] load"_s);
}

bool DashboardPageState::hasSubaccountUsage() const
{
    return m_summary && m_summary->tokens.hasSubaccountUsage();
}

DashboardTokenScope DashboardPageState::effectiveScope() const
{
    return hasSubaccountUsage() ? m_tokenScope : DashboardTokenScope::combined;
}

QString DashboardPageState::friendlyError(const AppException &error)
{
    // Request failures are worded by their own toString(), other errors by their message.
    const auto *request = dynamic_cast<const ApiRequestException *>(&error);
    QString text = request ? request->toString() : error.message();
    static const QString prefix = u"Exception: "_s;
    if (text.startsWith(prefix))
        text.remove(0, prefix.size());
    return text;
}

QCoro::Task<> DashboardPageState::load()
{
    // The guard is tested before the generation after each wait, since members may be read only
    // while this object lives.
    const TaskOwner::Guard guard = m_tasks.guard();
    const quint64 generation = m_accountGeneration;
    m_loadStarted = true;
    m_loading = true;
    m_loadingAnalytics = true;
    m_error.reset();
    m_analyticsError.reset();
    Q_EMIT changed();
    DashboardTokenScope scope = DashboardTokenScope::combined;
    try {
        QCoro::Task<DashboardSummary> loading = m_service.loadDashboard();
        DashboardSummary summary = co_await std::move(loading);
        if (!guard || generation != m_accountGeneration)
            co_return;
        // Read after the wait, so a tab chosen meanwhile counts. If the sub-account tab was chosen
        // and the new summary shows no such use, the scope falls back to combined and its
        // analytics are loaded.
        scope = summary.tokens.hasSubaccountUsage() ? m_tokenScope : DashboardTokenScope::combined;
        m_summary = std::move(summary);
        m_tokenScope = scope;
        m_loading = false;
        Q_EMIT changed();
    } catch (const AppException &error) {
        if (!guard || generation != m_accountGeneration)
            co_return;
        m_error = friendlyError(error);
        m_loading = false;
        // Without a summary the analytics are not requested, so their flag goes down here too.
        m_loadingAnalytics = false;
        Q_EMIT changed();
        co_return;
    }
    // No loading notice is needed, as the flag was raised at the start.
    co_await loadModelAnalytics(scope, false);
}

void DashboardPageState::selectTokenScope(DashboardTokenScope scope)
{
    if (scope == m_tokenScope)
        return;
    m_tokenScope = scope;
    Q_EMIT changed();
    runDetached(loadModelAnalytics(scope, true), u"[dashboard] model analytics"_s);
}

QCoro::Task<> DashboardPageState::loadModelAnalytics(DashboardTokenScope scope, bool showLoading)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    const quint64 generation = m_accountGeneration;
    if (showLoading) {
        m_loadingAnalytics = true;
        m_analyticsError.reset();
        Q_EMIT changed();
    }
    // If platform and then subaccount is chosen, the platform reply no longer matches
    // m_tokenScope. It is dropped and leaves the loading flag up for the newer request.
    const auto current = [this, &guard, generation, scope] {
        return guard && generation == m_accountGeneration && scope == m_tokenScope;
    };
    try {
        QCoro::Task<DashboardModelAnalytics> loading = m_service.loadModelAnalytics(scope);
        DashboardModelAnalytics analytics = co_await std::move(loading);
        if (current()) {
            m_analytics = std::move(analytics);
            m_analyticsError.reset();
        }
    } catch (const AppException &error) {
        if (current())
            m_analyticsError = friendlyError(error);
    }
    if (current()) {
        m_loadingAnalytics = false;
        Q_EMIT changed();
    }
}
