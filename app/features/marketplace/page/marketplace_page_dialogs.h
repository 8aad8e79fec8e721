/*
 * Declares the page's side of the action host, which lets the page state ask questions without
 * knowing widgets; the state waits for the returned tasks.
 */
#pragma once

#include "features/marketplace/page/marketplace_action_host.h"

#include <QPointer>
#include <QWidget>

class MarketplaceClipboard;

// The marketplace page's answers to its app actions: its dialogs opened over the page, and
// error toasts over its navigator.
class MarketplacePageDialogs final : public MarketplaceActionHost
{
public:
    MarketplacePageDialogs(QWidget *page, MarketplaceClipboard &clipboard);

    QCoro::Task<> showDetails(MarketplaceApp app, QPointer<QWidget> anchor) override;
    QCoro::Task<bool> confirm(Confirmation question) override;
    QCoro::Task<std::optional<MarketplaceModelSelections>>
    chooseInstall(MarketplaceApp app,
                  QList<MarketplaceModelSlot> modelSlots,
                  QList<MarketplaceRuntimeModel> models) override;
    QCoro::Task<std::optional<MarketplaceSharedManageAction>>
    chooseManage(MarketplaceApp app, std::optional<MarketplaceSharedAppUsage> usage) override;
    QCoro::Task<> showKey(QString key) override;
    void showError(const QString &message) override;

private:
    // Clears itself when the page is destroyed, which can happen while an action waits.
    QPointer<QWidget> m_page;
    // Not owned; it has to outlive this object and its open dialogs.
    MarketplaceClipboard &m_clipboard;
};
