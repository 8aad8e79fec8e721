/*
 * Asks a yes-or-no question and hands the answer to a waiting coroutine. ask() builds the dialog
 * and shows it; each button pops the navigator with a bool, which ends the wait. The dialog keeps
 * no answer itself, so the popped value is the only path from a click to the caller.
 */
#include "features/marketplace/page/marketplace_confirm_dialog.h"

#include "features/marketplace/page/marketplace_dialog_frame.h"

#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/desktop/app_dialogs.h"
#include "platform/navigation/app_navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

MarketplaceConfirmDialog::MarketplaceConfirmDialog(const Texts &texts, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"marketplace-confirm-dialog"_s);
    const VantleAppTheme &theme = ThemeScope::of(parent);
    QVBoxLayout *outer =
        MarketplaceDialogFrame::column(this, parent, texts.title, u"marketplace-confirm-title"_s);
    auto *message = new QLabel(texts.message);
    message->setObjectName(u"marketplace-confirm-message"_s);
    message->setWordWrap(true);
    message->setProperty("tone", u"muted"_s);
    outer->addWidget(message);
    auto *actions = new QHBoxLayout;
    actions->setSpacing(kPaddingS);
    actions->addStretch(1);
    auto *later = MarketplaceDialogFrame::button(
        strings(parent).laterLabel(), u"marketplace-confirm-later"_s, true);
    // The navigator is looked up at the click, from the dialog's place in the widget tree at that
    // moment. Without one, the click does nothing.
    connect(later, &QPushButton::clicked, this, [this] {
        if (AppNavigator *navigator = AppNavigator::of(this))
            navigator->pop(QVariant(false));
    });
    actions->addWidget(later);
    auto *confirm =
        MarketplaceDialogFrame::button(texts.confirm, u"marketplace-confirm-accept"_s, false);
    // %1 appears twice, so one argument colours both background and border; %2 is the text colour
    // made to be read on it. Other questions keep the frame's plain button style.
    if (texts.destructive)
        confirm->setStyleSheet(
            u"QPushButton { background: %1; color: %2; border-color: %1; }"_s.arg(
                theme.scheme.error.name(), theme.scheme.onError.name()));
    connect(confirm, &QPushButton::clicked, this, [this] {
        if (AppNavigator *navigator = AppNavigator::of(this))
            navigator->pop(QVariant(true));
    });
    actions->addWidget(confirm);
    outer->addLayout(actions);
}

QCoro::Task<bool> MarketplaceConfirmDialog::ask(QWidget *context, Texts texts)
{
    auto *dialog = new MarketplaceConfirmDialog(texts, context);
    AppDialogOptions options;
    options.name = u"marketplace-confirm"_s;
    QCoro::Task<std::optional<bool>> shown =
        showAppDialog<bool>(context, dialog, std::move(options));
    const std::optional<bool> answer = co_await std::move(shown);
    // An empty optional means the dialog closed without an answer; it becomes false, so an action
    // goes ahead only after an explicit confirmation.
    co_return answer.value_or(false);
}
