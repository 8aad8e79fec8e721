/*
 * Holds what the referral page shows and runs its loads, redemption and poster export as
 * coroutines on one thread of control. Each coroutine sets its busy flag, emits changed(), waits
 * for the service, then stores the outcome and emits changed() again. Anything may happen during a
 * wait: the page can close, the user can change or a newer load can begin. So each one takes a
 * guard from m_tasks first and tests it before touching members again, and loads also compare
 * their request number and user id.
 */
#include "features/referral/referral_rewards_page_state.h"

#include "features/referral/poster/referral_poster_design.h"
#include "features/referral/poster/referral_poster_export_data.h"
#include "features/referral/poster/referral_poster_service.h"
#include "features/referral/referral_format.h"
#include "features/referral/referral_service.h"

#include "core/api/api_request_exception.h"
#include "core/auth/auth_session_controller.h"
#include "core/detached_task.h"
#include "core/strings/app_strings.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>
#include <exception>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

const QString kLoadWhat = u"[referral] load"_s;

// Brings a page number into the range 1 to the largest int, so 0 becomes 1 and 3000000000 becomes
// 2147483647 instead of wrapping round.
int pageNumber(qint64 page)
{
    return int(std::clamp<qint64>(page, 1, std::numeric_limits<int>::max()));
}

} // namespace

ReferralRewardsPageState::ReferralRewardsPageState(AuthSessionController &session,
                                                   ReferralService &service,
                                                   std::shared_ptr<ReferralPosterService> posters,
                                                   QObject *parent)
    : QObject(parent), m_session(session), m_service(service), m_posters(std::move(posters))
{
    connect(&m_session, &AuthSessionController::changed, this, [this] { handleAuthChanged(); });
}

bool ReferralRewardsPageState::isSignedIn() const
{
    return m_session.user().has_value();
}

std::optional<QString> ReferralRewardsPageState::currentUserId() const
{
    if (!m_session.user())
        return std::nullopt;
    return m_session.user()->id;
}

// Also tested at the top of redeem(), so a second click during a running redemption does nothing.
bool ReferralRewardsPageState::canRedeem() const
{
    return m_summary && m_summary->points.available >= 1 && !m_redeeming;
}

bool ReferralRewardsPageState::canSavePoster() const
{
    return m_summary && !m_summary->referralUrl.isEmpty() && !m_generatingPoster;
}

void ReferralRewardsPageState::start()
{
    if (m_initialLoadStarted || !isSignedIn())
        return;
    // handleAuthChanged() sets this flag too, so a start() that comes after a sign-in does not
    // load a second time.
    m_initialLoadStarted = true;
    runDetached(load(), kLoadWhat);
}

// A result counts only if no later load took a number and the same user is still signed in. If
// load 4 ends after load 5 began, 4 is dropped whatever it brought.
bool ReferralRewardsPageState::canCommitLoad(quint64 request, const QString &userId) const
{
    return request == m_loadRequestId && currentUserId() == userId;
}

// Handles three cases: signed out clears the account's data, the known user only triggers a
// repaint, and a different user clears the old data and loads.
void ReferralRewardsPageState::handleAuthChanged()
{
    const std::optional<QString> user = currentUserId();
    if (!user) {
        m_summary.reset();
        m_error.reset();
        m_redeemMessage.reset();
        m_redeemError.reset();
        m_summaryUserId.reset();
        m_loadingUserId.reset();
        m_loading = false;
        m_redeeming = false;
        m_generatingPoster = false;
        m_posterFailed = false;
        // A load still running belongs to the account that left.
        ++m_loadRequestId;
        Q_EMIT changed();
        return;
    }
    // The loading user is compared as well, so a session change during the first load does not
    // start another one.
    if (user == m_summaryUserId || user == m_loadingUserId) {
        Q_EMIT changed();
        return;
    }
    // The redeeming and poster flags are not reset here; the coroutines that set them clear them
    // when they end.
    m_summary.reset();
    m_error.reset();
    m_redeemMessage.reset();
    m_redeemError.reset();
    m_initialLoadStarted = true;
    Q_EMIT changed();
    runDetached(load(), kLoadWhat);
}

QCoro::Task<> ReferralRewardsPageState::load(std::optional<int> page)
{
    const std::optional<QString> user = currentUserId();
    if (!user)
        co_return;
    // The guard turns false once this object is gone. It has to be tested before canCommitLoad(),
    // which reads members.
    const TaskOwner::Guard guard = m_tasks.guard();
    qint64 wanted = 1;
    if (page)
        wanted = *page;
    else if (m_summary && m_summary->invitesPagination)
        wanted = m_summary->invitesPagination->page;
    const int target = pageNumber(wanted);
    const QString userId = *user;
    // Taking a new number makes each load still under way stale, even one for the same page.
    const quint64 request = ++m_loadRequestId;
    m_loading = true;
    m_loadingUserId = userId;
    m_error.reset();
    Q_EMIT changed();

    std::optional<ReferralSummary> summary;
    // An exception of an unknown kind is held back until the loading flag is cleared, then passed
    // to whoever awaits the load.
    std::exception_ptr passOn;
    try {
        QCoro::Task<ReferralSummary> loading = m_service.loadSummary(target);
        summary = co_await std::move(loading);
    } catch (const ApiRequestException &error) {
        if (guard && canCommitLoad(request, userId))
            m_error = ReferralPageMessage::loadFailure(error);
    } catch (const std::exception &error) {
        if (guard && canCommitLoad(request, userId))
            m_error = ReferralPageMessage::otherFailure(error.what());
    } catch (...) {
        passOn = std::current_exception();
    }
    // The loading flags are left alone here: they now belong to a newer load, or the sign-out has
    // already cleared them.
    if (!guard || !canCommitLoad(request, userId)) {
        if (passOn)
            std::rethrow_exception(passOn);
        co_return;
    }
    // After a failure there is nothing to store, and the summary loaded earlier stays as it was
    // beside the new error.
    if (summary) {
        const std::optional<ReferralInvitePagination> &pagination = summary->invitesPagination;
        if (pagination && pagination->totalPages < target) {
            // Fewer pages than asked: the last page instead, and the asked one never shows.
            const std::optional<int> last = pageNumber(pagination->totalPages);
            // Asked for page 7 of 3, this loads page 3. The inner call takes a new request number
            // and clears the loading flag itself, so the outer one returns at once and the page
            // shows progress throughout.
            QCoro::Task<> again = load(last);
            co_await std::move(again);
            co_return;
        }
        m_summary = std::move(summary);
        m_summaryUserId = userId;
    }
    m_loading = false;
    m_loadingUserId.reset();
    Q_EMIT changed();
    if (passOn)
        std::rethrow_exception(passOn);
}

QCoro::Task<> ReferralRewardsPageState::redeem()
{
    if (!canRedeem())
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    const QString userId = currentUserId().value_or(QString());
    m_redeeming = true;
    m_redeemMessage.reset();
    m_redeemError.reset();
    Q_EMIT changed();
    // Points and seed are copied before the wait, because a sign-out or a reload may replace the
    // summary meanwhile.
    const qint64 points = m_summary->points.available;
    QString seed = m_summary->referralCode.id;
    std::optional<ReferralPageMessage> failure;
    bool redeemed = false;
    try {
        QCoro::Task<ReferralRedemption> redeeming =
            m_service.redeemAvailablePoints(points, std::move(seed));
        const ReferralRedemption redemption = co_await std::move(redeeming);
        // Another account's page must not show this account's confirmation.
        if (guard && currentUserId() == userId) {
            m_redeemMessage = ReferralPageMessage::redeemedPoints(redemption.points);
            redeemed = true;
            Q_EMIT changed();
        }
    } catch (const ApiRequestException &error) {
        failure = ReferralPageMessage::redeemFailure(error);
    } catch (const std::exception &error) {
        failure = ReferralPageMessage::otherFailure(error.what());
    } catch (...) {
        failure = ReferralPageMessage{ReferralPageMessage::Kind::redemptionFailed, {}, 0};
    }
    // The flag m_redeeming stays set during the reload, so the button cannot offer the points just
    // spent while the old balance is still on show.
    if (redeemed && guard) {
        // The reload shows its own failures; none of them is the redemption's.
        try {
            QCoro::Task<> reload = load();
            co_await std::move(reload);
        } catch (...) {
        }
    }
    // Tested again because the page may have closed during the reload as well.
    if (!guard)
        co_return;
    // A failure is dropped when another account has signed in since.
    if (failure && currentUserId() == userId)
        m_redeemError = failure;
    m_redeeming = false;
    Q_EMIT changed();
}

void ReferralRewardsPageState::copyReferralLink()
{
    const QString url = m_summary ? m_summary->referralUrl : QString();
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(url);
    m_linkCopied = true;
    Q_EMIT changed();
}

QCoro::Task<> ReferralRewardsPageState::savePromotionPoster(const AppStrings &strings,
                                                            ReferralPosterSaveLocation location)
{
    if (!canSavePoster())
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    // Everything taken from the summary and the texts is copied before the first wait; strings is
    // a reference and is not used after it.
    ReferralPosterExportData data;
    data.referralUrl = m_summary->referralUrl;
    data.fileName = ReferralFormat::posterFileName(m_summary->referralCode.code);
    data.copy = ReferralFormat::posterCopy(strings, *m_summary);
    data.language = strings.isChinese() ? u"zh"_s : u"en"_s;
    m_generatingPoster = true;
    m_posterFailed = false;
    Q_EMIT changed();

    // Held here: the export may still fetch assets while the page closes.
    const std::shared_ptr<ReferralPosterService> posters = m_posters;
    std::optional<QString> saved;
    bool failed = false;
    try {
        QCoro::Task<ReferralPosterDesign> loading = posters->loadPublishedDesign();
        ReferralPosterDesign design = co_await std::move(loading);
        // If the page closed while the design was loading, the export ends here and no save dialog
        // opens.
        if (guard) {
            // The loader captures the shared service and not this object, so it can still fetch
            // assets after the page is gone.
            ReferralPosterAssetLoader loader = [posters](QString url) {
                return posters->loadAssetBytes(std::move(url));
            };
            QCoro::Task<std::optional<QString>> saving = saveReferralPosterPng(
                std::move(data), std::move(loader), std::move(design), std::move(location));
            saved = co_await std::move(saving);
        }
    } catch (...) {
        failed = true;
    }
    if (!guard)
        co_return;
    // The flags are settled and announced before the outcome signals, so their receivers find the
    // export finished. A cancelled dialog leaves both failed and saved unset, and neither signal
    // is sent.
    m_posterFailed = failed;
    m_generatingPoster = false;
    Q_EMIT changed();
    if (failed)
        Q_EMIT posterSaveFailed();
    else if (saved)
        Q_EMIT posterSaved(*saved);
}
