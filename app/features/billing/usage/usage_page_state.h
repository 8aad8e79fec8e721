#pragma once

#include "features/billing/usage/usage_range.h"
#include "features/billing/usage/usage_range_preset.h"
#include "features/billing/usage/usage_summary.h"
#include "features/billing/usage/usage_transaction.h"

#include "core/task_owner.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class AppClock;
class AuthSessionController;
class UsageService;

// What the usage page shows and loads: the summary and one page of transactions of a range
// of UTC days, and the CSV export. A result counts only for the range (and page) it was
// asked for, and only for the account that was current when it was asked.
class UsagePageState : public QObject
{
    Q_OBJECT

public:
    // Where to write the CSV, suggesting a name; none when the user cancels.
    using SaveLocation = std::function<QCoro::Task<std::optional<QString>>(QString suggested)>;
    enum class ExportOutcome { busy, cancelled, saved, failed };

    // A failed summary load: the billing-required text, or the failure's own message.
    struct SummaryFailure
    {
        bool billingRequired = false;
        QString message;
    };

    UsagePageState(AuthSessionController &session,
                   UsageService &service,
                   AppClock &clock,
                   QObject *parent = nullptr);
    ~UsagePageState() override;

    // Loads the last seven days when someone is signed in, as the page does when it opens.
    void start();
    bool isSignedIn() const;

    // The preset's days, today being the UTC date of this moment.
    UsageRange resolvePreset(UsageRangePreset preset) const;
    void selectPreset(UsageRangePreset preset);
    // Both loads together; with clear, what was shown goes first.
    QCoro::Task<> reloadRange(bool clear);
    void changeRecentPage(int page);
    QCoro::Task<ExportOutcome> exportCsv(SaveLocation saveLocation);
    // "usage-<from>-<to>.csv"
    QString suggestedFileName() const;

    const UsageRange &range() const { return m_range; }
    const std::optional<UsageSummary> &summary() const { return m_summary; }
    const std::optional<SummaryFailure> &summaryError() const { return m_summaryError; }
    bool isLoadingSummary() const { return m_loadingSummary; }
    const QList<UsageTransaction> &transactions() const { return m_transactions; }
    bool transactionsFailed() const { return m_transactionsFailed; }
    bool isLoadingTransactions() const { return m_loadingTransactions; }
    int page() const { return m_page; }
    bool hasNextPage() const { return m_hasNextPage; }
    bool isExporting() const { return m_exporting; }

Q_SIGNALS:
    void changed();

private:
    using Account = std::pair<QString, QString>;

    QCoro::Task<> loadSummary(bool clear);
    QCoro::Task<> loadRecentTransactions(bool clear);
    Account currentAccount() const;

    AuthSessionController &m_session;
    UsageService &m_service;
    AppClock &m_clock;
    UsageRange m_range;
    std::optional<UsageSummary> m_summary;
    std::optional<SummaryFailure> m_summaryError;
    bool m_loadingSummary = false;
    QList<UsageTransaction> m_transactions;
    bool m_transactionsFailed = false;
    bool m_loadingTransactions = false;
    int m_page = 1;
    bool m_hasNextPage = false;
    bool m_exporting = false;
    // Which load of each kind is the newest, for a loading flag that a dropped result ends.
    quint64 m_summaryLoads = 0;
    quint64 m_transactionLoads = 0;
    TaskOwner m_tasks;
};
