/*
 * Shows one assistant conversation with a composer below it, and leaves its rules to the page
 * state. The constructor makes the state, then the controls, then the connections, and only then
 * refreshes and starts the state. User actions call the state; its changed() leads back to
 * refresh(), which sets texts, choices and enabled states anew. Streamed text takes a shorter
 * path, straight into the stream card. Message cards are rebuilt only when the messages differ.
 */
#include "features/studio/tavvi/tavvi_assistant_page.h"

#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/tavvi/tavvi_assistant_stream_card.h"
#include "features/studio/tavvi/tavvi_strings.h"
#include "features/studio/tavvi/tavvi_workspace_page_parts.h"
#include "features/studio/tavvi/tavvi_workspace_page_ui.h"

#include "core/detached_task.h"
#include "core/strings/app_strings.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "platform/controls/counted_text_field.h"
#include "platform/controls/outlined_card.h"
#include "platform/desktop/app_toast.h"
#include "platform/desktop/modal_select_field.h"
#include "platform/navigation/app_navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Counted in UTF-16 units by the input field, so a character outside the basic plane, such as most
// emoji, uses two.
constexpr int kInstructionLimit = 60'000;
constexpr int kInputMinLines = 3;
constexpr int kInputMaxLines = 10;
constexpr int kCardPadding = 14;
constexpr int kUserInset = 64;

using Quick = TavviAssistantPageState::Quick;
// Fixes the order of the quick buttons. refresh() pairs m_quick[i] with kQuick[i], so both must
// keep this order.
constexpr Quick kQuick[] = {Quick::Polish, Quick::Expand, Quick::Continue, Quick::Review};

// The button has no text yet; refresh() sets it, so a change of language reaches it too.
QPushButton *textButton(const QString &key)
{
    auto *button = new QPushButton;
    button->setObjectName(key);
    button->setProperty("variant", u"text"_s);
    return button;
}

// A select whose choice applies once its menu has closed.
ModalSelectField *
selectField(const QString &key, QObject *context, std::function<void(QString)> chosen)
{
    auto *field = new ModalSelectField;
    field->setObjectName(key);
    field->setOnChangedAs<QString>([context, chosen](const QString &value) {
        // The value is copied into the inner closure, because the reference passed in may be gone
        // when the delayed call runs.
        tavviAfterChoice(context, [chosen, value] { chosen(value); });
    });
    return field;
}

// Each target supplies its id as the value and its label as the shown text.
QList<ModalSelectOption> targetOptions(const Json &targets)
{
    QList<ModalSelectOption> options;
    for (const Json &target : targets)
        options.append(ModalSelectOption::of(JsonRead::string(target, "id"),
                                             JsonRead::string(target, "label")));
    return options;
}

} // namespace

TavviAssistantPage::TavviAssistantPage(TavviAssistantPageState::Inputs inputs,
                                       TavviAuthoringService authoring,
                                       Preferences &preferences,
                                       TavviStrings strings,
                                       QWidget *parent)
    : PageScaffold(new PageAppBar, new QScrollArea, parent), m_authoring(std::move(authoring))
{
    setObjectName(u"tavvi-assistant-page"_s);
    // Points at the page's own copy, already moved into m_authoring, so the state does not depend
    // on an object of the caller.
    inputs.authoring = &m_authoring;
    // The state may ask its question when the page is already being closed; this pointer is null
    // once the page is destroyed.
    const QPointer<TavviAssistantPage> self(this);
    m_state = new TavviAssistantPageState(
        std::move(inputs),
        preferences,
        strings,
        [self](TavviToolConfirmation question) -> QCoro::Task<bool> {
            // Without a page nobody can be asked, and that counts as a refusal.
            if (!self)
                co_return false;
            // Lives in the coroutine's frame, so it is still there when the answer arrives.
            TavviWorkspacePageUi ui(self);
            QCoro::Task<bool> asking =
                ui.confirm(question.title, question.text, question.cancel, question.confirm);
            const bool confirmed = co_await std::move(asking);
            co_return confirmed;
        },
        this);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 16, 24, 24);
    column->setSpacing(12);

    m_conversation = selectField(u"tavvi-assistant-conversation"_s, this, [this](QString id) {
        runDetached(m_state->load(id), u"tavvi assistant load"_s);
    });
    column->addWidget(m_conversation);
    auto *sessionRow = new QHBoxLayout;
    m_newConversation = textButton(u"tavvi-assistant-new"_s);
    connect(m_newConversation, &QPushButton::clicked, this, [this] {
        // A new conversation is a load under a freshly made id, the same path as picking an
        // existing one from the select.
        runDetached(m_state->load(tavviNewId()), u"tavvi assistant new"_s);
    });
    m_checkHistory = textButton(u"tavvi-assistant-history"_s);
    connect(m_checkHistory, &QPushButton::clicked, this, [this] {
        runDetached(m_state->load(), u"tavvi assistant history"_s);
    });
    sessionRow->addWidget(m_newConversation);
    sessionRow->addWidget(m_checkHistory);
    sessionRow->addStretch(1);
    column->addLayout(sessionRow);

    // Empty here; refreshMessages() fills it and clears it again.
    m_messagesColumn = new QVBoxLayout;
    m_messagesColumn->setSpacing(10);
    column->addLayout(m_messagesColumn);
    m_stream = new TavviAssistantStreamCard;
    m_stream->hide();
    column->addWidget(m_stream);
    m_progressLine = tavviPlainLabel(u"tavvi-assistant-progress"_s);
    column->addWidget(m_progressLine);
    m_notice = tavviPlainLabel(u"tavvi-assistant-notice"_s);
    m_notice->setProperty("tone", u"error"_s);
    m_notice->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_notice);
    m_busy = new QProgressBar;
    m_busy->setObjectName(u"tavvi-assistant-busy"_s);
    // Equal limits make Qt show a moving bar without a percentage, as the length of the work is
    // not known.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setMaximumHeight(4);
    column->addWidget(m_busy);
    column->addWidget(buildComposer());
    column->addStretch(1);

    // The cast holds because the constructor gave the scaffold a QScrollArea as its body.
    tavviScrollContent(static_cast<QScrollArea *>(body()), content);

    connect(m_state, &TavviAssistantPageState::changed, this, [this] { refresh(); });
    connect(m_state, &TavviAssistantPageState::streamAppended, this, [this](const QString &part) {
        // Only the new piece is added, so a long answer is not set again from the start for each
        // part that arrives.
        m_stream->append(part);
        m_stream->setVisible(!m_state->streaming().isEmpty());
    });
    connect(m_state, &TavviAssistantPageState::applied, this, [this](const QString &text) {
        AppToast::show(this, text, AppToastTone::info);
    });
    // The controls get their texts before the state starts, and the connections above already
    // exist, so no change made by start() is missed.
    refresh();
    m_state->start();
}

TavviAssistantPage::~TavviAssistantPage()
{
    // The editor lets go of the instruction before the state frees it.
    m_input->setDocument(nullptr);
    // Ended here while the page's members still exist; refresh() tests isDisposed() before it
    // touches a control.
    m_state->dispose();
}

QCoro::Task<> TavviAssistantPage::open(QWidget *context,
                                       TavviAssistantPageState::Inputs inputs,
                                       TavviAuthoringService authoring,
                                       Preferences &preferences,
                                       Wrap wrap)
{
    // With no context or no navigator the call ends before a page is made, so there is nothing to
    // free.
    AppNavigator *navigator = context ? AppNavigator::of(context) : nullptr;
    if (!navigator)
        co_return;
    auto *page = new TavviAssistantPage(
        std::move(inputs), std::move(authoring), preferences, TavviStrings::of(context));
    // The wrapper may place the page inside another widget; what it returns is what gets pushed.
    QWidget *shown = wrap ? wrap(page) : page;
    QCoro::Task<AppNavigator::Result> pushed = navigator->push(AppRoute::page(shown));
    co_await std::move(pushed);
}

// Makes the target and model selects, the quick buttons, the input and the send row. It needs
// m_state to exist, because the input edits the state's own document; that is why no text is
// copied when sending or refreshing.
QWidget *TavviAssistantPage::buildComposer()
{
    auto *composer = new QWidget;
    auto *column = new QVBoxLayout(composer);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_target = selectField(
        u"tavvi-assistant-target"_s, this, [this](QString id) { m_state->setTargetId(id); });
    m_model = selectField(
        u"tavvi-assistant-model"_s, this, [this](QString name) { m_state->setModel(name); });
    column->addWidget(m_target);
    column->addWidget(m_model);

    auto *quickRow = new QHBoxLayout;
    quickRow->setSpacing(6);
    for (const Quick quick : kQuick) {
        QPushButton *button = textButton(u"tavvi-assistant-quick-%1"_s.arg(int(quick)));
        connect(button, &QPushButton::clicked, this, [this, quick] { m_state->useQuick(quick); });
        quickRow->addWidget(button);
        // Kept in creation order for the pairing by index in refresh().
        m_quick.append(button);
    }
    quickRow->addStretch(1);
    column->addLayout(quickRow);

    m_inputField = new CountedTextField(
        CountedTextField::Counting::utf16Units, kInstructionLimit, kInputMinLines, kInputMaxLines);
    m_inputField->setObjectName(u"tavvi-assistant-input"_s);
    // The plain editor is kept besides the field because the destructor has to take the document
    // away from it.
    m_input = static_cast<QPlainTextEdit *>(m_inputField->editor());
    m_input->setObjectName(u"tavvi-assistant-input-editor"_s);
    // Through the field, which follows the document to hold it to the limit.
    m_inputField->setDocument(m_state->input());
    column->addWidget(m_inputField);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    m_stop = textButton(u"tavvi-assistant-stop"_s);
    connect(m_stop, &QPushButton::clicked, this, [this] { m_state->stopWaiting(); });
    m_send = new QPushButton;
    m_send->setObjectName(u"tavvi-assistant-send"_s);
    connect(m_send, &QPushButton::clicked, this, [this] {
        runDetached(m_state->send(), u"tavvi assistant send"_s);
    });
    actions->addWidget(m_stop);
    actions->addWidget(m_send);
    column->addLayout(actions);
    return composer;
}

// Collects the apply buttons from the cards now in the layout, so no separate list has to be kept
// in step with them. A card has at most one button, and findChild() searches nested widgets, so
// the indented rows are covered too. Cards without a button are skipped.
QList<QPushButton *> TavviAssistantPage::applyButtons() const
{
    QList<QPushButton *> buttons;
    for (int i = 0; i < m_messagesColumn->count(); ++i) {
        QWidget *card = m_messagesColumn->itemAt(i)->widget();
        if (auto *button = card ? card->findChild<QPushButton *>() : nullptr)
            buttons.append(button);
    }
    return buttons;
}

// Brings every control up to the state and may run at any time. Send is the last control the
// composer makes, so testing that one pointer covers the others.
void TavviAssistantPage::refresh()
{
    // The scopes may call before the controls exist.
    if (!m_send || m_state->isDisposed())
        return;
    const TavviStrings texts = TavviStrings::of(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    const bool busy = m_state->isBusy();
    appBar()->setTitle(texts.assistantTitle());

    QList<ModalSelectOption> sessions;
    for (const Json &session : m_state->sessions())
        sessions.append(ModalSelectOption::of(JsonRead::string(session, "id"),
                                              JsonRead::string(session, "title")));
    m_conversation->setLabel(texts.assistantConversation());
    m_conversation->setAccessibleName(texts.assistantConversation());
    m_conversation->setOptions(sessions);
    // An empty id becomes an invalid QVariant, which stands for no conversation selected.
    m_conversation->setValue(m_state->sessionId().isEmpty() ? QVariant()
                                                            : QVariant(m_state->sessionId()));
    m_conversation->setEnabled(!busy);
    m_newConversation->setText(tavviButtonText(texts.assistantNewConversation()));
    m_newConversation->setEnabled(!busy);
    m_checkHistory->setText(tavviButtonText(texts.assistantCheckHistory()));
    m_checkHistory->setEnabled(!busy);

    // Has to come before the loop below: it may replace the cards, and new apply buttons get their
    // text and enabled state there.
    refreshMessages();
    for (QPushButton *apply : applyButtons()) {
        apply->setText(tavviButtonText(texts.assistantApplyResponse()));
        apply->setEnabled(!busy);
    }
    // The card collects the appended parts, so it is emptied once the state has no streamed text;
    // otherwise the next answer would follow the old one.
    if (m_state->streaming().isEmpty())
        m_stream->clear();
    m_stream->setVisible(!m_state->streaming().isEmpty());
    m_progressLine->setText(m_state->progress());
    m_progressLine->setVisible(!m_state->progress().isEmpty());
    m_progressLine->setFont(theme.textTheme.bodySmall.font());
    m_notice->setText(m_state->notice().value_or(QString()));
    m_notice->setVisible(m_state->notice().has_value());
    m_busy->setVisible(busy);

    m_target->setLabel(texts.assistantApplyTarget());
    m_target->setAccessibleName(texts.assistantApplyTarget());
    m_target->setOptions(targetOptions(m_state->offeredTargets()));
    m_target->setValue(m_state->targetId());
    m_target->setEnabled(!busy);
    const QString modelLabel = strings(this).modelLabel();
    QList<ModalSelectOption> models;
    // A model without a display name is listed by its name, so no entry is blank.
    for (const TavviModel &model : m_state->chatModels())
        models.append(ModalSelectOption::of(
            model.name, model.displayName.isEmpty() ? model.name : model.displayName));
    m_model->setLabel(modelLabel);
    m_model->setAccessibleName(modelLabel);
    m_model->setOptions(models);
    m_model->setValue(m_state->model());
    m_model->setEnabled(!busy);
    for (int i = 0; i < m_quick.size(); ++i) {
        // The same index serves both lists, which the loop in buildComposer() filled from kQuick.
        m_quick[i]->setText(tavviButtonText(m_state->quickLabel(kQuick[i])));
        m_quick[i]->setEnabled(!busy);
    }
    m_inputField->setLabel(texts.assistantInstructions());
    m_send->setText(tavviButtonText(texts.assistantSend()));
    m_send->setEnabled(!busy);
    m_stop->setText(tavviButtonText(texts.assistantStopWaiting()));
    // Depends on waiting and not on busy, and the button is never disabled, so a wait can be ended
    // while the other controls are locked.
    m_stop->setVisible(m_state->isWaiting());
}

void TavviAssistantPage::refreshMessages()
{
    const Json &messages = m_state->messages();
    // refresh() runs on every change, also when only the progress text differs. Leaving equal
    // messages alone keeps the cards and any text selected in them.
    if (messages == m_shownMessages)
        return;
    // Worked out before the stored copy is replaced. Going from 4 messages to 5 scrolls down;
    // switching to a conversation with 3 does not.
    const bool grew = messages.size() > m_shownMessages.size();
    m_shownMessages = messages;
    if (grew) {
        // After the new cards are laid out: the composer stays in view below them.
        QTimer::singleShot(
            0, this, [this] { static_cast<QScrollArea *>(body())->ensureWidgetVisible(m_send); });
    }
    // takeAt() hands over the layout item but not its widget, so the two are released separately.
    while (QLayoutItem *item = m_messagesColumn->takeAt(0)) {
        // Later: the press that changed the conversation may come from one of these cards.
        if (QWidget *card = item->widget()) {
            // Hidden at once, since a widget taken out of the layout would otherwise stay visible
            // at its old place until it is deleted.
            card->hide();
            card->deleteLater();
        }
        delete item;
    }
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const Json &message = messages[i];
        // Any role other than "assistant" is shown as the user's side.
        const bool answer = JsonRead::string(message, "role") == u"assistant";
        auto *card = new OutlinedCard(u"tavvi-assistant-message-%1"_s.arg(i), kCardPadding, 8);
        card->setProperty("role", answer ? u"assistant"_s : u"user"_s);
        QLabel *text = tavviPlainLabel();
        text->setText(JsonRead::string(message, "content"));
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        card->column()->addWidget(text);
        if (TavviAssistantPageState::canApply(message)) {
            QPushButton *apply = textButton(u"tavvi-assistant-apply-%1"_s.arg(i));
            // The closure holds its own copy of the message, so the button still applies the right
            // text after the state's list has changed.
            connect(apply, &QPushButton::clicked, this, [this, message] {
                runDetached(m_state->apply(message), u"tavvi assistant apply"_s);
            });
            auto *row = new QHBoxLayout;
            row->addStretch(1);
            row->addWidget(apply);
            card->column()->addLayout(row);
        }
        if (answer) {
            // An answer takes the full width and goes into the column directly.
            m_messagesColumn->addWidget(card);
            continue;
        }
        // The user's own words sit indented, so the two sides of the conversation part.
        auto *row = new QWidget;
        auto *inset = new QHBoxLayout(row);
        // The inset is on the left only, so the card still ends at the same right edge as the
        // answers.
        inset->setContentsMargins(kUserInset, 0, 0, 0);
        inset->addWidget(card);
        m_messagesColumn->addWidget(row);
    }
}
