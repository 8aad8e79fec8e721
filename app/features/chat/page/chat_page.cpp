#include "features/chat/page/chat_page.h"

#include "features/chat/chat_texts.h"
#include "features/chat/page/chat_message_delegate.h"
#include "features/chat/page/chat_message_list_model.h"
#include "features/chat/page/chat_page_state.h"
#include "features/chat/page/chat_prompt_dialog.h"
#include "features/chat/view/chat_composer.h"
#include "features/chat/view/chat_send_preference_field.h"

#include "core/detached_task.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/desktop/app_dialogs.h"
#include "platform/desktop/app_toast.h"
#include "platform/desktop/modal_select_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {
// How near the end of the list still counts as following it.
constexpr int kNearBottom = 80;
constexpr qreal kModelChoiceWidth = 200;
} // namespace

ChatPage::ChatPage(ChatPageInputs inputs, QWidget *parent) : QWidget(parent), m_key(inputs.key)
{
    setObjectName(u"chat-page"_s);
    m_sendShortcut = inputs.sendShortcut;
    m_state = new ChatPageState(std::move(inputs), this);
    setupContent();
    connectHooks();
    connect(m_state, &ChatPageState::changed, this, &ChatPage::refresh);
    refreshTexts();
    refreshStyle();
    m_state->start();
    refresh();
}

ChatPage::~ChatPage() = default;

void ChatPage::setupContent()
{
    m_model = new ChatMessageListModel(this);
    m_delegate = new ChatMessageDelegate(this);
    m_list = new QListView;
    m_list->setObjectName(u"chat-page-messages"_s);
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setUniformItemSizes(false);
    m_list->setWordWrap(true);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);

    m_placeholder = new QLabel;
    m_placeholder->setObjectName(u"chat-page-placeholder"_s);
    m_placeholder->setAlignment(Qt::AlignCenter);
    m_placeholder->setProperty("tone", u"muted"_s);
    m_notice = new QLabel;
    m_notice->setObjectName(u"chat-page-routing-notice"_s);
    m_notice->setWordWrap(true);
    m_notice->setProperty("tone", u"muted"_s);

    m_errorRow = new QWidget;
    auto *errorLayout = new QHBoxLayout(m_errorRow);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    errorLayout->setSpacing(kPaddingS);
    m_error = new QLabel;
    m_error->setObjectName(u"chat-page-inline-error"_s);
    m_error->setWordWrap(true);
    m_error->setProperty("tone", u"error"_s);
    m_retry = new QPushButton;
    m_retry->setObjectName(u"chat-page-retry"_s);
    m_retry->setProperty("variant", u"text"_s);
    errorLayout->addWidget(m_error, 1);
    errorLayout->addWidget(m_retry);

    m_field = new ChatComposer(m_sendShortcut);
    m_field->setObjectName(u"chat-page-composer"_s);
    m_send = new QPushButton;
    m_send->setObjectName(u"chat-page-send"_s);
    m_stop = new QPushButton;
    m_stop->setObjectName(u"chat-page-stop"_s);
    for (QPushButton *button : {m_send, m_stop})
        button->setMinimumHeight(kControlHeight);
    // Until the model picker exists, a plain choice of the offered models.
    m_modelChoice = new ModalSelectField;
    m_modelChoice->setObjectName(u"chat-page-model"_s);
    m_modelChoice->setOptionsKey(u"chat-page-model-options"_s);
    m_modelChoice->setCompactWidth(kModelChoiceWidth);
    // The quick actions; the send shortcut comes last.
    auto *quickActions = new QHBoxLayout;
    quickActions->setSpacing(kPaddingS);
    quickActions->addStretch(1);
    quickActions->addWidget(new ChatSendPreferenceField(m_sendShortcut));
    auto *composer = new QHBoxLayout;
    composer->setSpacing(kPaddingS);
    composer->addWidget(m_modelChoice);
    composer->addWidget(m_field, 1);
    composer->addWidget(m_send);
    composer->addWidget(m_stop);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, kPaddingS, 0, kPaddingL);
    column->setSpacing(kPaddingS);
    column->addWidget(m_notice);
    column->addWidget(m_list, 1);
    column->addWidget(m_placeholder, 1);
    auto *bottom = new QVBoxLayout;
    bottom->setContentsMargins(kPaddingXl, 0, kPaddingXl, 0);
    bottom->setSpacing(kPaddingS);
    bottom->addWidget(m_errorRow);
    bottom->addLayout(quickActions);
    bottom->addLayout(composer);
    column->addLayout(bottom);
    setTabOrder(m_field, m_send);
    setTabOrder(m_send, m_stop);

    const QPointer<ChatPageState> state = m_state;
    connect(m_field, &QPlainTextEdit::textChanged, this, [this, state] {
        if (state && !m_refreshing)
            state->setComposerText(m_field->toPlainText());
    });
    const auto send = [state] {
        if (state)
            runDetached(state->send(), u"chat: send"_s);
    };
    connect(m_send, &QPushButton::clicked, this, send);
    connect(m_retry, &QPushButton::clicked, this, send);
    m_modelChoice->setOnChangedAs<QString>([state](const QString &id) {
        if (state)
            runDetached(state->selectModel(id), u"chat: choose model"_s);
    });
    connect(m_stop, &QPushButton::clicked, this, [state] {
        if (state)
            runDetached(state->stopSending(), u"chat: stop"_s);
    });
}

void ChatPage::connectHooks()
{
    const QPointer<ChatPage> self = this;
    ChatPageHooks hooks;
    hooks.isNearBottom = [self] {
        return !self || self->isNearBottom();
    };
    // After the layout the change causes, so the list's end is the new one.
    const auto toEnd = [self] {
        if (!self)
            return;
        QMetaObject::invokeMethod(
            self,
            [self] {
                if (self)
                    self->m_list->scrollToBottom();
            },
            Qt::QueuedConnection);
    };
    hooks.scrollToBottom = [toEnd](bool) {
        toEnd();
    };
    hooks.followBottomAfterLayout = toEnd;
    hooks.askLogin = [self]() -> QCoro::Task<ChatLoginChoice> {
        if (!self)
            co_return ChatLoginChoice::dismissed;
        const AppStrings &texts = strings(self);
        auto *dialog = new ChatPromptDialog(u"chat-page-login-dialog"_s,
                                            texts.loginRequiredTitle(),
                                            texts.loginRequiredMessage(),
                                            texts.registerLabel(),
                                            texts.loginLabel());
        QCoro::Task<std::optional<int>> shown = showAppDialog<int>(self, dialog);
        const std::optional<int> choice = co_await std::move(shown);
        if (!choice)
            co_return ChatLoginChoice::dismissed;
        co_return *choice == 0 ? ChatLoginChoice::registration : ChatLoginChoice::login;
    };
    hooks.askBilling = [self]() -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        const ChatTexts texts = ChatTexts::of(self);
        auto *dialog = new ChatPromptDialog(u"chat-page-billing-dialog"_s,
                                            texts.billingRequiredTitle(),
                                            texts.billingRequiredMessage(),
                                            strings(self).laterLabel(),
                                            texts.openBilling());
        QCoro::Task<std::optional<int>> shown = showAppDialog<int>(self, dialog);
        const std::optional<int> choice = co_await std::move(shown);
        co_return choice == 1;
    };
    hooks.showErrorToast = [self](const QString &message) {
        if (self)
            AppToast::show(self, message, AppToastTone::error);
    };
    m_state->setHooks(std::move(hooks));
}

bool ChatPage::isNearBottom() const
{
    const QScrollBar *bar = m_list->verticalScrollBar();
    return bar->maximum() - bar->value() <= kNearBottom;
}

void ChatPage::refresh()
{
    const ChatPageState &state = *m_state;
    if (state.messagesRevision() != m_shownRevision) {
        m_shownRevision = state.messagesRevision();
        m_model->setMessages(state.messages());
    }
    const bool empty = state.messages().isEmpty();
    m_list->setVisible(!empty);
    m_placeholder->setVisible(empty);
    const ChatTexts texts = ChatTexts::of(this);
    m_placeholder->setText(state.isLoadingMessages() ? texts.loadingConversation()
                                                     : texts.emptyConversation());
    const std::optional<QString> notice =
        state.isSending() ? state.routingNotice() : state.composerRoutingPreview();
    m_notice->setVisible(notice.has_value());
    m_notice->setText(notice.value_or(QString()));
    m_errorRow->setVisible(state.inlineError().has_value());
    m_error->setText(state.inlineError().value_or(QString()));
    m_retry->setVisible(state.canRetryError());
    if (m_field->toPlainText() != state.composerText()) {
        m_refreshing = true;
        m_field->replaceText(state.composerText());
        m_refreshing = false;
    }
    refreshModels();
    const bool busy = state.isSending() || state.isPreparingSend();
    if (busy != !m_field->canSend()) {
        const QPointer<ChatPageState> guarded = m_state;
        m_field->setOnSend(busy ? std::function<void()>() : [guarded] {
            if (guarded)
                runDetached(guarded->send(), u"chat: send"_s);
        });
    }
    m_send->setEnabled(
        !busy && (!state.composerText().trimmed().isEmpty() || !state.attachments().isEmpty()));
    m_stop->setVisible(state.isSending() && state.canStop());
    m_stop->setEnabled(!state.isStopping());
}

void ChatPage::refreshTexts()
{
    const ChatTexts texts = ChatTexts::of(this);
    const AppStrings &shared = strings(this);
    m_state->setStrings(shared);
    m_delegate->setRoleLabels(texts.userRole(), texts.assistantRole());
    m_list->setAccessibleName(texts.conversationList());
    m_field->setPlaceholderText(texts.composerPlaceholder());
    m_field->setAccessibleName(texts.composerPlaceholder());
    m_modelChoice->setAccessibleName(shared.modelLabel());
    m_modelChoice->setToolTip(shared.modelLabel());
    m_send->setText(shared.sendLabel());
    m_stop->setText(texts.stopLabel());
    m_retry->setText(shared.retryLabel());
    m_list->doItemsLayout();
    refresh();
}

void ChatPage::refreshStyle()
{
    // Colours come from the theme's style sheet through the labels' tones.
    m_notice->setContentsMargins(kPaddingXl, 0, kPaddingXl, 0);
    m_list->doItemsLayout();
}

void ChatPage::refreshModels()
{
    const ChatPageState &state = *m_state;
    QList<ModalSelectOption> options;
    for (const ChatModelInfo &model : state.models()) {
        if (!model.unavailable)
            options.append(ModalSelectOption::of(
                model.id, model.displayName.isEmpty() ? model.id : model.displayName));
    }
    const bool same = std::equal(options.cbegin(),
                                 options.cend(),
                                 m_modelChoice->options().cbegin(),
                                 m_modelChoice->options().cend(),
                                 [](const ModalSelectOption &a, const ModalSelectOption &b) {
                                     return a.value == b.value && a.label == b.label;
                                 });
    if (!same)
        m_modelChoice->setOptions(options);
    m_modelChoice->setValue(state.selectedModelId() ? QVariant(*state.selectedModelId())
                                                    : QVariant());
    m_modelChoice->setVisible(state.shouldShowModelPicker() && !options.isEmpty());
    m_modelChoice->setEnabled(!state.isSending() && !state.isSwitchingModel() &&
                              !(state.configuration() && state.configuration()->sealed));
}
