/*
 * Asks whether something should be deleted and gives the answer to a waiting coroutine. ask()
 * builds the widget, shows it as an app dialog and suspends; each button pops the navigator with
 * false or true, and that value becomes the answer. Closing the dialog without a value counts as a
 * refusal.
 */
#include "features/studio/studio_confirm_dialog.h"

#include "features/studio/texts/studio_texts.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/desktop/app_dialogs.h"
#include "platform/navigation/app_navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

StudioConfirmDialog::StudioConfirmDialog(QWidget *context,
                                         const QString &title,
                                         const QString &message,
                                         bool confirmEnabled,
                                         QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"studio-confirm-dialog"_s);
    // Texts and fonts are looked up from context, because ask() builds the dialog without a parent
    // and it has no surroundings of its own yet.
    const StudioTexts texts(strings(context));
    auto *heading = new QLabel(title, this);
    heading->setFont(ThemeScope::of(context).textTheme.titleLarge.font());
    auto *text = new QLabel(message, this);
    text->setObjectName(u"studio-confirm-message"_s);
    // The message is shown literally, so angle brackets in it are not taken for markup.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    auto *cancel = new QPushButton(texts.cancelLabel(), this);
    cancel->setObjectName(u"studio-confirm-cancel"_s);
    cancel->setProperty("variant", u"text"_s);
    auto *confirm = new QPushButton(texts.deleteLabel(), this);
    confirm->setObjectName(u"studio-confirm-delete"_s);
    confirm->setEnabled(confirmEnabled);
    connect(cancel, &QPushButton::clicked, this, [this] {
        // The navigator is looked up at the click, when the dialog is on screen, and not during
        // construction, when it may have no parent.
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
    column->addWidget(heading);
    column->addWidget(text);
    column->addLayout(buttons);
    setMinimumWidth(380);
    setMaximumWidth(520);
}

QCoro::Task<bool>
StudioConfirmDialog::ask(QWidget *context, QString title, QString message, bool confirmEnabled)
{
    auto *dialog = new StudioConfirmDialog(context, title, message, confirmEnabled);
    QCoro::Task<std::optional<bool>> shown = showAppDialog<bool>(context, dialog, {});
    const std::optional<bool> answer = co_await std::move(shown);
    // Only an explicit true allows the deletion; no answer becomes false.
    co_return answer.value_or(false);
}
