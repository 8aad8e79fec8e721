#pragma once

#include "features/account/org_state_page.h"
#include "platform/scope_follower.h"

#include <functional>

class AuthSessionController;
class CircularProgressIndicator;
class ModalSelectField;
class OrgAuditEventDelegate;
class OrgAuditEventModel;
class OrgAuditLogPageState;
class OrgManagementService;
class PullToRefresh;
class QLabel;
class QListView;
class QPushButton;

// The organisation's audit trail, newest first as the server sends it: a filter by action,
// one card per event, and "Load more" while there are further pages.
class OrgAuditLogPage : public OrgStatePage
{
    Q_OBJECT

public:
    // The filter's value for "All actions"; any other is the action's enumerator.
    static constexpr int kAllActions = -1;

    OrgAuditLogPage(AuthSessionController &session,
                    OrgManagementService &service,
                    std::function<void()> signIn,
                    QWidget *parent = nullptr);
    ~OrgAuditLogPage() override;

    OrgAuditLogPageState &state() const { return *m_state; }
    ModalSelectField *filterField() const { return m_filter; }
    QListView *eventList() const { return m_list; }
    OrgAuditEventDelegate *eventDelegate() const { return m_delegate; }
    QPushButton *loadMoreButton() const { return m_loadMore; }
    PullToRefresh *pullToRefresh() const { return m_pull; }

private:
    void setupContent();
    void refresh();

    OrgAuditLogPageState *m_state = nullptr;
    QWidget *m_content = nullptr;
    ModalSelectField *m_filter = nullptr;
    QLabel *m_empty = nullptr;
    QListView *m_list = nullptr;
    OrgAuditEventModel *m_model = nullptr;
    OrgAuditEventDelegate *m_delegate = nullptr;
    PullToRefresh *m_pull = nullptr;
    QPushButton *m_loadMore = nullptr;
    CircularProgressIndicator *m_loadMoreSpinner = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refresh(); })};
};
