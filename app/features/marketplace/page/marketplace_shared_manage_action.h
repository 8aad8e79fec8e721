#pragma once

#include <QHash>
#include <QMetaType>
#include <QString>

// What the manage dialog of a subscribed shared app hands back.
enum class MarketplaceSharedManageAction { rotateKey, unsubscribe };

// "MarketplaceSharedManageAction.rotateKey" and so on.
QString toText(MarketplaceSharedManageAction action);

// The install dialog's choice: each slot's env to the chosen model's name.
using MarketplaceModelSelections = QHash<QString, QString>;

Q_DECLARE_METATYPE(MarketplaceSharedManageAction)
