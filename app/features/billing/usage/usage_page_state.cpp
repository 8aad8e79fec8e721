/*
 * Holds the chosen range, the page number and what was loaded for them, and emits changed as these
 * move on so that a view can redraw. Loads are coroutines that may overlap: each copies the range,
 * the account and, for transactions, the page at its start, and applies its result only if these
 * still hold when the answer comes. A change of m_range or m_page must therefore come before the
 * load that is meant for it.
 */
#include "features/billing/usage/usage_page_state.h"

#include "features/billing/usage/usage_service.h"

#include "core/api/api_request_exception.h"
#include "core/app_clock.h"
#include "core/auth/auth_session_controller.h"
#include "core/detached_task.h"

using namespace Qt::StringLiterals;

UsagePageState::UsagePageState(AuthSessionController &session,
                               UsageService &service,
                               AppClock &clock,
                               QObject *parent)
    : QObject(parent), m_session(session), m_service(service), m_clock(clock)
{
    m_range = resolvePreset(UsageRangePreset::sevenDays);
}

UsagePageState::~UsagePageState() = default;

bool UsagePageState::isSignedIn() const
{
    return m_session.user().has_value();
}

UsagePageState::Account UsagePageState::currentAccount() const
{
    return {m_session.userId(), m_session.effectiveOrgId()};
}

void UsagePageState::start()
{
    if (isSignedIn())
        runDetached(reloadRange(true), u"[usage] load"_s);
}

UsageRange UsagePageState::resolvePreset(UsageRangePreset preset) const
{
    // The service counts days in UTC, whatever the local date is.
    return resolveUsagePreset(preset, m_clock.wallTime().toUTC().date());
}

// A different range makes the answers of running loads stale. The page goes back to 1 because page
// numbers count within one range.
void UsagePageState::selectPreset(UsageRangePreset preset)
{
    m_range = resolvePreset(preset);
    m_page = 1;
    Q_EMIT changed();
    runDetached(reloadRange(true), u"[usage] preset"_s);
}

// QCoro tasks start running when called, so both requests are under way before the first co_await.
QCoro::Task<> UsagePageState::reloadRange(bool clear)
{
    QCoro::Task<> summary = loadSummary(clear);
    QCoro::Task<> transactions = loadRecentTransactions(clear);
    co_await std::move(summary);
    co_await std::move(transactions);
}

void UsagePageState::changeRecentPage(int page)
{
    if (m_loadingTransactions || page < 1 || page == m_page)
        return;
    m_page = page;
    Q_EMIT changed();
    runDetached(loadRecentTransactions(false), u"[usage] page"_s);
}

QCoro::Task<> UsagePageState::loadSummary(bool clear)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    const UsageRange range = m_range;
    const Account account = currentAccount();
    // If the account changes during load 5, its summary is dropped, but while the counter still
    // reads 5 that load ends the loading flag. Had load 6 begun for the same range, the flag would
    // be left to it.
    const quint64 load = ++m_summaryLoads;
    // The guard is tested first, since m_range may be read only while this object is alive.
    const auto forRange = [this, &guard, &range] {
        return guard && m_range == range;
    };
    const auto current = [&forRange, this, &account] {
        return forRange() && currentAccount() == account;
    };
    m_loadingSummary = true;
    m_summaryError.reset();
    if (clear)
        m_summary.reset();
    Q_EMIT changed();
    try {
        QCoro::Task<UsageSummary> loading = m_service.loadSummary(range);
        UsageSummary summary = co_await std::move(loading);
        if (current())
            m_summary = std::move(summary);
    } catch (const ApiBillingRequiredException &) {
        if (current())
            m_summaryError = SummaryFailure{.billingRequired = true};
    } catch (const AppException &error) {
        if (current()) {
            QString message = error.message();
            // The prefix is 11 characters long, so "Exception: no network" becomes "no network".
            if (message.startsWith(u"Exception: "_s))
                message.remove(0, 11);
            m_summaryError = SummaryFailure{.message = message};
        }
    }
    // A result dropped for another account still ends its loading unless a newer load runs:
    // the page does not follow the session, so nothing else would.
    if (current() || (forRange() && load == m_summaryLoads)) {
        m_loadingSummary = false;
        Q_EMIT changed();
    }
}

QCoro::Task<> UsagePageState::loadRecentTransactions(bool clear)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    const UsageRange range = m_range;
    const int page = m_page;
    const Account account = currentAccount();
    const quint64 load = ++m_transactionLoads;
    // The page is part of the check here: an answer for page 2 is dropped once a preset has put
    // the page back to 1.
    const auto forPage = [this, &guard, &range, page] {
        return guard && m_range == range && m_page == page;
    };
    const auto current = [&forPage, this, &account] {
        return forPage() && currentAccount() == account;
    };
    m_loadingTransactions = true;
    m_transactionsFailed = false;
    // Stays false when the load fails, so a failed page offers no next one.
    m_hasNextPage = false;
    if (clear)
        m_transactions.clear();
    Q_EMIT changed();
    try {
        QCoro::Task<UsageTransactionPage> loading = m_service.loadRecentTransactions(range, page);
        UsageTransactionPage result = co_await std::move(loading);
        if (current()) {
            m_transactions = std::move(result.rows);
            m_hasNextPage = result.hasNextPage;
        }
    } catch (const AppException &) {
        if (current())
            m_transactionsFailed = true;
    }
    if (current() || (forPage() && load == m_transactionLoads)) {
        m_loadingTransactions = false;
        Q_EMIT changed();
    }
}

QString UsagePageState::suggestedFileName() const
{
    return u"usage-"_s + m_range.from + u'-' + m_range.to + u".csv"_s;
}

// saveLocation is taken by value so that the callable and its captures live in the coroutine frame
// while the dialog is open. A second call during an export returns busy and leaves the first
// untouched.
QCoro::Task<UsagePageState::ExportOutcome> UsagePageState::exportCsv(SaveLocation saveLocation)
{
    if (m_exporting)
        co_return ExportOutcome::busy;
    const TaskOwner::Guard guard = m_tasks.guard();
    m_exporting = true;
    Q_EMIT changed();
    ExportOutcome outcome = ExportOutcome::failed;
    try {
        QCoro::Task<std::optional<QString>> asking = saveLocation(suggestedFileName());
        const std::optional<QString> path = co_await std::move(asking);
        // The object can be destroyed while the dialog is open, and no member may be touched then.
        if (!guard)
            co_return ExportOutcome::cancelled;
        if (!path) {
            outcome = ExportOutcome::cancelled;
        } else {
            QCoro::Task<> exporting = m_service.exportCsv(m_range, *path);
            co_await std::move(exporting);
            outcome = ExportOutcome::saved;
        }
    } catch (const AppException &) {
        outcome = ExportOutcome::failed;
    }
    // The same holds after the writing: the outcome is returned either way, but the flag is reset
    // only on a living object.
    if (guard) {
        m_exporting = false;
        Q_EMIT changed();
    }
    co_return outcome;
}
