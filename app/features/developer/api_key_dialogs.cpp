/*
 * Builds the dialogs for creating, revealing and revoking an API key and wraps each in a
 * coroutine. A content function creates the widget, whose buttons end the dialog through pop with
 * an optional value. The matching coroutine shows it, waits for that value and turns it into a
 * typed answer. Nothing here creates or revokes a key; the callers act on the answers.
 */
#include "features/developer/api_key_dialogs.h"
#include "features/developer/developer_texts.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "features/developer/developer_docs_views.h"
#include "platform/desktop/app_dialogs.h"
#include "platform/navigation/app_navigator.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

constexpr int kDialogWidth = 420;
constexpr int kIconSize = 18;

// Sets up what the dialogs share: name, minimum width, margins and title. The font comes from
// context, because the new dialog has no parent yet through which to find the theme.
QVBoxLayout *
dialogColumn(const QWidget *context, QWidget *dialog, const QString &name, const QString &title)
{
    dialog->setObjectName(name);
    dialog->setMinimumWidth(kDialogWidth);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(kPaddingXl, kPaddingXl, kPaddingXl, kPaddingL);
    column->setSpacing(kPaddingM);
    auto *heading = new QLabel(title);
    heading->setObjectName(name + u"-title"_s);
    heading->setFont(ThemeScope::of(context).textTheme.titleLarge.font());
    column->addWidget(heading);
    return column;
}

// A filled button gets no variant property, so it keeps the default button style.
QPushButton *actionButton(const QString &name, const QString &label, bool filled)
{
    auto *button = new QPushButton(label);
    button->setObjectName(name);
    if (!filled)
        button->setProperty("variant", u"text"_s);
    button->setMinimumHeight(kControlHeight);
    return button;
}

// Closes the dialog around from, handing value to whoever awaits it. Without a navigator nothing
// happens and the dialog stays open.
void pop(QWidget *from, std::optional<QVariant> value)
{
    if (AppNavigator *navigator = AppNavigator::of(from))
        navigator->pop(std::move(value));
}

QLineEdit *field(QVBoxLayout *column, const QString &name, const QString &label)
{
    auto *caption = new QLabel(label);
    column->addWidget(caption);
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setAccessibleName(label);
    // Ties the caption to its input, so a mnemonic in the caption moves focus there.
    caption->setBuddy(edit);
    column->addWidget(edit);
    return edit;
}

} // namespace

namespace ApiKeyDialogs {

// The dialog's result is a list of name and description, or no value on cancel. askCreate depends
// on that shape and order.
QWidget *createContent(const QWidget *context)
{
    const DeveloperTexts texts = DeveloperTexts::of(context);
    auto *dialog = new QWidget;
    QVBoxLayout *column =
        dialogColumn(context, dialog, u"api-key-create-dialog"_s, texts.keysNewKey());
    QLineEdit *name = field(column, u"api-key-name-field"_s, texts.keysKeyName());
    QLineEdit *description = field(column, u"api-key-description-field"_s, texts.keysDescription());
    auto *actions = new QHBoxLayout;
    actions->addStretch();
    QPushButton *cancel = actionButton(u"api-key-create-cancel"_s, texts.keysCancel(), false);
    QPushButton *create = actionButton(u"api-key-create-confirm"_s, texts.keysCreate(), true);
    actions->addWidget(cancel);
    actions->addWidget(create);
    column->addLayout(actions);
    // An empty optional, not an empty list: askCreate reads it as cancelled.
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { pop(dialog, {}); });
    // Shared by the button and the Enter key. A name of spaces only trims to nothing and leaves
    // the dialog open; the description may be empty. "  build  " is passed on as "build".
    const auto confirm = [dialog, name, description] {
        const QString trimmed = name->text().trimmed();
        if (trimmed.isEmpty())
            return;
        pop(dialog, QVariant(QStringList{trimmed, description->text().trimmed()}));
    };
    QObject::connect(create, &QPushButton::clicked, dialog, confirm);
    // Only the name field confirms on Enter; the description field has no such connection.
    QObject::connect(name, &QLineEdit::returnPressed, dialog, confirm);
    // Focus lands once the dialog is on screen.
    QTimer::singleShot(0, name, [name] { name->setFocus(Qt::PopupFocusReason); });
    return dialog;
}

QCoro::Task<std::optional<ApiKeysPageState::CreateInput>> askCreate(QWidget *context)
{
    QWidget *dialog = createContent(context);
    QCoro::Task<std::optional<QStringList>> shown = showAppDialog<QStringList>(context, dialog);
    const std::optional<QStringList> result = co_await std::move(shown);
    // A dialog closed without a value ends here too, and the size check guards the two reads
    // below.
    if (!result || result->size() != 2)
        co_return std::nullopt;
    co_return ApiKeysPageState::CreateInput{result->at(0), result->at(1)};
}

// Takes the key by value, so its text can be moved out into the label.
QWidget *revealContent(const QWidget *context, CreatedApiKey key)
{
    const DeveloperTexts texts = DeveloperTexts::of(context);
    auto *dialog = new QWidget;
    QVBoxLayout *column =
        dialogColumn(context, dialog, u"api-key-reveal-dialog"_s, texts.keysKeyCreated());
    auto *notice = new QLabel(texts.keysSaveNow());
    notice->setWordWrap(true);
    column->addWidget(notice);
    auto *secret = new QLabel;
    secret->setObjectName(u"api-key-reveal-key"_s);
    // Shows the key character for character, with nothing read as markup.
    secret->setTextFormat(Qt::PlainText);
    secret->setWordWrap(true);
    // The key can also be selected and copied by hand, without the button.
    secret->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    secret->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The label holds the only copy; the dialog's end takes it away.
    secret->setText(std::exchange(key.key, QString()));
    column->addWidget(secret);
    auto *actions = new QHBoxLayout;
    QPushButton *copy = actionButton(u"api-key-reveal-copy"_s, texts.keysCopyKey(), false);
    copy->setIcon(DeveloperDocsViews::sectionIcon(u"#copy"_s, context, kIconSize));
    QPushButton *saved = actionButton(u"api-key-reveal-done"_s, texts.keysSavedIt(), true);
    actions->addWidget(copy);
    actions->addStretch();
    actions->addWidget(saved);
    column->addLayout(actions);
    // Reads the key from the label at the moment of the click, so the lambda holds no copy of its
    // own. The dialog stays open after copying, and the button can be used again.
    QObject::connect(copy, &QPushButton::clicked, dialog, [copy, secret, texts] {
        QGuiApplication::clipboard()->setText(secret->text());
        copy->setText(texts.keysCopied());
        copy->setIcon(DeveloperDocsViews::sectionIcon(u"#check"_s, copy, kIconSize));
    });
    // Ends without a value; reveal only waits for the end.
    QObject::connect(saved, &QPushButton::clicked, dialog, [dialog] { pop(dialog, {}); });
    return dialog;
}

// The task finishes when the dialog ends, however it was closed, and the result is dropped.
// Callers can await it to go on only after the key has been shown.
QCoro::Task<> reveal(QWidget *context, CreatedApiKey key)
{
    QWidget *dialog = revealContent(context, std::move(key));
    QCoro::Task<std::optional<QVariant>> shown = showAppDialog(context, dialog);
    co_await std::move(shown);
}

QWidget *revokeContent(const QWidget *context)
{
    const DeveloperTexts texts = DeveloperTexts::of(context);
    auto *dialog = new QWidget;
    QVBoxLayout *column =
        dialogColumn(context, dialog, u"api-key-revoke-dialog"_s, texts.keysRevoke());
    auto *question = new QLabel(texts.keysRevokeQuestion());
    question->setWordWrap(true);
    column->addWidget(question);
    auto *actions = new QHBoxLayout;
    actions->addStretch();
    QPushButton *cancel = actionButton(u"api-key-revoke-cancel"_s, texts.keysCancel(), false);
    QPushButton *revoke = actionButton(u"api-key-revoke-confirm"_s, texts.keysRevoke(), true);
    actions->addWidget(cancel);
    actions->addWidget(revoke);
    column->addLayout(actions);
    // Answers an explicit false, where cancelling the create dialog gives no value.
    QObject::connect(
        cancel, &QPushButton::clicked, dialog, [dialog] { pop(dialog, QVariant(false)); });
    QObject::connect(
        revoke, &QPushButton::clicked, dialog, [dialog] { pop(dialog, QVariant(true)); });
    return dialog;
}

// Yields true only when the confirm button was pressed.
QCoro::Task<bool> confirmRevoke(QWidget *context)
{
    QWidget *dialog = revokeContent(context);
    QCoro::Task<std::optional<bool>> shown = showAppDialog<bool>(context, dialog);
    const std::optional<bool> answer = co_await std::move(shown);
    // A dialog that ends without an answer counts as no, so closing it by another way never
    // confirms.
    co_return answer.value_or(false);
}

} // namespace ApiKeyDialogs
