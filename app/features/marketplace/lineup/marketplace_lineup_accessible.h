#pragma once

#include <QAccessibleWidget>

// How the painted pieces of the lineup appear to screen readers: the rating and the status
// pill as one text each (their accessible names), the card as a group.
class MarketplaceLineupAccessible : public QAccessibleWidget
{
public:
    MarketplaceLineupAccessible(QWidget *widget, QAccessible::Role role);

    QString text(QAccessible::Text kind) const override;

    // Installs the factory once; every piece calls it when it is made.
    static void install();
};
