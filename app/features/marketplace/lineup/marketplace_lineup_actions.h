#pragma once

#include <QWidget>

// The card's bottom row: the primary action takes the width left by the secondary one.
class MarketplaceLineupActions : public QWidget
{
    Q_OBJECT

public:
    explicit MarketplaceLineupActions(QWidget *primary,
                                      QWidget *secondary = nullptr,
                                      QWidget *parent = nullptr);
};
