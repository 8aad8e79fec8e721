#pragma once

#include "features/account/member_quota_records.h"
#include "features/account/org_state_page.h"
#include "platform/scope_follower.h"

#include <QCoroTask>

#include <functional>

class AuthSessionController;
class MemberQuotaCardDelegate;
class MemberQuotaListModel;
class MemberQuotasPageState;
class OrgManagementService;
class PullToRefresh;
class QLabel;
class QListView;

// The organisation's quota for the cycle and a card per member with their spend against their
// limits; each card opens the member's activity and quota dialogs. In a personal workspace it
// is the user's own usage-limit page. Enter on a card edits it, Shift+Enter shows its activity.
class MemberQuotasPage : public OrgStatePage
{
    Q_OBJECT

public:
    MemberQuotasPage(AuthSessionController &session,
                     OrgManagementService &service,
                     std::function<void()> signIn,
                     QWidget *parent = nullptr);
    ~MemberQuotasPage() override;

    MemberQuotasPageState &state() const { return *m_state; }
    QListView *memberList() const { return m_list; }
    MemberQuotaCardDelegate *cardDelegate() const { return m_delegate; }
    PullToRefresh *pullToRefresh() const { return m_pull; }

    QCoro::Task<> edit(MemberQuotaMember member);
    QCoro::Task<> showActivity(MemberQuotaMember member);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupContent();
    void refresh();
    void openFor(const QModelIndex &index, bool activity);

    AuthSessionController &m_session;
    OrgManagementService &m_service;
    MemberQuotasPageState *m_state = nullptr;
    QWidget *m_content = nullptr;
    QLabel *m_intro = nullptr;
    QWidget *m_quotaCard = nullptr;
    QLabel *m_quotaTitle = nullptr;
    QLabel *m_quotaCycle = nullptr;
    QLabel *m_quotaFigures = nullptr;
    QLabel *m_heading = nullptr;
    QLabel *m_noMembers = nullptr;
    QListView *m_list = nullptr;
    MemberQuotaListModel *m_model = nullptr;
    MemberQuotaCardDelegate *m_delegate = nullptr;
    PullToRefresh *m_pull = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::texts([this] { refresh(); })};
};
