#include "features/marketplace/page/marketplace_confirm_dialog.h"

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

namespace {

constexpr int kMinWidth = 320;
constexpr int kMaxWidth = 420;

} // namespace

MarketplaceConfirmDialog::MarketplaceConfirmDialog(const Texts &texts, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"marketplace-confirm-dialog"_s);
    const VantleAppTheme &theme = ThemeScope::of(parent);
    setMinimumWidth(kMinWidth);
    setMaximumWidth(kMaxWidth);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(kPaddingXl, kPaddingXl, kPaddingXl, kPaddingL);
    outer->setSpacing(kPaddingM);
    auto *title = new QLabel(texts.title);
    title->setObjectName(u"marketplace-confirm-title"_s);
    title->setFont(theme.textTheme.headlineSmall.font());
    title->setWordWrap(true);
    outer->addWidget(title);
    auto *message = new QLabel(texts.message);
    message->setObjectName(u"marketplace-confirm-message"_s);
    message->setWordWrap(true);
    message->setProperty("tone", u"muted"_s);
    outer->addWidget(message);
    auto *actions = new QHBoxLayout;
    actions->setSpacing(kPaddingS);
    actions->addStretch(1);
    auto *later = new QPushButton(strings(parent).laterLabel());
    later->setObjectName(u"marketplace-confirm-later"_s);
    later->setProperty("variant", u"text"_s);
    later->setMinimumHeight(kControlHeight);
    connect(later, &QPushButton::clicked, this, [this] {
        if (AppNavigator *navigator = AppNavigator::of(this))
            navigator->pop(QVariant(false));
    });
    actions->addWidget(later);
    auto *confirm = new QPushButton(texts.confirm);
    confirm->setObjectName(u"marketplace-confirm-accept"_s);
    confirm->setMinimumHeight(kControlHeight);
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
    co_return answer.value_or(false);
}
