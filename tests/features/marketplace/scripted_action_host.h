/*
 * Answers the marketplace's questions without a dialog: each override appends a line to calls and
 * finishes with a preset answer, or with none where the method has nothing to return. The two
 * choosers also keep the lists or usage they were given, so a test can check what would have been
 * shown. Set the answers before starting the action.
 */
#pragma once

#include "features/marketplace/page/marketplace_action_host.h"

#include <QStringList>

#include <optional>

// Answers the marketplace's app actions as a user would, and writes down what it was asked:
// "details", "confirm subscribe", "confirm uninstall", "install", "manage", "key <key>",
// "error <message>".
class ScriptedActionHost final : public MarketplaceActionHost
{
public:
    QCoro::Task<> showDetails(MarketplaceApp app, QPointer<QWidget>) override
    {
        // For the id "app-a0" the entry reads "details app-a0".
        calls.append(QStringLiteral("details ") + app.id);
        co_return;
    }

    QCoro::Task<bool> confirm(Confirmation question) override
    {
        calls.append(question == Confirmation::subscribe ? QStringLiteral("confirm subscribe")
                                                         : QStringLiteral("confirm uninstall"));
        // An empty confirmAnswer ends as false, the same as a refusal.
        co_return confirmAnswer.value_or(false);
    }

    QCoro::Task<std::optional<MarketplaceModelSelections>>
    chooseInstall(MarketplaceApp,
                  QList<MarketplaceModelSlot> modelSlots,
                  QList<MarketplaceRuntimeModel> models) override
    {
        calls.append(QStringLiteral("install"));
        shownSlots = modelSlots;
        shownModels = models;
        co_return installAnswer;
    }

    QCoro::Task<std::optional<MarketplaceSharedManageAction>>
    chooseManage(MarketplaceApp, std::optional<MarketplaceSharedAppUsage> usage) override
    {
        calls.append(QStringLiteral("manage"));
        shownUsage = usage;
        co_return manageAnswer;
    }

    QCoro::Task<> showKey(QString key) override
    {
        calls.append(QStringLiteral("key ") + key);
        co_return;
    }

    void showError(const QString &message) override
    {
        calls.append(QStringLiteral("error ") + message);
    }

    QStringList calls;
    // None: dismissed.
    std::optional<bool> confirmAnswer = true;
    // Empty unless a test sets it, so by default the install chooser returns no selections.
    std::optional<MarketplaceModelSelections> installAnswer;
    std::optional<MarketplaceSharedManageAction> manageAnswer;
    // Overwritten by each chooseInstall(), so they show the latest call only.
    QList<MarketplaceModelSlot> shownSlots;
    QList<MarketplaceRuntimeModel> shownModels;
    std::optional<MarketplaceSharedAppUsage> shownUsage;
};
