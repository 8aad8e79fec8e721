#pragma once

#include "features/referral/models/referral_summary.h"
#include "features/referral/poster/referral_poster_export.h"
#include "features/referral/referral_page_message.h"

#include "core/task_owner.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class AppStrings;
class AuthSessionController;
class ReferralPosterService;
class ReferralService;

// The state of the referral rewards page: the summary of the signed-in user with one page of
// invites, the redemption of all available points, the copied link and the promotion poster.
// Only the newest load may change the page, and only while the user it was started for is
// signed in; a switch of organisation by the same user keeps the summary on show.
class ReferralRewardsPageState : public QObject
{
    Q_OBJECT

public:
    ReferralRewardsPageState(AuthSessionController &session,
                             ReferralService &service,
                             std::shared_ptr<ReferralPosterService> posters,
                             QObject *parent = nullptr);

    bool isSignedIn() const;
    const std::optional<ReferralSummary> &summary() const { return m_summary; }
    const std::optional<QString> &summaryUserId() const { return m_summaryUserId; }
    bool isLoading() const { return m_loading; }
    const std::optional<ReferralPageMessage> &error() const { return m_error; }
    bool isRedeeming() const { return m_redeeming; }
    const std::optional<ReferralPageMessage> &redeemMessage() const { return m_redeemMessage; }
    const std::optional<ReferralPageMessage> &redeemError() const { return m_redeemError; }
    bool linkCopied() const { return m_linkCopied; }
    bool isGeneratingPoster() const { return m_generatingPoster; }
    bool posterFailed() const { return m_posterFailed; }
    quint64 loadRequestId() const { return m_loadRequestId; }
    // Enabled states of the actions.
    bool canRedeem() const;
    bool canSavePoster() const;

    // The first load, once, when a user is signed in; later sign-ins load by themselves.
    void start();
    // Loads the given page, else the page on show, else page 1.
    QCoro::Task<> load(std::optional<int> page = std::nullopt);
    QCoro::Task<> redeem();
    // Puts the referral link on the clipboard; the button says so for the life of the page.
    void copyReferralLink();
    // Renders the poster in the table's language over the published design, asks location
    // where to save it and writes it; posterSaved() with the path, or posterSaveFailed(). A
    // cancelled dialog is neither.
    QCoro::Task<> savePromotionPoster(const AppStrings &strings,
                                      ReferralPosterSaveLocation location);

Q_SIGNALS:
    void changed();
    void posterSaved(const QString &path);
    void posterSaveFailed();

private:
    void handleAuthChanged();
    bool canCommitLoad(quint64 request, const QString &userId) const;
    std::optional<QString> currentUserId() const;

    AuthSessionController &m_session;
    ReferralService &m_service;
    std::shared_ptr<ReferralPosterService> m_posters;
    std::optional<ReferralSummary> m_summary;
    std::optional<QString> m_summaryUserId;
    bool m_loading = false;
    std::optional<QString> m_loadingUserId;
    quint64 m_loadRequestId = 0;
    std::optional<ReferralPageMessage> m_error;
    bool m_redeeming = false;
    std::optional<ReferralPageMessage> m_redeemMessage;
    std::optional<ReferralPageMessage> m_redeemError;
    bool m_linkCopied = false;
    bool m_generatingPoster = false;
    bool m_posterFailed = false;
    bool m_initialLoadStarted = false;
    TaskOwner m_tasks;
};
