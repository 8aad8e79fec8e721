#pragma once

#include "features/marketplace/catalog/marketplace_app.h"
#include "features/marketplace/catalog/marketplace_model_slot.h"
#include "features/marketplace/catalog/marketplace_runtime_model.h"
#include "features/marketplace/catalog/marketplace_shared_app_usage.h"
#include "features/marketplace/page/marketplace_shared_manage_action.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

// What the app actions of the marketplace ask of the screen: the dialogs they open and the
// toasts they raise. The page answers with its dialogs; tests answer as a user would. The
// tasks must not need the host once they resumed: the page may be gone by then.
class MarketplaceActionHost
{
public:
    enum class Confirmation { subscribe, uninstall };

    virtual ~MarketplaceActionHost();

    virtual QCoro::Task<> showDetails(MarketplaceApp app, QPointer<QWidget> anchor) = 0;
    // True only when confirmed; a dismissed question is false.
    virtual QCoro::Task<bool> confirm(Confirmation question) = 0;
    // The selections, or none when the user cancelled.
    virtual QCoro::Task<std::optional<MarketplaceModelSelections>>
    chooseInstall(MarketplaceApp app,
                  QList<MarketplaceModelSlot> modelSlots,
                  QList<MarketplaceRuntimeModel> models) = 0;
    virtual QCoro::Task<std::optional<MarketplaceSharedManageAction>>
    chooseManage(MarketplaceApp app, std::optional<MarketplaceSharedAppUsage> usage) = 0;
    // Completes when the key dialog closes.
    virtual QCoro::Task<> showKey(QString key) = 0;
    virtual void showError(const QString &message) = 0;
};
