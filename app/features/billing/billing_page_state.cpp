/*
 * Keeps the billing data of one user-and-organisation scope and runs the top-up flow. Sign-in,
 * scope and language changes and the application's return to the foreground lead to load(), which
 * collects the replies in locals and writes them to the members together at the end. A shared
 * request counter and the scope noted at the start decide whether a finished load may still write.
 * openTopup() goes from the dialog to the checkout and then through load() again. Views follow
 * along through changed() and read the members anew each time.
 */
#include "features/billing/billing_page_state.h"

#include "features/billing/billing_service.h"

#include "core/api/api_request_exception.h"
#include "core/auth/auth_session_controller.h"
#include "core/detached_task.h"
#include "core/format_exception.h"

#include <exception>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QString kWhat = u"[billing] load"_s;

// A part of the page that must not fail it: its value, or the fallback and a failure mark.
template <typename T> QCoro::Task<std::pair<T, bool>> safely(QCoro::Task<T> task, T fallback)
{
    try {
        // The task and the fallback are taken by value, so both live in this coroutine's frame
        // until it ends, whatever happens to the caller's temporaries.
        T value = co_await std::move(task);
        co_return std::pair<T, bool>(std::move(value), false);
    } catch (...) {
    }
    co_return std::pair<T, bool>(std::move(fallback), true);
}

} // namespace

BillingPageState::BillingPageState(AuthSessionController &session,
                                   BillingService &service,
                                   AppLifecycle &lifecycle,
                                   QObject *parent)
    : QObject(parent), m_session(session), m_service(service)
{
    connect(&m_session, &AuthSessionController::changed, this, [this] { handleAuthChanged(); });
    connect(&lifecycle, &AppLifecycle::stateChanged, this, [this](AppLifecycle::State state) {
        // Back from the browser's checkout, the balance may have changed.
        if (state == AppLifecycle::State::resumed && isSignedIn())
            runDetached(load(), kWhat);
    });
}

std::optional<QString> BillingPageState::currentScope() const
{
    if (!m_session.user())
        return std::nullopt;
    // User "u1" with no current organisation and personal organisation "p1" gives "u1:p1". With
    // neither, the scope is "u1:", which still counts as signed in.
    const QString org =
        m_session.currentOrgIdValue().value_or(m_session.personalOrgIdValue().value_or(QString()));
    return m_session.user()->id + u':' + org;
}

bool BillingPageState::isSignedIn() const
{
    return m_session.user().has_value();
}

void BillingPageState::setLanguage(const QString &languageCode)
{
    const QString language = languageCode == u"zh" ? u"zh"_s : u"en"_s;
    // Before the first call m_language is empty and equals neither language, so that call always
    // gets past this check.
    if (m_language == language)
        return;
    m_language = language;
    if (isSignedIn())
        runDetached(load(), kWhat);
}

// Leaves m_loadedScope and m_features alone. The loaded scope can therefore name a scope whose
// summary is gone, which is why handleAuthChanged() tests both.
void BillingPageState::clearData()
{
    m_summary.reset();
    m_payments.clear();
    m_coupons = {};
    m_error.reset();
    m_paymentsFailed = false;
    m_couponsFailed = false;
}

void BillingPageState::handleAuthChanged()
{
    const std::optional<QString> scope = currentScope();
    if (!scope) {
        clearData();
        m_features = {};
        m_loadedScope.reset();
        m_loadingScope.reset();
        // Reset here because the dropped load returns before it reaches its own reset.
        m_loading = false;
        // A load in flight belongs to the account that left.
        ++m_requestCounter;
        Q_EMIT changed();
        return;
    }
    // Back to the loaded scope after its data was cleared (away and back while the other
    // scope loaded) loads it again, so the page never waits on a load that is dropped.
    const bool showing = scope == m_loadedScope && m_summary.has_value();
    // A load already running for this scope is left to finish. After a failed first load there is
    // neither a loading scope nor a summary, so the next auth change tries again.
    if (scope != m_loadingScope && !showing) {
        clearData();
        Q_EMIT changed();
        runDetached(load(), kWhat);
        return;
    }
    Q_EMIT changed();
}

QCoro::Task<> BillingPageState::load()
{
    const std::optional<QString> scope = currentScope();
    if (!scope)
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    // The newest number wins, also within one scope: if load 1 ends after load 2 has started, 1 no
    // longer equals the counter and its replies are dropped.
    const quint64 request = ++m_requestCounter;
    m_loading = true;
    m_loadingScope = scope;
    // Only the error goes; the previous summary stays readable while a reload runs.
    m_error.reset();
    Q_EMIT changed();

    // Payments and features go out beside the summary; they never fail the page.
    QCoro::Task<std::pair<QList<PaymentRecord>, bool>> payments =
        safely(m_service.loadPayments(), QList<PaymentRecord>());
    QCoro::Task<std::pair<BillingPlatformFeatures, bool>> features =
        safely(m_service.loadPlatformFeatures(), BillingPlatformFeatures());
    std::optional<BillingSummary> summary;
    std::exception_ptr failure;
    QString language = m_language.value_or(u"en"_s);
    try {
        summary = co_await m_service.loadSummary(std::move(language));
    } catch (...) {
        // Kept for later, because co_await is not allowed inside a catch handler and the other two
        // tasks still have to be awaited.
        failure = std::current_exception();
    }
    std::pair<QList<PaymentRecord>, bool> paid = co_await std::move(payments);
    std::pair<BillingPlatformFeatures, bool> enabled = co_await std::move(features);
    std::pair<CouponHistory, bool> coupons{CouponHistory(), false};
    // The coupon request has to wait for the features reply, which says whether coupons are
    // enabled at all.
    if (enabled.first.marketingCoupons) {
        // Named first: g++ 12 destroys temporaries inside co_await twice.
        QCoro::Task<std::pair<CouponHistory, bool>> history =
            safely(m_service.loadCouponHistory(), CouponHistory());
        coupons = co_await std::move(history);
    }

    if (!guard)
        co_return;
    // An overtaken load leaves m_loading and m_loadingScope untouched, since they now describe the
    // newer load or were reset by the sign-out.
    const bool commit = request == m_requestCounter && currentScope() == scope;
    if (!commit)
        co_return;
    std::exception_ptr passOn;
    // A failed load writes only the error, so a failed reload keeps the earlier data and
    // m_loadedScope.
    if (summary) {
        m_summary = std::move(summary);
        m_payments = std::move(paid.first);
        m_paymentsFailed = paid.second;
        m_features = enabled.first;
        m_coupons = std::move(coupons.first);
        m_couponsFailed = coupons.second;
        m_loadedScope = scope;
    } else {
        try {
            std::rethrow_exception(failure);
        } catch (const ApiRequestException &error) {
            // An empty text stands for the page's own message.
            m_error = error.message();
        } catch (const FormatException &) {
            passOn = failure;
        } catch (const std::exception &error) {
            m_error = QString::fromUtf8(error.what());
            // The prefix has 11 characters: "Exception: timeout" becomes "timeout".
            if (m_error->startsWith(u"Exception: "))
                m_error = m_error->mid(11);
        } catch (...) {
            passOn = failure;
        }
    }
    // The flags are reset and announced before the rethrow below, so that a malformed reply does
    // not leave the page loading.
    m_loading = false;
    m_loadingScope.reset();
    Q_EMIT changed();
    // A malformed reply shows no message; the detached-task helper reports it.
    if (passOn)
        std::rethrow_exception(passOn);
}

QCoro::Task<> BillingPageState::openTopup(TopupDialog dialog, OpenCheckout openCheckout)
{
    // The summary is required because it decides which of the two dialogs opens.
    if (!m_summary || m_topupInProgress)
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    const std::optional<QString> scope = currentScope();
    const bool creditPack = isCreditPack();
    QCoro::Task<std::optional<TopupRequest>> asking = dialog(creditPack);
    std::optional<TopupRequest> request = co_await std::move(asking);
    // The amount was entered for the scope the dialog opened in, so a change of account or
    // organisation meanwhile drops it like a cancel.
    if (!guard || currentScope() != scope || !request)
        co_return;

    m_topupInProgress = true;
    Q_EMIT changed();
    std::optional<TopupFailure> failure;
    bool opened = false;
    try {
        Json amount = request->amount;
        std::optional<QString> coupon = request->couponCode;
        const QUrl url =
            co_await m_service.createTopupCheckout(std::move(amount), std::move(coupon));
        // If the scope changed while the checkout was being created, nothing opens and no failure
        // is set, so the flow ends silently.
        if (guard && currentScope() == scope) {
            // An empty openCheckout leaves opened false and is reported as cannotOpen.
            if (openCheckout) {
                QCoro::Task<bool> opening = openCheckout(url);
                opened = co_await std::move(opening);
            }
            if (!opened)
                failure = TopupFailure::cannotOpen;
        }
    } catch (const ApiRequestException &error) {
        failure = error.message() == u"billing_topup_url_missing" ? TopupFailure::urlMissing
                                                                  : TopupFailure::failed;
    } catch (...) {
        failure = TopupFailure::failed;
    }
    // m_topupInProgress stays true until this reload has ended.
    if (opened && guard) {
        // The reload reports its own failures; none of them is the top-up's.
        try {
            co_await load();
        } catch (...) {
        }
    }
    if (!guard)
        co_return;
    // Cleared before topupFailed() goes out, so its receivers already see the flow as finished.
    m_topupInProgress = false;
    Q_EMIT changed();
    if (failure)
        Q_EMIT topupFailed(*failure);
}
