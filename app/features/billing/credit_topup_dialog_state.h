#pragma once

#include "features/billing/credit_topup_request.h"

#include "core/app_clock.h"
#include "core/json.h"
#include "core/task_owner.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

class BillingService;

// What the credit-pack dialog shows and does: the tiers, the chosen tier, the amount, the
// server's estimate for it and the last failure. Only the newest preview counts: edits within
// the debounce send one request, and a reply for an amount that was replaced changes nothing.
// Destroying the state (closing the dialog) drops every later reply.
class CreditTopupDialogState : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kPreviewDebounce{300};

    CreditTopupDialogState(BillingService &service, AppClock &clock, QObject *parent = nullptr);
    ~CreditTopupDialogState() override;

    // Loads the tiers (as when the dialog opens).
    void load();
    // The user typed text into the amount field.
    void editAmount(const QString &text);
    // The user chose the tier at index: its minimum becomes the amount.
    void selectTier(int index);
    // Loads the tiers again while there are none, else asks for the estimate again.
    void retry();

    // None until the first load succeeded.
    const std::optional<QList<Json>> &tiers() const { return m_tiers; }
    int selectedTier() const { return m_selectedTier; }
    const QString &amountText() const { return m_amountText; }
    const std::optional<Json> &preview() const { return m_preview; }
    const std::optional<QString> &error() const { return m_error; }
    bool isLoading() const { return m_loading; }

    // The amount read from its text, or none.
    std::optional<Json> value() const;
    // The amount lies within the chosen tier and has at most two decimals.
    bool isValid() const;
    // The estimate is in, purchasable, and nothing is loading or failed.
    bool canContinue() const;
    // The result of "Continue to payment" with couponText from the coupon field.
    CreditTopupRequest request(const QString &couponText) const;

    // A number typed into the amount field: digits, optionally a point and more digits. An
    // integer without a point, a real with one.
    static std::optional<Json> parseAmount(const QString &text);
    // Whether amount (a JSON number) lies within tier's bounds and 100 times it is whole to
    // 0.000001.
    static bool isValidAmount(const Json &amount, const Json &tier);

Q_SIGNALS:
    void changed();

private:
    const Json *currentTier() const;
    void setAmountFromTier();
    void queuePreview();
    QCoro::Task<> runLoad();
    QCoro::Task<> runPreview(Json amount, quint64 number);

    BillingService &m_service;
    AppClock &m_clock;
    std::optional<QList<Json>> m_tiers;
    std::optional<Json> m_preview;
    int m_selectedTier = 0;
    quint64 m_previewRequest = 0;
    QString m_amountText;
    std::optional<QString> m_error;
    bool m_loading = true;
    AppClock::Timer m_previewTimer;
    TaskOwner m_tasks;
};
