#pragma once

#include "features/billing/models/credit_lots.h"

#include "platform/scope_follower.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class AppClock;
class BillingTexts;
class QVBoxLayout;

// Explains the order in which the account's credits are spent and lists what is left of
// each grant and each purchased lot, with its expiry. A view over the summary's lots; it
// neither loads nor changes anything.
class CreditLotsCard : public QWidget
{
    Q_OBJECT

public:
    // One grant or lot: its title and its lines.
    struct Entry
    {
        QString title;
        QStringList lines;
        bool operator==(const Entry &) const = default;
    };

    // At most this long before the expiry, a date is marked as expiring soon.
    static constexpr qint64 kExpiringSoonMs = 7LL * 24 * 60 * 60 * 1000;

    CreditLotsCard(CreditLots lots, AppClock &clock, QWidget *parent = nullptr);

    // The label of a grant's kind or a lot's source; an unknown key as it is.
    static QString sourceLabel(const QString &key, const BillingTexts &texts);
    // x rounded to a whole number, grouped as the language writes numbers, and "credits".
    static QString amountText(double x, const BillingTexts &texts);
    static QString expiryText(const std::optional<QDateTime> &moment,
                              const BillingTexts &texts,
                              const QDateTime &now);
    // The order sentence and the rule on expiry.
    static QString orderText(bool bonusFirst, const BillingTexts &texts);
    // Grants first, then lots, each in the server's order.
    static QList<Entry>
    entriesFor(const CreditLots &lots, const BillingTexts &texts, const QDateTime &now);

private:
    void rebuild();

    CreditLots m_lots;
    AppClock &m_clock;
    QVBoxLayout *m_column = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { rebuild(); })};
};
