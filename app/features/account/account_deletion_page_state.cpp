/*
 * Holds the state behind account deletion: the overview loaded from the service, what the user has
 * entered, and the progress of the current task. Setters and coroutines change that state and emit
 * changed(), and a view then reads it back through the const queries. requestReady() gates
 * submission by checking the form against the loaded eligibility and the current session. Each
 * action marks the state busy, awaits the service or session, checks its guard, and only then
 * stores a result or a message. An action that replaces the open request also advances a counter,
 * which lets a load already under way notice that its answer is out of date.
 */
#include "features/account/account_deletion_page_state.h"

#include "core/api/api_request_exception.h"
#include "core/app_clock.h"
#include "core/auth/auth_session_controller.h"
#include "core/detached_task.h"
#include "features/account/account_deletion_format.h"
#include "features/account/account_deletion_service.h"

#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString kWhat = u"[account] deletion"_s;

// Rethrows the stored exception to learn its type, since an exception_ptr can't be inspected
// directly. Anything but an API exception with a body yields nullopt, which compares unequal to
// every code, so callers fall through to their general message.
std::optional<QString> errorCodeOf(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiRequestException &error) {
        return error.body() ? AccountDeletionFormat::apiErrorCode(*error.body()) : std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
}

bool isApiFailure(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiRequestException &) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

AccountDeletionPageState::AccountDeletionPageState(AccountDeletionService &service,
                                                   AuthSessionController &session,
                                                   AppClock &clock,
                                                   QObject *parent)
    : QObject(parent), m_service(service), m_session(session), m_clock(clock)
{
    // The account signed in at construction is the one this state is bound to. With nobody signed
    // in the id stays empty, and sameAccount() then stays false even after a later sign-in.
    if (m_session.user())
        m_deletionUserId = m_session.user()->id;
    // Typing and every session change re-evaluate the form.
    connect(&m_session, &AuthSessionController::changed, this, [this] { Q_EMIT changed(); });
}

void AccountDeletionPageState::start()
{
    runDetached(load(), kWhat);
}

QCoro::Task<> AccountDeletionPageState::load()
{
    // A newer load takes over from this one. The superseded load returns after its await without
    // touching m_loading, which by then belongs to the newer load.
    const TaskOwner::Ticket ticket = m_tasks.supersede(u"load");
    // Compared again after the await. If a load starts at count 2 and a request goes through
    // meanwhile, the count is 3 and the loaded overview is dropped.
    const quint64 actions = m_actionCount;
    m_loading = true;
    m_message.reset();
    Q_EMIT changed();
    std::optional<AccountDeletionOverview> loaded;
    try {
        loaded = co_await m_service.loadOverview();
    } catch (...) {
    }
    if (!ticket.isCurrent())
        co_return;
    // Read before a request, resend or cancellation went through: the answer would show the
    // form again over the request that now exists.
    if (actions == m_actionCount) {
        if (loaded) {
            QSet<QString> listed;
            for (const AccountDeletionBusinessOrganization &organization :
                 loaded->eligibility.businessOrganizations)
                listed.insert(organization.id);
            // Choices for organisations still listed stay, also a member no longer a candidate.
            for (const QString &id : m_actions.keys()) {
                // keys() returns a separate list, so removing entries here does not disturb the
                // iteration.
                if (!listed.contains(id))
                    m_actions.remove(id);
            }
            for (const QString &id : m_targets.keys()) {
                if (!listed.contains(id))
                    m_targets.remove(id);
            }
            // Replaced only on success, so a failed reload keeps the previous overview beside the
            // loadFailed message.
            m_overview = std::move(loaded);
            m_emailSent = false;
            // Moves only when eligibility is loaded anew. applyRequest() leaves it alone, because
            // a changed open request does not change the eligibility.
            ++m_eligibilityRevision;
        } else {
            m_message = Message::loadFailed;
        }
    }
    // Also reached when the answer was dropped as out of date, so the loading state ends in that
    // case too.
    m_loading = false;
    Q_EMIT changed();
}

bool AccountDeletionPageState::sameAccount() const
{
    return m_deletionUserId && m_session.user() && m_session.user()->id == *m_deletionUserId;
}

QString AccountDeletionPageState::accountEmail() const
{
    const std::optional<AuthUser> &user = m_session.user();
    // A missing user or email gives an empty string, which requestReady() rejects, so an empty
    // confirmation can't match it.
    return user && user->email ? user->email->trimmed() : QString();
}

bool AccountDeletionPageState::usesSso() const
{
    return m_overview && !m_overview->oauthProviders.isEmpty();
}

QList<QuickLoginProvider> AccountDeletionPageState::reauthProviders() const
{
    QList<QuickLoginProvider> providers;
    if (!m_overview)
        return providers;
    // The order of this list fixes the order of the result, whatever order the overview names the
    // providers in.
    for (const QuickLoginProvider provider :
         {QuickLoginProvider::google, QuickLoginProvider::apple, QuickLoginProvider::github}) {
        if (m_overview->oauthProviders.contains(quickLoginProviderId(provider)))
            providers.append(provider);
    }
    return providers;
}

bool AccountDeletionPageState::reauthBySameUser() const
{
    return m_reauthUserId && m_session.user() && m_session.user()->id == *m_reauthUserId;
}

bool AccountDeletionPageState::requestReady() const
{
    if (!m_overview || !sameAccount())
        return false;
    const AccountDeletionEligibility &eligibility = m_overview->eligibility;
    // An account with linked providers proves itself by signing in again, and any other account by
    // typing its email. The confirmation text is not looked at in the first case.
    if (usesSso()) {
        // Only a sign-in after the challenge was issued proves the user is present.
        if (!m_reauthChallenge || !reauthBySameUser() ||
            m_session.accessTokenValue() == m_reauthAccessToken)
            return false;
    } else {
        // Case and surrounding spaces don't count: "ABC " matches "abc".
        const QString email = accountEmail();
        if (email.isEmpty() || m_confirmation.trimmed().toLower() != email.toLower())
            return false;
    }
    const AccountDeletionAcknowledgements &acks = m_acknowledgements;
    if (!acks.irreversibleAfterProcessing || !acks.billingReviewed || !acks.retentionReviewed ||
        !acks.personalWorkspaceReviewed)
        return false;
    // This acknowledgement is required only when there are organisations to settle. The other four
    // always are.
    if (!eligibility.businessOrganizations.isEmpty() && !acks.businessOrganizationsReviewed)
        return false;
    for (const AccountDeletionBusinessOrganization &organization :
         eligibility.businessOrganizations) {
        const std::optional<AccountDeletionOrganizationAction> action =
            organizationAction(organization.id);
        if (!action)
            return false;
        // The target is checked against the current candidates because load() keeps earlier
        // choices. A member who has since stopped being a candidate blocks the request until
        // another is picked.
        if (*action == AccountDeletionOrganizationAction::transferAdmin) {
            const std::optional<QString> target = transferTarget(organization.id);
            const bool candidate = target && std::any_of(organization.transferCandidates.cbegin(),
                                                         organization.transferCandidates.cend(),
                                                         [&target](const auto &candidate) {
                                                             return candidate.userId == *target;
                                                         });
            if (!candidate)
                return false;
        }
    }
    return eligibility.blockers.isEmpty();
}

std::optional<AccountDeletionPageState::StatusMessage>
AccountDeletionPageState::statusMessage() const
{
    if (!m_overview || !m_overview->openRequest)
        return std::nullopt;
    const AccountDeletionRequestSummary &request = *m_overview->openRequest;
    // The order of these checks sets the priority. A status past email verification wins over
    // everything below, and a failed delivery is reported even if the link has expired too.
    if (request.status != AccountDeletionStatus::pendingEmailVerification)
        return StatusMessage::refreshHint;
    if (request.lastErrorCode == u"email_delivery_failed")
        return StatusMessage::deliveryFailed;
    // The comparison is strict: a link expiring at 12:00 counts as expired from just after 12:00,
    // not at 12:00 itself. A request without an expiry never gets this message.
    if (request.verificationExpiresAt && *request.verificationExpiresAt < m_clock.wallTime())
        return StatusMessage::linkExpired;
    // m_emailSent covers a request or resend made since the last successful load, which clears it.
    // After a reload the same pending request therefore shows openLink.
    return m_emailSent ? StatusMessage::emailSent : StatusMessage::openLink;
}

std::optional<AccountDeletionOrganizationAction>
AccountDeletionPageState::organizationAction(const QString &organizationId) const
{
    const auto found = m_actions.constFind(organizationId);
    if (found == m_actions.cend())
        return std::nullopt;
    return *found;
}

std::optional<QString> AccountDeletionPageState::transferTarget(const QString &organizationId) const
{
    const auto found = m_targets.constFind(organizationId);
    if (found == m_targets.cend())
        return std::nullopt;
    return *found;
}

void AccountDeletionPageState::setConfirmation(const QString &text)
{
    if (text == m_confirmation)
        return;
    m_confirmation = text;
    Q_EMIT changed();
}

void AccountDeletionPageState::setAcknowledgement(Acknowledgement which, bool value)
{
    // Choices are frozen while a task runs, so the form can't drift from what is being submitted.
    if (m_busy)
        return;
    AccountDeletionAcknowledgements &acks = m_acknowledgements;
    // Every enumerator needs a case that sets this pointer, because it is dereferenced right after
    // the switch.
    bool *flag = nullptr;
    switch (which) {
    case Acknowledgement::irreversibleAfterProcessing:
        flag = &acks.irreversibleAfterProcessing;
        break;
    case Acknowledgement::billingReviewed:
        flag = &acks.billingReviewed;
        break;
    case Acknowledgement::retentionReviewed:
        flag = &acks.retentionReviewed;
        break;
    case Acknowledgement::personalWorkspaceReviewed:
        flag = &acks.personalWorkspaceReviewed;
        break;
    case Acknowledgement::businessOrganizationsReviewed:
        flag = &acks.businessOrganizationsReviewed;
        break;
    }
    if (*flag == value)
        return;
    *flag = value;
    Q_EMIT changed();
}

void AccountDeletionPageState::setOrganizationAction(const QString &organizationId,
                                                     AccountDeletionOrganizationAction action)
{
    if (m_busy)
        return;
    m_actions.insert(organizationId, action);
    // A target has meaning only for a transfer. Dropping it means that switching away and back
    // requires a fresh choice.
    if (action != AccountDeletionOrganizationAction::transferAdmin)
        m_targets.remove(organizationId);
    Q_EMIT changed();
}

void AccountDeletionPageState::setTransferTarget(const QString &organizationId,
                                                 const QString &userId)
{
    if (m_busy)
        return;
    // Stored without checking it against the candidates; requestReady() does that.
    m_targets.insert(organizationId, userId);
    Q_EMIT changed();
}

void AccountDeletionPageState::setBusy(bool busy)
{
    // Starting a task clears the previous message. Tasks finish by resetting m_busy themselves, so
    // the outcome and the end of the busy state go out in one signal.
    m_busy = busy;
    if (busy)
        m_message.reset();
    Q_EMIT changed();
}

void AccountDeletionPageState::applyRequest(std::optional<AccountDeletionRequestSummary> request)
{
    // Makes any load still in flight discard its answer.
    ++m_actionCount;
    // Needs a loaded overview, which callers check before their await. nullopt removes the open
    // request, and the rest of the overview is carried over.
    m_overview = m_overview->withOpenRequest(std::move(request));
}

// Emits nothing; the caller signals once its other changes are in place.
void AccountDeletionPageState::resetForm()
{
    m_confirmation.clear();
    m_acknowledgements = {};
    m_actions.clear();
    m_targets.clear();
}

QCoro::Task<> AccountDeletionPageState::requestDeletion(QString languageCode)
{
    if (!m_overview || !requestReady())
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    setBusy(true);
    // A copy, because a load finishing during the await may replace m_overview while the call
    // still uses these values.
    const AccountDeletionEligibility eligibility = m_overview->eligibility;
    // The service takes both kinds of proof in one field. The "sso:" prefix marks a challenge, as
    // in "sso:abc" for challenge "abc", and without it the text is the typed email.
    QString confirmation =
        usesSso() ? u"sso:"_s + m_reauthChallenge.value_or(QString()) : m_confirmation;
    QList<AccountDeletionOrganizationDisposition> dispositions;
    for (const AccountDeletionBusinessOrganization &organization :
         eligibility.businessOrganizations) {
        // The dereference relies on requestReady() having found an action for each organisation,
        // and on the setters ignoring changes while busy.
        const AccountDeletionOrganizationAction action = *organizationAction(organization.id);
        dispositions.append(
            {.organizationId = organization.id,
             .action = action,
             .targetUserId = action == AccountDeletionOrganizationAction::transferAdmin
                                 ? transferTarget(organization.id)
                                 : std::nullopt});
    }
    std::optional<AccountDeletionRequestSummary> created;
    std::exception_ptr failure;
    try {
        created = co_await m_service.requestDeletion(m_acknowledgements,
                                                     std::move(confirmation),
                                                     std::move(dispositions),
                                                     std::move(languageCode),
                                                     eligibility.policyVersion);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard)
        co_return;
    if (created) {
        // Read before created is moved from on the next line.
        m_emailSent = created->status == AccountDeletionStatus::pendingEmailVerification;
        applyRequest(std::move(created));
    } else {
        const std::optional<QString> code = errorCodeOf(failure);
        if (code == u"account_deletion_reauthentication_required")
            m_message = Message::reauthIncomplete;
        else if (code == u"rate_limited")
            m_message = Message::rateLimited;
        else
            m_message = Message::requestFailed;
    }
    m_busy = false;
    Q_EMIT changed();
}

QCoro::Task<> AccountDeletionPageState::reauthenticate(QuickLoginProvider provider)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    setBusy(true);
    bool signedIn = false;
    try {
        if (!sameAccount()) {
            // Back to the account that opened the page first; its next press asks for a
            // challenge.
            m_reauthChallenge.reset();
            co_await m_session.signInWithOAuth(provider);
            if (guard) {
                m_busy = false;
                Q_EMIT changed();
            }
            co_return;
        }
        // User and token are captured before the sign-in, which may change both. requestReady()
        // later wants the same user with a different token.
        const QString userId = m_session.user()->id;
        const std::optional<QString> token = m_session.accessTokenValue();
        QString challenge = co_await m_service.createReauthChallenge();
        if (!guard)
            co_return;
        m_reauthChallenge = std::move(challenge);
        m_reauthUserId = userId;
        m_reauthAccessToken = token;
        // Publishing the challenge this early does not open the form: the token still equals the
        // captured one until the sign-in replaces it.
        Q_EMIT changed();
        signedIn = co_await m_session.signInWithOAuth(provider);
    } catch (...) {
        signedIn = false;
    }
    if (!guard)
        co_return;
    // A result other than true is the user abandoning the provider's sign-in.
    if (!signedIn) {
        // Without the challenge requestReady() stays false for a provider account, so another
        // attempt has to fetch a new one.
        m_reauthChallenge.reset();
        m_message = Message::reauthIncomplete;
    }
    m_busy = false;
    Q_EMIT changed();
}

QCoro::Task<> AccountDeletionPageState::cancelRequest()
{
    if (!m_overview || !m_overview->openRequest)
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    setBusy(true);
    // Copied because a load may replace the overview, and the request in it, during the await.
    const QString id = m_overview->openRequest->id;
    bool canceled = false;
    try {
        co_await m_service.cancelRequest(id);
        canceled = true;
    } catch (...) {
    }
    if (!guard)
        co_return;
    if (canceled) {
        // The count moves only when cancelling succeeded. After a failure the open request and the
        // form stay as they were.
        applyRequest(std::nullopt);
        m_emailSent = false;
        resetForm();
    } else {
        m_message = Message::cancelFailed;
    }
    m_busy = false;
    Q_EMIT changed();
    // Sent after changed(), so listeners already find the request gone, the form cleared and the
    // busy state over.
    if (canceled)
        Q_EMIT requestCanceled();
}

QCoro::Task<> AccountDeletionPageState::resendVerificationEmail()
{
    // Also turns away a second press while a task is running.
    if (!m_overview || !m_overview->openRequest || m_busy)
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    setBusy(true);
    const QString id = m_overview->openRequest->id;
    std::optional<AccountDeletionRequestSummary> resent;
    std::exception_ptr failure;
    try {
        resent = co_await m_service.resendVerificationEmail(id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard)
        co_return;
    if (resent) {
        // The returned summary replaces the open request, so statusMessage() judges expiry and
        // delivery errors by the new values.
        applyRequest(std::move(resent));
        m_emailSent = true;
    } else {
        m_message = isApiFailure(failure) && errorCodeOf(failure) == u"rate_limited"
                        ? Message::rateLimited
                        : Message::resendFailed;
    }
    m_busy = false;
    Q_EMIT changed();
}
