/*
 * Shows a question with two buttons and turns the outcome into a bool. Each button pops the
 * navigator with its own result, and ask awaits that result through showAppDialog, so the widget
 * stores no answer itself.
 */
#include "features/image/page/image_confirm_dialog.h"

#include "core/theme/theme_scope.h"
#include "platform/desktop/app_dialogs.h"
#include "platform/navigation/app_navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ImageConfirmDialog::ImageConfirmDialog(const Texts &texts, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"image-confirm-dialog"_s);
    auto *title = new QLabel(texts.title, this);
    title->setFont(ThemeScope::of(this).textTheme.titleLarge.font());
    auto *message = new QLabel(texts.message, this);
    message->setWordWrap(true);
    auto *cancel = new QPushButton(texts.cancel, this);
    cancel->setObjectName(u"image-confirm-cancel"_s);
    auto *confirm = new QPushButton(texts.confirm, this);
    confirm->setObjectName(u"image-confirm-accept"_s);
    // The navigator is looked up at the click, not in the constructor, because ask creates the
    // dialog without a parent and it has no place in the page tree yet. With no navigator the
    // click does nothing.
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (AppNavigator *navigator = AppNavigator::of(this))
            navigator->pop(QVariant(false));
    });
    connect(confirm, &QPushButton::clicked, this, [this] {
        if (AppNavigator *navigator = AppNavigator::of(this))
            navigator->pop(QVariant(true));
    });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(14);
    column->addWidget(title);
    column->addWidget(message);
    column->addLayout(buttons);
    setMinimumWidth(360);
}

QCoro::Task<bool> ImageConfirmDialog::ask(QWidget *context, Texts texts)
{
    auto *dialog = new ImageConfirmDialog(texts);
    QCoro::Task<std::optional<bool>> shown = showAppDialog<bool>(context, dialog, {});
    const std::optional<bool> answer = co_await std::move(shown);
    // An empty result means that neither button gave an answer, and counts as a refusal.
    co_return answer.value_or(false);
}
