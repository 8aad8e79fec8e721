/*
 * Asks the modal questions about studio assets: whether to remove one, which voice to take and
 * which style preset to take. Each is a coroutine that builds its widgets, shows them and waits
 * until the dialog closes. The buttons answer by popping the navigator with a value, which becomes
 * the result of the awaited call; closing without a value counts as cancelling. The two choices
 * share chooseOne and differ in their texts, their options and whether a description follows the
 * selection.
 */
#include "features/studio/studio_asset_dialogs.h"

#include "features/studio/texts/studio_workflow_texts.h"

#include "core/json.h"
#include "core/theme/theme_scope.h"
#include "platform/desktop/app_dialogs.h"
#include "platform/desktop/modal_select_field.h"
#include "platform/navigation/app_navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A row that is not a map gives empty text and never reaches value(), which works on maps only.
QString field(const Json &row, const char *key)
{
    return row.is_object() ? JsonRead::toString(row.value(key, Json())) : QString();
}

// An invalid value closes the dialog without a result: the cancel button of chooseOne passes {}
// for this, while the removal question passes false and true.
QPushButton *
closingButton(QWidget *dialog, const QString &label, const QString &key, const QVariant &value)
{
    auto *button = new QPushButton(label, dialog);
    button->setObjectName(key);
    // The navigator is looked up at the click, because the dialog is not shown yet when the button
    // is made. Without a navigator the click does nothing.
    QObject::connect(button, &QPushButton::clicked, dialog, [button, value] {
        if (AppNavigator *navigator = AppNavigator::of(button))
            value.isValid() ? navigator->pop(value) : navigator->pop();
    });
    return button;
}

// A dialog with the title, a body 480 wide and the actions row; body gets the rest.
QWidget *dialogFrame(QWidget *context,
                     const QString &name,
                     const QString &title,
                     QVBoxLayout *&body,
                     QHBoxLayout *&actions)
{
    // Created without a parent; the caller passes it on to showAppDialog or showAppDialogValue.
    // context serves here only for the heading's font.
    auto *dialog = new QWidget;
    dialog->setObjectName(name);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(14);
    auto *heading = new QLabel(title, dialog);
    heading->setFont(ThemeScope::of(context).textTheme.titleLarge.font());
    column->addWidget(heading);
    // A short body: its fixed width, without a scroll view of its own.
    auto *content = new QWidget(dialog);
    content->setFixedWidth(480);
    body = new QVBoxLayout(content);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(12);
    column->addWidget(content, 1);
    actions = new QHBoxLayout;
    // The stretch comes first, so buttons added later gather at the trailing end, in the order
    // they are added.
    actions->addStretch(1);
    column->addLayout(actions);
    return dialog;
}

// One choice among options by a select field, confirmed by the action; describe, when given,
// gives the text under the field for the chosen value.
QCoro::Task<std::optional<QString>> chooseOne(QWidget *context,
                                              const QString &name,
                                              const QString &title,
                                              const QString &label,
                                              const QString &confirm,
                                              QList<ModalSelectOption> options,
                                              std::function<QString(const QString &)> describe)
{
    const StudioWorkflowTexts texts = StudioWorkflowTexts::of(context);
    QVBoxLayout *body = nullptr;
    QHBoxLayout *actions = nullptr;
    QWidget *dialog = dialogFrame(context, name, title, body, actions);
    auto *select = new ModalSelectField(dialog);
    select->setObjectName(name + u"-field"_s);
    select->setLabel(label);
    select->setOptions(options);
    body->addWidget(select);
    auto *description = new QLabel(dialog);
    description->setObjectName(name + u"-description"_s);
    // By default a QLabel guesses whether its text is rich text; as plain text, markup in a
    // description is shown literally.
    description->setTextFormat(Qt::PlainText);
    description->setWordWrap(true);
    description->setProperty("tone", u"muted"_s);
    description->hide();
    body->addWidget(description);
    body->addStretch(1);
    QPushButton *cancel = closingButton(dialog, texts.editCancel(), name + u"-cancel"_s, {});
    cancel->setProperty("variant", u"text"_s);
    auto *adopt = new QPushButton(confirm, dialog);
    adopt->setObjectName(name + u"-adopt"_s);
    // Disabled until a valid option is chosen, so this button cannot close the dialog without a
    // choice.
    adopt->setEnabled(false);
    QObject::connect(adopt, &QPushButton::clicked, dialog, [adopt, select] {
        if (AppNavigator *navigator = AppNavigator::of(adopt))
            navigator->pop(select->value());
    });
    // Writes the choice into the field, where the adopt button reads it at the click. An invalid
    // value disables that button again and hides the description.
    select->setOnChanged([select, adopt, description, describe](const QVariant &value) {
        select->setValue(value);
        adopt->setEnabled(value.isValid());
        // chooseStudioVoice passes no describe, so its description label stays hidden.
        if (describe) {
            description->setText(describe(value.toString()));
            description->setVisible(value.isValid());
        }
    });
    actions->addWidget(cancel);
    actions->addWidget(adopt);
    QCoro::Task<std::optional<QVariant>> shown = showAppDialogValue(context, dialog);
    const std::optional<QVariant> picked = co_await std::move(shown);
    // A dialog closed without an answer and one closed with an invalid value both count as no
    // choice.
    if (!picked || !picked->isValid())
        co_return std::nullopt;
    co_return picked->toString();
}

} // namespace

QCoro::Task<bool> askStudioAssetRemoval(QWidget *context)
{
    const StudioWorkflowTexts texts = StudioWorkflowTexts::of(context);
    QVBoxLayout *body = nullptr;
    QHBoxLayout *actions = nullptr;
    QWidget *dialog = dialogFrame(
        context, u"studio-asset-remove-dialog"_s, texts.assetRemoveTitle(), body, actions);
    auto *message = new QLabel(texts.assetRemoveMessage(), dialog);
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    body->addWidget(message);
    QPushButton *cancel =
        closingButton(dialog, texts.editCancel(), u"studio-asset-remove-cancel"_s, false);
    cancel->setProperty("variant", u"text"_s);
    actions->addWidget(cancel);
    actions->addWidget(
        closingButton(dialog, texts.assetRemoveConfirm(), u"studio-asset-remove-confirm"_s, true));
    QCoro::Task<std::optional<bool>> shown = showAppDialog<bool>(context, dialog);
    const std::optional<bool> answer = co_await std::move(shown);
    // Cancel answers false and a dialog closed in another way may give no answer; both end as
    // false, so the caller needs no third case.
    co_return answer.value_or(false);
}

QCoro::Task<std::optional<QString>> chooseStudioVoice(QWidget *context, QList<Json> voices)
{
    const StudioWorkflowTexts texts = StudioWorkflowTexts::of(context);
    QList<ModalSelectOption> options;
    // The id becomes the result of the dialog and the display name is what the user sees.
    for (const Json &voice : voices)
        options.append(
            ModalSelectOption::of(field(voice, "catalogVoiceId"), field(voice, "displayName")));
    co_return co_await chooseOne(context,
                                 u"studio-voice-dialog"_s,
                                 texts.voiceDialogTitle(),
                                 texts.voiceField(),
                                 texts.voiceAdopt(),
                                 options,
                                 {});
}

QCoro::Task<std::optional<QString>> chooseStudioStylePreset(QWidget *context, QList<Json> presets)
{
    const StudioWorkflowTexts texts = StudioWorkflowTexts::of(context);
    QList<ModalSelectOption> options;
    for (const Json &preset : presets)
        options.append(ModalSelectOption::of(field(preset, "id"), field(preset, "name")));
    // Holds its own copy of the presets, because the field's change handler calls it later, while
    // the dialog is open. If two presets share an id, the first one's description is shown; an
    // unknown id gives empty text.
    const auto describe = [presets](const QString &id) {
        for (const Json &preset : presets) {
            if (field(preset, "id") == id)
                return field(preset, "description");
        }
        return QString();
    };
    co_return co_await chooseOne(context,
                                 u"studio-preset-dialog"_s,
                                 texts.presetDialogTitle(),
                                 texts.presetField(),
                                 texts.presetAdopt(),
                                 options,
                                 describe);
}
