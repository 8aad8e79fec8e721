/*
 * Asks for a name and creates a canvas when a template is given, or a project when none is. show()
 * opens the dialog and suspends until it is popped. Enter and the submit button both start
 * submit(), which has the page state create the item, then pops with the result or shows the error
 * and allows another try. m_creating marks a running request, and refresh() turns it into enabled
 * states, label and icon.
 */
#include "features/studio/studio_creation_dialog.h"

#include "features/studio/studio_creation_labels.h"
#include "features/studio/studio_page_state.h"
#include "features/studio/texts/studio_texts.h"

#include "core/app_exception.h"
#include "core/detached_task.h"
#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/controls/lucide_glyphs.h"
#include "platform/desktop/app_dialogs.h"
#include "platform/navigation/app_navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

StudioCreationDialog::StudioCreationDialog(StudioPageState &state,
                                           std::optional<StudioCanvasTemplate> canvasTemplate,
                                           QWidget *parent)
    : QWidget(parent), m_state(state), m_template(canvasTemplate)
{
    setObjectName(u"studio-creation-dialog"_s);
    const AppStrings &table = strings(parent ? parent : this);
    const StudioTexts texts(table);
    auto *title =
        new QLabel(m_template ? texts.newCanvasDialogTitle() : texts.newProjectDialogTitle(), this);
    title->setFont(ThemeScope::of(this).textTheme.titleLarge.font());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(12);
    column->addWidget(title);
    if (m_template) {
        auto *description =
            new QLabel(StudioCreationLabels::canvasTemplateDescription(table, *m_template), this);
        description->setWordWrap(true);
        description->setProperty("tone", u"muted"_s);
        column->addWidget(description);
    }
    auto *label = new QLabel(m_template ? texts.canvasNameLabel() : texts.projectNameLabel(), this);
    m_field = new QLineEdit(this);
    m_field->setObjectName(u"studio-creation-title"_s);
    m_field->setMaxLength(kMaxTitleLength);
    m_field->setPlaceholderText(m_template ? texts.canvasNameHint() : texts.projectNameHint());
    m_field->setAccessibleName(label->text());
    label->setBuddy(m_field);
    // A canvas starts with a default name and can be submitted at once. A project starts empty,
    // and submit() ignores an empty title.
    if (m_template)
        m_field->setText(StudioCreationLabels::canvasTemplateDefaultName(table, *m_template));
    // A signal handler cannot await, so the coroutine runs detached.
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        runDetached(submit(), u"studio creation"_s);
    });
    m_error = new QLabel(this);
    m_error->setObjectName(u"studio-creation-error"_s);
    m_error->setWordWrap(true);
    m_error->setProperty("tone", u"error"_s);
    m_error->hide();
    m_cancel = new QPushButton(texts.cancelLabel(), this);
    m_cancel->setObjectName(u"studio-creation-cancel"_s);
    m_cancel->setProperty("variant", u"text"_s);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        // Popping without a value makes show() return nothing.
        if (AppNavigator *navigator = AppNavigator::of(this))
            navigator->pop();
    });
    m_submit = new QPushButton(this);
    m_submit->setObjectName(u"studio-creation-submit"_s);
    connect(m_submit, &QPushButton::clicked, this, [this] {
        runDetached(submit(), u"studio creation"_s);
    });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_submit);
    column->addWidget(label);
    column->addWidget(m_field);
    column->addWidget(m_error);
    column->addSpacing(4);
    column->addLayout(buttons);
    setMinimumWidth(380);
    setMaximumWidth(460);
    m_field->setFocus();
    // The submit button has no text or icon until this first refresh.
    refresh();
}

QCoro::Task<std::optional<StudioCreatedItem>> StudioCreationDialog::show(
    QWidget *context, StudioPageState &state, std::optional<StudioCanvasTemplate> canvasTemplate)
{
    // The parent is needed only during construction, where strings and theme are looked up through
    // it. It is removed before the dialog is handed over to be shown.
    auto *dialog = new StudioCreationDialog(state, canvasTemplate, context);
    dialog->setParent(nullptr);
    AppDialogOptions options;
    // A click outside does not close the dialog, so a typed name is not lost by accident.
    options.barrierDismissible = false;
    QCoro::Task<std::optional<QVariant>> shown = showAppDialogValue(context, dialog, options);
    const std::optional<QVariant> result = co_await std::move(shown);
    // Cancelling leaves no created item to convert, so the caller gets nothing.
    if (!result || !result->canConvert<StudioCreatedItem>())
        co_return std::nullopt;
    co_return result->value<StudioCreatedItem>();
}

QCoro::Task<> StudioCreationDialog::submit()
{
    const QString title = m_field->text().trimmed();
    // A title of spaces only is empty after trimming. The m_creating check keeps a second Enter or
    // click from creating the item twice.
    if (title.isEmpty() || m_creating)
        co_return;
    // The dialog can go away while the request runs, so the guard is taken before the await and
    // tested after it, before any member is touched.
    const TaskOwner::Guard open = m_tasks.guard();
    m_creating = true;
    m_error->clear();
    m_error->hide();
    refresh();
    try {
        QCoro::Task<StudioCreatedItem> creating = m_state.create(m_template, title);
        const StudioCreatedItem created = co_await std::move(creating);
        if (!open)
            co_return;
        // m_creating stays true on success, so nothing can be submitted again while the dialog
        // closes.
        if (AppNavigator *navigator = AppNavigator::of(this))
            navigator->pop(QVariant::fromValue(created));
    } catch (const AppException &failure) {
        if (!open)
            co_return;
        // Cleared before refresh(), which unlocks the field and buttons from this flag. The typed
        // title is kept for the next try. Only an AppException is handled here; other exceptions
        // leave through the task.
        m_creating = false;
        m_error->setText(m_state.friendlyError(failure));
        m_error->show();
        refresh();
    }
}

// Derives the controls' state from m_creating alone, so it must be called after each change of
// that flag.
void StudioCreationDialog::refresh()
{
    const StudioTexts texts = StudioTexts::of(this);
    m_field->setEnabled(!m_creating);
    m_cancel->setEnabled(!m_creating);
    m_submit->setEnabled(!m_creating);
    m_submit->setText(m_creating ? texts.creating() : texts.createAndStart());
    m_submit->setIcon(
        LucideGlyphs::icon(m_creating ? LucideGlyphs::kUploadWaiting : LucideGlyphs::kNext,
                           18,
                           ThemeScope::of(this).components.filledButton.foreground));
}
