#pragma once

#include "features/marketplace/catalog/marketplace_app.h"
#include "features/marketplace/catalog/marketplace_shared_app_usage.h"
#include "features/marketplace/page/marketplace_shared_manage_action.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <optional>

class MarketplaceTexts;
class QPushButton;

// The manage dialog of a subscribed shared app: its hostname, this period's usage when it
// loaded, and unsubscribe, rotate key and close, in that order.
class MarketplaceManageDialog : public QWidget
{
    Q_OBJECT

public:
    struct UsageRow
    {
        QString label;
        QString value;
        bool operator==(const UsageRow &) const = default;
    };

    MarketplaceManageDialog(const MarketplaceApp &app,
                            const std::optional<MarketplaceSharedAppUsage> &usage,
                            QWidget *parent);

    // Pricing, free usage (only with a quota above 0), calls and the period's charge.
    static QList<UsageRow> usageRows(const MarketplaceSharedAppUsage &usage,
                                     const MarketplaceTexts &texts);

    // The action picked, none on "Close" or a click beside.
    static QCoro::Task<std::optional<MarketplaceSharedManageAction>>
    ask(QWidget *context, MarketplaceApp app, std::optional<MarketplaceSharedAppUsage> usage);
};
