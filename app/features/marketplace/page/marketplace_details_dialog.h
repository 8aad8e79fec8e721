#pragma once

#include "features/marketplace/catalog/marketplace_app.h"

#include <QCoroTask>
#include <QWidget>

// An app's details: its name, category, pricing and publisher chips, its long text and its
// capabilities, with a close button; 280 to 384 wide, at most 420 high, scrolling inside.
class MarketplaceDetailsDialog : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMinWidth = 280;
    static constexpr int kMaxWidth = 384;
    static constexpr int kMaxHeight = 420;

    explicit MarketplaceDetailsDialog(const MarketplaceApp &app, QWidget *parent = nullptr);

    // The pricing chip's text: "Pay as you go" for "payg" in any case, else the mode upper-cased.
    static QString pricingText(const QString &pricingMode, const QString &payAsYouGo);

    // Opens it anchored to anchor; completes when it closes.
    static QCoro::Task<> show(QWidget *anchor, MarketplaceApp app);
};
