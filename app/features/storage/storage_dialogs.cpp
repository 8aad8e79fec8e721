/*
 * Builds the storage dialogs and returns each answer through a coroutine. They share one path:
 * frame makes the title, an empty content column and the two buttons, the dialog fills the column
 * and connects the confirm button, and showAppDialog suspends until the navigator is popped. The
 * value given to closeWith becomes the awaited result, while cancel pops without one. Input is
 * checked before closing, so a refused entry leaves the dialog open with what was typed.
 */
#include "features/storage/storage_dialogs.h"

#include "core/theme/scaled_font.h"
#include "features/storage/storage_text_rules.h"
#include "features/storage/storage_texts.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/desktop/app_dialogs.h"
#include "platform/desktop/modal_select_field.h"
#include "platform/navigation/app_navigator.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

// A dialog column: the title, the content, then the buttons at the end of a row.
struct DialogFrame
{
    // Created without a parent; each dialog hands it to showAppDialog.
    QWidget *root = nullptr;
    // Sits between the heading and the buttons, and is empty until a dialog adds its fields.
    QVBoxLayout *content = nullptr;
    QPushButton *cancel = nullptr;
    // Left unconnected by frame, since the value to return differs by dialog.
    QPushButton *confirm = nullptr;
};

// Lays out the shared parts and connects cancel. The names of the heading and buttons derive from
// objectName: "storage-rename" gives "storage-rename-title", "storage-rename-cancel" and
// "storage-rename-confirm".
DialogFrame frame(const QString &objectName,
                  const QString &title,
                  const QString &cancelLabel,
                  const QString &confirmLabel)
{
    DialogFrame dialog;
    dialog.root = new QWidget;
    dialog.root->setObjectName(objectName);
    dialog.root->setMinimumWidth(420);
    auto *column = new QVBoxLayout(dialog.root);
    column->setContentsMargins(kPaddingXl, kPaddingXl, kPaddingXl, kPaddingL);
    column->setSpacing(kPaddingM);
    auto *heading = new QLabel(title);
    heading->setObjectName(objectName + u"-title"_s);
    heading->setWordWrap(true);
    QFont font = heading->font();
    font = scaledFont(font, 1.3);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    column->addWidget(heading);
    dialog.content = new QVBoxLayout;
    dialog.content->setSpacing(kPaddingS);
    column->addLayout(dialog.content);
    auto *actions = new QHBoxLayout;
    actions->addStretch();
    dialog.cancel = new QPushButton(cancelLabel);
    dialog.cancel->setObjectName(objectName + u"-cancel"_s);
    dialog.cancel->setFlat(true);
    dialog.confirm = new QPushButton(confirmLabel);
    dialog.confirm->setObjectName(objectName + u"-confirm"_s);
    dialog.confirm->setDefault(true);
    for (QPushButton *button : {dialog.cancel, dialog.confirm}) {
        button->setMinimumHeight(kControlHeight);
        actions->addWidget(button);
    }
    column->addLayout(actions);
    // Popping without a value leaves the awaited optional empty, which confirm turns into false
    // and the other dialogs return as nullopt.
    QObject::connect(dialog.cancel, &QPushButton::clicked, dialog.root, [root = dialog.root] {
        if (AppNavigator *navigator = AppNavigator::of(root))
            navigator->pop();
    });
    return dialog;
}

// Closes the dialog with its answer. The type inside value has to match the one the dialog passes
// to showAppDialog, for instance a QString for rename or a QDate for pickDate. If no navigator is
// found from root, nothing happens.
void closeWith(QWidget *root, const QVariant &value)
{
    if (AppNavigator *navigator = AppNavigator::of(root))
        navigator->pop(value);
}

// A single-line field with its counter under it; input stops at the limit.
QLineEdit *
countedLine(QVBoxLayout *layout, const QString &objectName, const QString &label, int max)
{
    auto *caption = new QLabel(label);
    layout->addWidget(caption);
    auto *field = new QLineEdit;
    field->setObjectName(objectName);
    field->setAccessibleName(label);
    // The limit holds for setText as well, so a longer title loaded by a dialog is cut to max
    // characters. Length is counted in UTF-16 units, here and in the counter, so an emoji may
    // count as two.
    field->setMaxLength(max);
    layout->addWidget(field);
    auto *counter = new QLabel;
    counter->setObjectName(objectName + u"-counter"_s);
    layout->addWidget(counter, 0, Qt::AlignRight);
    const auto update = [field, counter, max] {
        counter->setText(u"%1/%2"_s.arg(field->text().size()).arg(max));
    };
    // The counter is the connection's context, so the connection ends when the label is destroyed.
    QObject::connect(field, &QLineEdit::textChanged, counter, update);
    // textChanged hasn't fired yet, so this first call shows "0/max". Text set later by the caller
    // updates the counter through the signal.
    update();
    return field;
}

// Sets the focus on a later turn of the event loop, because the dialogs call this before
// showAppDialog has shown the field. With field as the timer's context, the call is dropped if the
// field is destroyed first.
void focusSoon(QWidget *field)
{
    QTimer::singleShot(0, field, [field] { field->setFocus(Qt::PopupFocusReason); });
}

} // namespace

namespace StorageDialogs {

// Asks a yes-or-no question, with actionLabel as both the heading and the confirm button's text.
// True comes from pressing that button; cancelling gives false.
QCoro::Task<bool> confirm(QWidget *context, QString message, QString actionLabel)
{
    const StorageTexts texts = StorageTexts::of(context);
    const DialogFrame dialog =
        frame(u"storage-confirm"_s, actionLabel, texts.cancel(), actionLabel);
    auto *text = new QLabel(message);
    text->setObjectName(u"storage-confirm-message"_s);
    text->setWordWrap(true);
    dialog.content->addWidget(text);
    const VantleAppTheme &theme = ThemeScope::of(context);
    // The confirm button takes the error colours whatever the action is, so this dialog suits
    // actions that deserve a warning.
    dialog.confirm->setStyleSheet(
        u"QPushButton { background: %1; color: %2; border: none; border-radius: %3px; "
        "padding: 0 16px; }"_s
            .arg(theme.scheme.error.name(QColor::HexArgb),
                 theme.scheme.onError.name(QColor::HexArgb))
            .arg(kRadiusM));
    QObject::connect(dialog.confirm, &QPushButton::clicked, dialog.root, [root = dialog.root] {
        closeWith(root, true);
    });
    QCoro::Task<std::optional<bool>> shown = showAppDialog<bool>(context, dialog.root);
    const std::optional<bool> result = co_await std::move(shown);
    co_return result.value_or(false);
}

// Returns the trimmed title, so "  Report " comes back as "Report", or nullopt when cancelled. An
// unchanged title is returned like a new one; the caller has to compare if that matters.
QCoro::Task<std::optional<QString>> rename(QWidget *context, QString title)
{
    const StorageTexts texts = StorageTexts::of(context);
    const DialogFrame dialog =
        frame(u"storage-rename"_s, texts.actionRename(), texts.cancel(), texts.save());
    QLineEdit *field = countedLine(dialog.content,
                                   u"storage-rename-field"_s,
                                   strings(context).storageTitle(),
                                   kMaxTitleLength);
    field->setText(title);
    const auto submit = [root = dialog.root, field] {
        const QString trimmed = field->text().trimmed();
        // A blank title is refused by staying open.
        if (!trimmed.isEmpty())
            closeWith(root, trimmed);
    };
    // Return in the field and the confirm button share submit, so the blank check covers both.
    QObject::connect(field, &QLineEdit::returnPressed, dialog.root, submit);
    QObject::connect(dialog.confirm, &QPushButton::clicked, dialog.root, submit);
    focusSoon(field);
    QCoro::Task<std::optional<QString>> shown = showAppDialog<QString>(context, dialog.root);
    co_return co_await std::move(shown);
}

// Edits title, description, tags and access together. The draft carries all four, changed or not,
// and nothing is written back to artifact, which is a copy.
QCoro::Task<std::optional<StorageArtifactDetailsDraft>>
editDetails(QWidget *context, StorageArtifact artifact, bool allowOrganizationScope)
{
    const StorageTexts texts = StorageTexts::of(context);
    const DialogFrame dialog =
        frame(u"storage-details"_s, texts.actionDetails(), texts.cancel(), texts.save());
    QLineEdit *title = countedLine(
        dialog.content, u"storage-details-title"_s, texts.artifactTitleLabel(), kMaxTitleLength);
    title->setText(artifact.title);

    dialog.content->addWidget(new QLabel(texts.descriptionLabel()));
    auto *description = new QPlainTextEdit(artifact.description);
    description->setObjectName(u"storage-details-description"_s);
    description->setAccessibleName(texts.descriptionLabel());
    // Keeps the box between two and five text lines high, plus 12 pixels: a line spacing of 16
    // gives 44 to 92.
    const int line = description->fontMetrics().lineSpacing();
    description->setMinimumHeight(2 * line + 12);
    description->setMaximumHeight(5 * line + 12);
    dialog.content->addWidget(description);
    auto *descriptionCounter = new QLabel;
    descriptionCounter->setObjectName(u"storage-details-description-counter"_s);
    dialog.content->addWidget(descriptionCounter, 0, Qt::AlignRight);
    // QPlainTextEdit has no maximum length, so the limit is enforced after each change.
    // setPlainText fires textChanged again, and that nested call finds the text at the limit and
    // doesn't cut further. It also sends the cursor to the start, hence the move to the end.
    const auto countDescription = [description, descriptionCounter] {
        const QString text = description->toPlainText();
        if (text.size() > kMaxDescriptionLength) {
            description->setPlainText(text.left(kMaxDescriptionLength));
            description->moveCursor(QTextCursor::End);
        }
        descriptionCounter->setText(
            u"%1/%2"_s.arg(description->toPlainText().size()).arg(kMaxDescriptionLength));
    };
    QObject::connect(
        description, &QPlainTextEdit::textChanged, descriptionCounter, countDescription);
    // The description was loaded before the connection was made, so this call gives it its first
    // count and applies the limit to it.
    countDescription();

    dialog.content->addWidget(new QLabel(texts.tagsLabel()));
    // Tags are edited as one line, such as "draft, report", and parseTags splits it again on
    // confirm.
    auto *tags = new QLineEdit(artifact.tags.join(u", "_s));
    tags->setObjectName(u"storage-details-tags"_s);
    tags->setAccessibleName(texts.tagsLabel());
    dialog.content->addWidget(tags);
    auto *tagsHint = new QLabel(texts.tagsHint());
    dialog.content->addWidget(tagsHint);

    dialog.content->addSpacing(12);
    // Whatever isn't "tenant", an empty scope included, is treated as "owner", so the value set
    // below matches one of the options.
    const QString scope = artifact.accessScope == u"tenant" ? u"tenant"_s : u"owner"_s;
    auto *access = new ModalSelectField;
    access->setObjectName(u"storage-details-access"_s);
    access->setLabel(texts.accessLabel());
    QList<ModalSelectOption> options{ModalSelectOption::of(u"owner"_s, texts.accessPrivate())};
    // An artifact already shared with the organisation keeps that choice where direct
    // sharing is off.
    if (allowOrganizationScope || scope == u"tenant")
        options.append(ModalSelectOption::of(u"tenant"_s, texts.accessOrganization()));
    access->setOptions(options);
    access->setValue(scope);
    // The pick is written back into the field, which is where the confirm handler reads it.
    access->setOnChanged([access](const QVariant &value) { access->setValue(value); });
    dialog.content->addWidget(access);

    QObject::connect(dialog.confirm,
                     &QPushButton::clicked,
                     dialog.root,
                     [root = dialog.root, title, description, tags, access] {
                         // A title that is blank after trimming returns early and leaves the
                         // dialog open with the other fields intact.
                         const QString trimmed = title->text().trimmed();
                         if (trimmed.isEmpty())
                             return;
                         // Unlike the title, the description may end up empty. The scope is again
                         // narrowed to "tenant" or "owner", so the draft holds no third value.
                         const StorageArtifactDetailsDraft draft{
                             .title = trimmed,
                             .description = description->toPlainText().trimmed(),
                             .tags = StorageTextRules::parseTags(tags->text()),
                             .accessScope =
                                 access->value().toString() == u"tenant" ? u"tenant"_s : u"owner"_s,
                         };
                         closeWith(root, QVariant::fromValue(draft));
                     });
    focusSoon(title);
    QCoro::Task<std::optional<StorageArtifactDetailsDraft>> shown =
        showAppDialog<StorageArtifactDetailsDraft>(context, dialog.root);
    co_return co_await std::move(shown);
}

// Returns the day chosen between first and last, both included, or nullopt when cancelled. first
// must not be later than last, as std::clamp requires.
QCoro::Task<std::optional<QDate>> pickDate(QWidget *context, QDate first, QDate last, QDate initial)
{
    const StorageTexts texts = StorageTexts::of(context);
    const DialogFrame dialog =
        frame(u"storage-date-picker"_s, texts.chooseDate(), texts.cancel(), texts.confirmChoice());
    auto *calendar = new QCalendarWidget;
    calendar->setObjectName(u"storage-date-picker-calendar"_s);
    calendar->setDateRange(first, last);
    // Moves an initial day outside the range to the nearer end: with 10 to 20 May, 3 May becomes
    // 10 May and 25 May becomes 20 May.
    calendar->setSelectedDate(std::clamp(initial, first, last));
    calendar->setGridVisible(false);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Short day names fit the dialog in both languages.
    calendar->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    calendar->setMinimumWidth(400);
    dialog.content->addWidget(calendar);
    const auto submit = [root = dialog.root, calendar] {
        closeWith(root, QVariant::fromValue(calendar->selectedDate()));
    };
    // activated comes from a double click or Enter on a day, which confirms it without the button;
    // a single click just selects.
    QObject::connect(calendar, &QCalendarWidget::activated, dialog.root, submit);
    QObject::connect(dialog.confirm, &QPushButton::clicked, dialog.root, submit);
    focusSoon(calendar);
    QCoro::Task<std::optional<QDate>> shown = showAppDialog<QDate>(context, dialog.root);
    co_return co_await std::move(shown);
}

// Returns hour and minute with the seconds at zero, so an initial 14:05:30 confirmed untouched
// comes back as 14:05:00.
QCoro::Task<std::optional<QTime>> pickTime(QWidget *context, QTime initial)
{
    const StorageTexts texts = StorageTexts::of(context);
    const DialogFrame dialog =
        frame(u"storage-time-picker"_s, texts.chooseTime(), texts.cancel(), texts.confirmChoice());
    auto *row = new QHBoxLayout;
    // Adds a caption and a number box to the row and returns the box, whose value is read on
    // confirm.
    const auto spin = [row](const QString &objectName, const QString &label, int max, int value) {
        auto *caption = new QLabel(label);
        auto *box = new QSpinBox;
        box->setObjectName(objectName);
        box->setAccessibleName(label);
        box->setRange(0, max);
        // Stepping up from 23 or 59 goes to 0, and down from 0 to the maximum. The boxes are
        // independent, so minutes passing 59 don't advance the hour.
        box->setWrapping(true);
        box->setValue(value);
        box->setMinimumWidth(72);
        caption->setBuddy(box);
        row->addWidget(caption);
        row->addWidget(box);
        return box;
    };
    // Without a valid initial time the boxes start at the last minute of the day.
    const QTime start = initial.isValid() ? initial : QTime(23, 59);
    QSpinBox *hour = spin(u"storage-time-picker-hour"_s, texts.hourLabel(), 23, start.hour());
    QSpinBox *minute =
        spin(u"storage-time-picker-minute"_s, texts.minuteLabel(), 59, start.minute());
    row->addStretch();
    dialog.content->addLayout(row);
    QObject::connect(
        dialog.confirm, &QPushButton::clicked, dialog.root, [root = dialog.root, hour, minute] {
            // The box ranges, 0 to 23 and 0 to 59, mean that this QTime is valid and needs no
            // check.
            closeWith(root, QVariant::fromValue(QTime(hour->value(), minute->value())));
        });
    focusSoon(hour);
    QCoro::Task<std::optional<QTime>> shown = showAppDialog<QTime>(context, dialog.root);
    co_return co_await std::move(shown);
}

} // namespace StorageDialogs
