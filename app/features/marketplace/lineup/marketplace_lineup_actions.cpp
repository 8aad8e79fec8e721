/*
 * Lays out up to two action widgets in a padded row, adding them to the layout so that they become
 * children of this widget.
 */
#include "features/marketplace/lineup/marketplace_lineup_actions.h"

#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPadding = 16;
constexpr int kGap = 8;

} // namespace

MarketplaceLineupActions::MarketplaceLineupActions(QWidget *primary,
                                                   QWidget *secondary,
                                                   QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"marketplace-lineup-actions"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kPadding, 0, kPadding, kPadding);
    row->setSpacing(kGap);
    // Stretch 1 against 0 hands spare width to the primary; either may be null and is then left
    // out.
    if (primary != nullptr)
        row->addWidget(primary, 1);
    if (secondary != nullptr)
        row->addWidget(secondary, 0);
}
