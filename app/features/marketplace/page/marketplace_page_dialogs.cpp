/*
 * Answers the page state's questions by opening dialogs over the page and waiting for them. Each
 * method first looks whether the page still exists and, if not, gives the answer that stands for a
 * cancel, so the calling action simply ends. Nothing is remembered between calls, and no request
 * to the marketplace is made here.
 */
#include "features/marketplace/page/marketplace_page_dialogs.h"

#include "features/marketplace/page/marketplace_confirm_dialog.h"
#include "features/marketplace/page/marketplace_details_dialog.h"
#include "features/marketplace/page/marketplace_install_dialog.h"
#include "features/marketplace/page/marketplace_key_dialog.h"
#include "features/marketplace/page/marketplace_manage_dialog.h"
#include "features/marketplace/texts/marketplace_texts.h"

#include "platform/desktop/app_toast.h"

MarketplaceActionHost::~MarketplaceActionHost() = default;

MarketplacePageDialogs::MarketplacePageDialogs(QWidget *page, MarketplaceClipboard &clipboard)
    : m_page(page), m_clipboard(clipboard)
{}

QCoro::Task<> MarketplacePageDialogs::showDetails(MarketplaceApp app, QPointer<QWidget> anchor)
{
    // The pressed widget is preferred as context; if it was replaced meanwhile, the page serves.
    QWidget *context = anchor ? anchor.data() : m_page.data();
    if (!context)
        co_return;
    QCoro::Task<> shown = MarketplaceDetailsDialog::show(context, std::move(app));
    co_await std::move(shown);
}

// Gives true just for an explicit yes of the dialog; a page that is gone counts as a no, so
// nothing is bought or removed without an answer.
QCoro::Task<bool> MarketplacePageDialogs::confirm(Confirmation question)
{
    QWidget *page = m_page.data();
    if (!page)
        co_return false;
    // The texts are read when the question is asked, in the page's current language.
    const MarketplaceTexts texts = MarketplaceTexts::of(page);
    MarketplaceConfirmDialog::Texts asked;
    if (question == Confirmation::subscribe) {
        asked = {texts.subscribeTitle(), texts.subscribeText(), texts.primarySubscribe(), false};
    } else {
        asked = {texts.uninstallTitle(), texts.uninstallText(), texts.menuUninstall(), true};
    }
    QCoro::Task<bool> answer = MarketplaceConfirmDialog::ask(page, std::move(asked));
    const bool confirmed = co_await std::move(answer);
    co_return confirmed;
}

// No value means cancelled, which differs from an empty selection: the state goes on to install
// with the latter.
QCoro::Task<std::optional<MarketplaceModelSelections>>
MarketplacePageDialogs::chooseInstall(MarketplaceApp app,
                                      QList<MarketplaceModelSlot> modelSlots,
                                      QList<MarketplaceRuntimeModel> models)
{
    QWidget *page = m_page.data();
    if (!page)
        co_return std::nullopt;
    QCoro::Task<std::optional<MarketplaceModelSelections>> shown = MarketplaceInstallDialog::ask(
        page, std::move(app), std::move(modelSlots), std::move(models));
    std::optional<MarketplaceModelSelections> chosen = co_await std::move(shown);
    co_return chosen;
}

// Usage may be missing when its load failed; it is passed on as it is.
QCoro::Task<std::optional<MarketplaceSharedManageAction>>
MarketplacePageDialogs::chooseManage(MarketplaceApp app,
                                     std::optional<MarketplaceSharedAppUsage> usage)
{
    QWidget *page = m_page.data();
    if (!page)
        co_return std::nullopt;
    QCoro::Task<std::optional<MarketplaceSharedManageAction>> shown =
        MarketplaceManageDialog::ask(page, std::move(app), std::move(usage));
    std::optional<MarketplaceSharedManageAction> picked = co_await std::move(shown);
    co_return picked;
}

// The clipboard goes along by reference and has to outlive the open dialog.
QCoro::Task<> MarketplacePageDialogs::showKey(QString key)
{
    QWidget *page = m_page.data();
    if (!page)
        co_return;
    QCoro::Task<> shown = MarketplaceKeyDialog::show(page, std::move(key), m_clipboard);
    co_await std::move(shown);
}

void MarketplacePageDialogs::showError(const QString &message)
{
    // An error that arrives after the page is gone is dropped.
    if (m_page)
        AppToast::show(m_page, message, AppToastTone::error);
}
