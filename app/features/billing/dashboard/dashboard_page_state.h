#pragma once

#include "features/billing/dashboard/dashboard_model_analytics.h"
#include "features/billing/dashboard/dashboard_summary.h"
#include "features/billing/dashboard/dashboard_token_scope.h"

#include "core/task_owner.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

class AppException;
class AuthSessionController;
class DashboardService;

// What the dashboard shows and loads: the summary, then the model analytics of the chosen
// scope. A failed refresh keeps the figures on screen; an analytics reply counts only while
// its scope is still chosen. When the signed-in account changes (another user, another
// organisation) the figures are cleared and loaded again, and replies started for the
// earlier account are dropped.
class DashboardPageState : public QObject
{
    Q_OBJECT

public:
    DashboardPageState(AuthSessionController &session,
                       DashboardService &service,
                       QObject *parent = nullptr);
    ~DashboardPageState() override;

    // Loads when someone is signed in, as the page does when it opens.
    void start();
    // The summary, then the analytics of the scope that results. Retry and pull to refresh.
    QCoro::Task<> load();
    // A tab: loads that scope's analytics, keeping the old ones until they arrive.
    void selectTokenScope(DashboardTokenScope scope);

    bool isSignedIn() const;
    bool isLoading() const { return m_loading; }
    bool isLoadingAnalytics() const { return m_loadingAnalytics; }
    DashboardTokenScope tokenScope() const { return m_tokenScope; }
    const std::optional<DashboardSummary> &summary() const { return m_summary; }
    const std::optional<DashboardModelAnalytics> &analytics() const { return m_analytics; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<QString> &analyticsError() const { return m_analyticsError; }

    // The chosen scope while sub-accounts have used tokens, else combined.
    DashboardTokenScope effectiveScope() const;
    bool hasSubaccountUsage() const;

    // The error's text without a leading "Exception: ".
    static QString friendlyError(const AppException &error);

Q_SIGNALS:
    void changed();

private:
    using Account = std::pair<QString, QString>;

    QCoro::Task<> loadModelAnalytics(DashboardTokenScope scope, bool showLoading);
    Account currentAccount() const;
    void followSession();

    AuthSessionController &m_session;
    DashboardService &m_service;
    bool m_loading = false;
    bool m_loadingAnalytics = false;
    DashboardTokenScope m_tokenScope = DashboardTokenScope::combined;
    std::optional<DashboardSummary> m_summary;
    std::optional<DashboardModelAnalytics> m_analytics;
    std::optional<QString> m_error;
    std::optional<QString> m_analyticsError;
    Account m_account;
    // A load ran for the current account.
    bool m_loadStarted = false;
    // Moves on with every change of account; a reply of an earlier one is dropped.
    quint64 m_accountGeneration = 0;
    TaskOwner m_tasks;
};
