/*
 * Puts the chat page together: notice, message list, loading and welcome views, error row and
 * composer. The page holds widgets and little else; a state object holds the conversation, user
 * actions call it, and its change signal runs one refresh that copies everything back into the
 * widgets. What the state needs from the window, such as dialogs, toasts and navigation, it asks
 * for through hooks. Dialogs and previews are coroutines that may outlive the page, so they check
 * guarded pointers after each wait. The state is destroyed before the widgets its hooks reach.
 */
#include "features/chat/page/chat_page.h"

#include "features/chat/chat_attachment_picker.h"
#include "features/chat/chat_service.h"
#include "features/chat/chat_texts.h"
#include "features/chat/conversation_save_dialog.h"
#include "features/chat/media/chat_image_preview_page.h"
#include "features/chat/media/chat_media_preview_page.h"
#include "features/chat/media/chat_media_tile.h"
#include "features/chat/media/chat_run_media.h"
#include "features/chat/media/chat_run_media_view.h"
#include "features/chat/page/chat_page_state.h"
#include "features/chat/page/chat_prompt_dialog.h"
#include "features/chat/room/room_controls_page.h"
#include "features/chat/scanner/show_object_scanner.h"
#include "features/chat/view/chat_attachment_chip.h"
#include "features/chat/view/chat_attachment_sheet.h"
#include "features/chat/view/chat_bottom_follower.h"
#include "features/chat/view/chat_conversation_row.h"
#include "features/chat/view/chat_conversation_view.h"
#include "features/chat/view/chat_glyphs.h"
#include "features/chat/view/chat_message_bubble.h"
#include "features/chat/view/chat_message_list_model.h"
#include "features/chat/view/chat_model_picker.h"
#include "features/chat/view/chat_model_sheet.h"
#include "features/chat/view/chat_pending_notice.h"
#include "features/chat/view/chat_prompt_sample_dialog.h"
#include "features/chat/view/chat_prompt_samples.h"
#include "features/chat/view/chat_report_dialog.h"
#include "features/chat/view/chat_routing_notice_banner.h"
#include "features/chat/view/chat_send_preference_field.h"
#include "features/chat/view/follow_send_shortcut.h"

#include "core/app_exception.h"
#include "core/detached_task.h"
#include "core/reporting/content_report_scope.h"
#include "core/reporting/reported_content_controller.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/circular_progress_indicator.h"
#include "platform/controls/composer_text_edit.h"
#include "platform/controls/control_icons.h"
#include "platform/controls/glyph_icon.h"
#include "platform/desktop/app_dialogs.h"
#include "platform/desktop/app_toast.h"
#include "platform/navigation/app_navigator.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

constexpr int kInputBarRadius = 22;
constexpr int kInputBarHeight = 50;
constexpr int kTrailingSize = 40;
constexpr int kQuickActionHeight = 36;
constexpr int kQuickIcon = 16;
// Attachment chips fill a grid row by row at this many columns.
constexpr int kChipsPerRow = 3;
constexpr QSize kLogoSize{36, 34};
constexpr int kLogoBox = 52;
constexpr int kWelcomeWidth = 360;
// Sessions whose id starts with this get the models and tasks button.
const QString kAgenticPrefix = u"agentic:"_s;

// A cheap guess of a row's height for rows that have not been laid out. At 50 characters a line,
// 120 characters with one line break count as 2 + 1 + 1 = 4 lines: 40 + 80 + 48 = 168 for an
// answer and 120 for a user's message.
int estimateRow(const ChatMessageListModel *model, int row, int width)
{
    const ChatMessagePtr message = model->messageAt(row);
    if (!message)
        return 60;
    // About 7 pixels a character and 20 a line, plus the box and the action row.
    const int perLine = qMax(20, qMin(width, ChatMessageBubble::kMaxWidth) / 7);
    const int lines =
        int(message->content.size() / perLine) + int(message->content.count(u'\n')) + 1;
    return 40 + 20 * lines + (message->role == ChatMessageRole::assistant ? 48 : 0);
}

// Comes without text and icon: refreshTexts and refreshStyle set them, also after a change of
// language or theme.
QPushButton *quickAction(const QString &name)
{
    auto *button = new QPushButton;
    button->setObjectName(name);
    button->setMinimumHeight(kQuickActionHeight);
    button->setProperty("variant", u"outlined"_s);
    button->setIconSize(QSize(kQuickIcon, kQuickIcon));
    return button;
}

// The square buttons of the input bar. Their fixed size of 40 is what makes the radius of 20 in
// refreshTrailingButton a full circle.
QToolButton *barButton(const QString &name)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setFixedSize(kTrailingSize, kTrailingSize);
    button->setIconSize(QSize(20, 20));
    button->setAutoRaise(true);
    return button;
}

// The coroutines behind callbacks take their values as parameters: a callback may be gone
// before its task ends.
QCoro::Task<> saveFromPreview(QPointer<ChatPageState> state, QString uri)
{
    // The guard is read at the start, since the state can be gone by the time the callback runs.
    if (!state)
        co_return;
    QCoro::Task<> save = state->saveGeneratedImage(uri);
    co_await std::move(save);
}

// A report closes the preview once the answer counts as reported; a cancelled or failed one
// leaves it open.
QCoro::Task<> reportFromPreview(QPointer<ChatPageState> state,
                                std::shared_ptr<QPointer<ChatImagePreviewPage>> preview,
                                ChatMessage message)
{
    if (!state)
        co_return;
    QCoro::Task<> report = state->reportMessage(message);
    co_await std::move(report);
    // Both pointers are read again because page and state can be destroyed during the wait. The id
    // in the reported set is the test of success, as the report task itself returns nothing.
    if (*preview && state && state->reportedMessageIds().contains(message.id))
        (*preview)->close();
}

// The message and its question come by value: the list may have replaced the record by the time
// the card is drawn.
QCoro::Task<>
saveShareCard(QPointer<ChatPageState> state, ChatMessage message, std::optional<QString> question)
{
    if (!state)
        co_return;
    QCoro::Task<> save = state->saveConversationImage(message, question);
    co_await std::move(save);
}

// A page that is gone gives the same answer as a cancelled dialog, so the caller has one case to
// handle.
QCoro::Task<std::optional<ChatReportDraft>> askReportIn(QPointer<QWidget> page)
{
    if (!page)
        co_return std::nullopt;
    QCoro::Task<std::optional<ChatReportDraft>> ask = showChatReportDialog(page);
    std::optional<ChatReportDraft> draft = co_await std::move(ask);
    co_return draft;
}

// Used as the save callback of the preview page, which may still be open when the tile has gone;
// the save is then skipped.
QCoro::Task<> saveTile(QPointer<ChatMediaTile> tile, const PhotoLibrary *library)
{
    if (!tile)
        co_return;
    QCoro::Task<> save = tile->save(library);
    co_await std::move(save);
}

// No path is returned both when the dialog is cancelled and when the page is gone.
QCoro::Task<std::optional<QString>> pickShareLocationIn(QPointer<QWidget> page, QString name)
{
    if (!page)
        co_return std::nullopt;
    QCoro::Task<std::optional<QString>> pick = ConversationSaveDialog::pick(page, name);
    std::optional<QString> path = co_await std::move(pick);
    co_return path;
}

// The loaded list is dropped here, since the page shows the models it reads from the state.
QCoro::Task<> reloadModels(QPointer<ChatPageState> state)
{
    if (!state)
        co_return;
    QCoro::Task<QList<ChatModelInfo>> load = state->loadModels();
    co_await std::move(load);
}

} // namespace

// The order matters. The members are read from the inputs before these are moved into the state;
// the widgets need the state for their callbacks; hooks, the change connection and the strings are
// in place before start(), which may call on them. The last refresh shows whatever start() changed
// at once.
ChatPage::ChatPage(ChatPageInputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_key(inputs.key)
    , m_iconHost(inputs.providerIconHost)
    , m_clock(inputs.clock ? *inputs.clock : AppClock::system())
{
    setObjectName(u"chat-page"_s);
    m_sendShortcut = inputs.sendShortcut;
    m_cameraBackend = inputs.cameraBackend;
    m_chatService = inputs.chatService;
    m_voicePageBuilder = inputs.voiceConversationPageBuilder;
    m_state = new ChatPageState(std::move(inputs), this);
    setupContent();
    connectHooks();
    connect(m_state, &ChatPageState::changed, this, &ChatPage::refresh);
    refreshTexts();
    refreshStyle();
    m_state->start();
    refresh();
}

// Timers are stopped first, as their callbacks would reach a page that is partly gone.
ChatPage::~ChatPage()
{
    m_follower->cancelTimers();
    m_longPress.cancel();
    // The state goes first, while every widget its hooks and signals reach still exists.
    disconnect(m_state, nullptr, this, nullptr);
    delete m_state;
    // Cleared because the widgets live on until the base class destructor: bindRow and the hidden
    // content handler test this pointer.
    m_state = nullptr;
}

// Builds the widgets once. Texts, icons and visibility are left to the refresh methods, so nothing
// here depends on language, theme or conversation.
void ChatPage::setupContent()
{
    m_model = new ChatMessageListModel(this);
    m_list = new ChatConversationView;
    m_list->setObjectName(u"chat-page-messages"_s);
    m_list->setModel(m_model);
    const QPointer<ChatPage> self = this;
    // The list makes, fills and guesses the height of its rows through these. The cast in bind
    // holds because create makes no other kind of widget.
    m_list->setRowDelegate({
        .create = [this](QWidget *parent) -> QWidget * {
            return new ChatConversationRow(&m_clock, parent);
        },
        .bind = [this](QWidget *widget,
                       int row) { bindRow(static_cast<ChatConversationRow *>(widget), row); },
        .estimate = [this](int row, int width) { return estimateRow(m_model, row, width); },
    });
    // Each hook tests the page first, since the follower works with timers. A page that is gone
    // reads as hidden, without a position and at distance 0.
    m_follower = std::make_unique<ChatBottomFollower>(
        m_clock,
        ChatBottomFollower::Hooks{
            .isShown = [self] { return self && self->isVisible(); },
            .hasPosition = [self] { return self && self->m_list->hasScrollPosition(); },
            .distanceFromBottom = [self] { return self ? self->m_list->distanceFromBottom() : 0; },
            .scrollToBottom =
                [self](bool animated) {
                    if (self)
                        self->m_list->scrollToBottom(animated);
                },
        });

    m_notice = new ChatRoutingNoticeBanner;
    m_notice->setObjectName(u"chat-page-routing-notice"_s);

    auto *loading = new CircularProgressIndicator;
    loading->setObjectName(u"chat-page-loading"_s);
    // Loading view, list and welcome view share the stretch of the column. refresh() shows exactly
    // one of them, so the composer stays at the bottom in each case.
    m_loading = new QWidget;
    auto *loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(loading, 0, Qt::AlignCenter);
    loadingLayout->addStretch(1);

    m_welcome = new QWidget;
    m_welcome->setObjectName(u"chat-page-welcome"_s);
    auto *welcomeLayout = new QVBoxLayout(m_welcome);
    welcomeLayout->addStretch(1);
    m_welcomeLogo = new QLabel;
    m_welcomeLogo->setObjectName(u"chat-page-welcome-logo"_s);
    m_welcomeLogo->setFixedSize(kLogoBox, kLogoBox);
    m_welcomeLogo->setAlignment(Qt::AlignCenter);
    welcomeLayout->addWidget(m_welcomeLogo, 0, Qt::AlignHCenter);
    m_welcomeTitle = new QLabel;
    m_welcomeTitle->setObjectName(u"chat-page-placeholder"_s);
    m_welcomeTitle->setAlignment(Qt::AlignCenter);
    m_welcomeTitle->setWordWrap(true);
    m_welcomeTitle->setMaximumWidth(kWelcomeWidth);
    m_welcomeTitle->setProperty("role", u"title"_s);
    // A wrapping label placed by alignment keeps its narrow size hint; stretched between two
    // spacers it takes the column's width up to its maximum and stays centred.
    auto *titleRow = new QHBoxLayout;
    // Stretch 1 on both sides against 100 for the label: it gets nearly all the width until its
    // maximum of 360, and the spacers share the rest.
    titleRow->addStretch(1);
    titleRow->addWidget(m_welcomeTitle, 100);
    titleRow->addStretch(1);
    welcomeLayout->addLayout(titleRow);
    welcomeLayout->addStretch(1);

    m_errorRow = new QWidget;
    auto *errorLayout = new QHBoxLayout(m_errorRow);
    errorLayout->setContentsMargins(kPaddingL, 0, kPaddingL, 0);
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

    m_column = new QVBoxLayout(this);
    // The side margins are set in resizeEvent, which centres the column in a wide window.
    m_column->setContentsMargins(0, kPaddingS, 0, kPaddingL);
    m_column->setSpacing(kPaddingS);
    m_column->addWidget(m_notice);
    m_column->addWidget(m_list, 1);
    m_column->addWidget(m_loading, 1);
    m_column->addWidget(m_welcome, 1);
    m_column->addWidget(m_errorRow);
    m_column->addWidget(setupComposer());

    const QPointer<ChatPageState> state = m_state;
    // Retry sends the composer's content again through the same call as the send button.
    connect(m_retry, &QPushButton::clicked, this, [state] {
        if (state)
            runDetached(state->send(), u"chat: send"_s);
    });
}

// Builds the composer inside a scroll area and returns that area. The state exists by now, and the
// callbacks keep guarded copies of it and of the page, because the tasks they start can last
// longer than either.
QWidget *ChatPage::setupComposer()
{
    const QPointer<ChatPageState> state = m_state;
    const QPointer<ChatPage> self = this;
    m_preview = new ChatRoutingNoticeBanner;
    m_preview->setObjectName(u"chat-page-routing-preview"_s);

    m_imageAction = quickAction(u"chat-page-quick-image"_s);
    m_translateAction = quickAction(u"chat-page-quick-translate"_s);
    m_tasksAction = quickAction(u"chat-page-models-and-tasks"_s);
    m_picker = new ChatModelPicker;
    m_picker->setIconHost(m_iconHost);
    auto *toolbar = new QHBoxLayout;
    toolbar->setSpacing(kPaddingS);
    toolbar->addWidget(m_imageAction);
    toolbar->addWidget(m_translateAction);
    toolbar->addWidget(m_tasksAction);
    toolbar->addWidget(m_picker);
    toolbar->addStretch(1);
    // The field sits to the right of the stretch and uses the same shortcut object as the text
    // field, so a choice made there can take effect in the composer.
    toolbar->addWidget(new ChatSendPreferenceField(m_sendShortcut));

    m_chips = new QWidget;
    m_chips->setObjectName(u"chat-page-attachments"_s);
    auto *chipGrid = new QGridLayout(m_chips);
    chipGrid->setContentsMargins(0, 0, 0, 0);
    chipGrid->setSpacing(kPaddingS);

    m_inputBar = new QWidget;
    m_inputBar->setObjectName(u"chat-page-input-bar"_s);
    m_inputBar->setAttribute(Qt::WA_StyledBackground);
    m_inputBar->setMinimumHeight(kInputBarHeight);
    auto *bar = new QHBoxLayout(m_inputBar);
    bar->setContentsMargins(kPaddingS, kPaddingXs, kPaddingS, kPaddingXs);
    bar->setSpacing(kPaddingXs);
    m_attach = barButton(u"chat-page-attach"_s);
    m_field = new ComposerTextEdit;
    followSendShortcut(m_field, m_sendShortcut);
    m_field->setObjectName(u"chat-page-composer"_s);
    m_field->setFrameShape(QFrame::NoFrame);
    m_field->setStyleSheet(
        u"QPlainTextEdit { background: transparent; border: none; padding: 0; margin: 0; }"_s);
    m_stop = barButton(u"chat-page-stop"_s);
    m_send = barButton(u"chat-page-send"_s);
    m_voice = barButton(u"chat-page-voice"_s);
    m_voice->setCheckable(false);
    bar->addWidget(m_attach, 0, Qt::AlignBottom);
    bar->addWidget(m_field, 1);
    // All three stand in the same place at the right end; refreshTrailingButton leaves one of them
    // visible.
    for (QToolButton *button : {m_stop, m_send, m_voice})
        bar->addWidget(button, 0, Qt::AlignBottom);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(kPaddingL, 0, kPaddingL, 0);
    column->setSpacing(kPaddingS);
    column->addWidget(m_preview);
    column->addLayout(toolbar);
    column->addWidget(m_chips);
    column->addWidget(m_inputBar);
    m_composerArea = new QScrollArea;
    m_composerArea->setObjectName(u"chat-page-composer-viewport"_s);
    m_composerArea->setWidgetResizable(true);
    m_composerArea->setFrameShape(QFrame::NoFrame);
    m_composerArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_composerArea->setWidget(content);
    // Viewport and content both stop filling their background, so the page's ground shows through
    // the scroll area.
    m_composerArea->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    // The vertical policy is fixed because fitComposer sets the height by hand.
    m_composerArea->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Watched for layout requests, which tell that a growing text, a chip or a notice needs
    // another height.
    content->installEventFilter(this);
    // Held at its end: the field stays in view when the column is taller than the area.
    connect(m_composerArea->verticalScrollBar(),
            &QScrollBar::rangeChanged,
            this,
            [this](int, int max) { m_composerArea->verticalScrollBar()->setValue(max); });
    // Leads the keyboard from the attach button to the text field, as they stand in the bar.
    setTabOrder(m_attach, m_field);

    connect(m_field, &QPlainTextEdit::textChanged, this, [this, state] {
        // refresh() writes the state's text into the field with the flag set; without this test
        // that write would go straight back to the state.
        if (!state || m_refreshing)
            return;
        state->setComposerText(m_field->toPlainText());
        // Only the preview follows every keystroke.
        m_preview->setNotice(state->composerRoutingPreview());
    });
    connect(m_send, &QToolButton::clicked, this, [state] {
        if (state)
            runDetached(state->send(), u"chat: send"_s);
    });
    connect(m_stop, &QToolButton::clicked, this, [state] {
        if (state)
            runDetached(state->stopSending(), u"chat: stop"_s);
    });
    // One button serves two actions. A press starts a timer; if it runs out, the voice
    // conversation opens and the flag is set, otherwise the release cancels it and the click
    // toggles dictation.
    connect(m_voice, &QToolButton::pressed, this, [this, self, state] {
        // Reset on every press: when the pointer leaves the button before the release no click
        // follows, and the flag of that press would swallow the next click.
        m_longPressed = false;
        m_longPress = m_clock.startTimer(kLongPress, [self, state] {
            if (!self || !state)
                return;
            self->m_longPressed = true;
            runDetached(state->openVoiceConversation(), u"chat: voice conversation"_s);
        });
    });
    // Qt sends released before clicked, so the timer is stopped here but the flag is left for the
    // click to read.
    connect(m_voice, &QToolButton::released, this, [this] { m_longPress.cancel(); });
    connect(m_voice, &QToolButton::clicked, this, [this, state] {
        // A long press opened the voice conversation: it does not also toggle dictation.
        if (std::exchange(m_longPressed, false) || !state)
            return;
        runDetached(state->toggleVoiceInput(), u"chat: dictation"_s);
    });
    connect(m_attach, &QToolButton::clicked, this, [self] {
        if (self)
            runDetached(self->showAttachmentSheet(), u"chat: attachments"_s);
    });
    // Puts a starting text into the composer by way of the state; the field follows in refresh().
    connect(m_imageAction, &QPushButton::clicked, this, [this, state] {
        if (state)
            state->seedComposer(ChatTexts::of(this).imageSeed());
    });
    connect(m_translateAction, &QPushButton::clicked, this, [this, state] {
        if (state)
            state->seedComposer(ChatTexts::of(this).translateSeed());
    });
    connect(m_tasksAction, &QPushButton::clicked, this, [this] { openModelsAndTasks(); });
    connect(m_picker, &ChatModelPicker::clicked, this, [self] {
        // The picker can be clicked while it is locked, for example during a send, so the click is
        // tested here.
        if (self && self->m_picker->isInteractive())
            runDetached(self->showModelSheet(), u"chat: model sheet"_s);
    });
    return m_composerArea;
}

// Hands the state its ways to the window. Each hook holds a guarded page and has an answer for the
// case that the page is gone: a dismissal, a no, or nothing at all.
void ChatPage::connectHooks()
{
    const QPointer<ChatPage> self = this;
    ChatPageHooks hooks;
    hooks.isNearBottom = [self] {
        // A missing page counts as near the bottom, which is harmless as the scrolling hooks then
        // do nothing.
        return !self || self->m_follower->isNearBottom();
    };
    // After the layout the change causes, so the list's end is the new one.
    hooks.scrollToBottom = [self](bool animated) {
        if (!self)
            return;
        // Queued, so the call runs after the current event. The page is tested again inside, as it
        // may have gone in the meantime.
        QMetaObject::invokeMethod(
            self,
            [self, animated] {
                if (self)
                    self->m_list->scrollToBottom(animated);
            },
            Qt::QueuedConnection);
    };
    hooks.followBottomAfterLayout = [self] {
        if (self)
            self->m_follower->followAfterLayout(true);
    };
    hooks.refreshHiddenContent = [self]() -> QCoro::Task<> {
        ReportedContentController *controller =
            self ? ContentReportScope::controllerOf(self) : nullptr;
        // Without a controller nothing is hidden by reports, so there is nothing to load and the
        // task ends at once.
        if (!controller)
            co_return;
        QCoro::Task<> refresh = controller->refresh();
        co_await std::move(refresh);
    };
    // A closed dialog gives no number and counts as dismissed. Answer 0 is the first label,
    // registration, and the other one is login.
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
        // Nothing captured is read after the wait, just the local answer: the closure can be
        // destroyed while the dialog is open, and its captures with it.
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
        // An empty answer does not equal 1, so closing the dialog and choosing later both mean no.
        co_return choice == 1;
    };
    hooks.showErrorToast = [self](const QString &message) {
        if (self)
            AppToast::show(self, message, AppToastTone::error);
    };
    hooks.showSuccessToast = [self](const QString &message) {
        if (self)
            AppToast::show(self, message, AppToastTone::success);
    };
    // The waiting happens in a free coroutine that owns its pointer, so it does not depend on this
    // closure staying alive.
    hooks.askReport = [self] {
        return askReportIn(QPointer<QWidget>(self.data()));
    };
    hooks.reportedContent = [self]() -> ReportedContentController * {
        return self ? ContentReportScope::readController(self) : nullptr;
    };
    hooks.pickShareLocation = [self](QString name) {
        return pickShareLocationIn(QPointer<QWidget>(self.data()), std::move(name));
    };
    hooks.showInfoToast = [self](const QString &message) {
        if (self)
            AppToast::show(self, message, AppToastTone::info);
    };
    // Without a camera or a service this throws inside the coroutine, so the caller meets the
    // exception when it awaits the task and not at the call.
    hooks.openObjectScanner = [self]() -> QCoro::Task<> {
        if (!self || !self->m_cameraBackend || !self->m_chatService)
            throw AppException(u"The object scanner has no camera."_s);
        // Taken out of the page because the scanner calls it later; the service has to live as
        // long as the scanner is open.
        ChatService *service = self->m_chatService;
        QCoro::Task<> scanner =
            showObjectScanner(self,
                              *self->m_cameraBackend,
                              [service](QByteArray bytes, QString mimeType, QString locale) {
                                  return service->recognizeObject(
                                      std::move(bytes), std::move(mimeType), std::move(locale));
                              });
        co_await std::move(scanner);
    };
    // Ends when the pushed page has given its result, so the state can tell how long the voice
    // conversation lasts. With no navigator, no builder or no page made it ends at once.
    hooks.openVoiceConversation = [self](VoiceConversationRequest request) -> QCoro::Task<> {
        AppNavigator *navigator = self ? AppNavigator::rootOf(self) : nullptr;
        if (!navigator || !self->m_voicePageBuilder)
            co_return;
        QWidget *page = self->m_voicePageBuilder(std::move(request));
        if (!page)
            co_return;
        QCoro::Task<AppNavigator::Result> pushed =
            navigator->push(AppRoute::page(page, u"voice-conversation"_s));
        co_await std::move(pushed);
    };
    // Handed over in one piece, so a new hook has to be set above this line.
    m_state->setHooks(std::move(hooks));
    // When the reports change, answers may become hidden or leave their pending notice, so the
    // shown rows are bound again. The test of the state covers a signal that arrives during
    // destruction.
    if (ReportedContentController *controller = ContentReportScope::controllerOf(this)) {
        connect(controller, &ReportedContentController::changed, this, [this] {
            if (m_state)
                m_list->rebindVisible();
        });
    }
}

void ChatPage::handleMessageImageLoaded()
{
    bool follow = m_state->followNextImageLoad();
    m_follower->imageLoaded(follow);
    if (!follow)
        m_state->followedImageLoad();
}

// Keeps the column centred at its maximum width: 200 pixels more than that give a margin of 100 on
// each side, and a narrower page gives none.
void ChatPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int side = qMax(0, (width() - kMaxContentWidth) / 2);
    m_column->setContentsMargins(side, kPaddingS, side, kPaddingL);
    // Comes after the margins, since the width of the composer decides how its texts wrap and so
    // how high it must be.
    fitComposer();
}

// Only observes the composer's content and passes the event on.
bool ChatPage::eventFilter(QObject *watched, QEvent *event)
{
    if (m_composerArea && watched == m_composerArea->widget() &&
        event->type() == QEvent::LayoutRequest)
        QMetaObject::invokeMethod(
            this, [this] { fitComposer(); }, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

// Gives the composer the height it needs, up to a share of the page. With a limit of 300, a need
// of 180 makes it 180 high and a need of 420 makes it 300 high with the rest scrolled.
void ChatPage::fitComposer()
{
    const int limit = qMax(0, int(height() * kComposerShare));
    QWidget *content = m_composerArea->widget();
    // Counts the wrapping at the present width. A layout in which nothing depends on the width
    // returns -1, and the size hint is used for it below.
    const int wanted = content->layout()->totalHeightForWidth(m_composerArea->viewport()->width());
    m_composerArea->setFixedHeight(qMin(limit, wanted > 0 ? wanted : content->sizeHint().height()));
}

// Looks in two places: a flag stored with the message, which works without a controller, and then
// the controller's known keys. Messages that are not answers are not asked about.
bool ChatPage::wasReportedByViewer(const ChatMessage &message) const
{
    if (message.role != ChatMessageRole::assistant)
        return false;
    // The metadata is free-form JSON, so its kind and that of the flag are tested before reading;
    // the flag counts only as a real boolean true.
    if (message.metadata && message.metadata->is_object()) {
        const Json *flag = JsonRead::find(*message.metadata, "viewer_reported");
        if (flag && flag->is_boolean() && flag->get<bool>())
            return true;
    }
    const ReportedContentController *controller = ContentReportScope::controllerOf(this);
    if (!controller)
        return false;
    // Session s1 and message m7 give message:s1:m7. showImagePreview builds the same key, and the
    // two have to stay alike for a report made there to be recognised here.
    const QString key =
        u"message:"_s + m_state->sessionId().value_or(QString()) + u':' + message.id;
    return controller->isKnownHidden({key});
}

// Finds the question that belongs to an answer: the nearest user message above the index. If that
// one is blank the result is empty, and the search does not go on to older ones. The index must
// not be greater than the number of messages.
std::optional<QString> ChatPage::previousUserContent(int index) const
{
    const ChatMessageList &messages = m_state->messages();
    for (int i = index - 1; i >= 0; --i) {
        if (messages.at(i)->role != ChatMessageRole::user)
            continue;
        const QString text = messages.at(i)->content.trimmed();
        return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    }
    return std::nullopt;
}

// Fills a row for one message: works out whether it is hidden or running, then shows either the
// pending notice or the bubble with the callbacks that apply now. Rows are bound again and again,
// so the binding is built from scratch and holds nothing from the last message.
void ChatPage::bindRow(ChatConversationRow *row, int index)
{
    // A row the model no longer has is left as it was.
    const ChatMessagePtr message = m_model->messageAt(index);
    if (!message || !m_state)
        return;
    const ChatPageState &state = *m_state;
    const QPointer<ChatPageState> guarded = m_state;
    const QPointer<ChatPage> self = this;
    const bool assistant = message->role == ChatMessageRole::assistant;
    // Reports made in this page are known to the state at once; older ones come from the message
    // or the controller.
    const bool hidden =
        state.reportedMessageIds().contains(message->id) || wasReportedByViewer(*message);
    // Marks the answer being written now. If the active reply is known its id must match, so an
    // older message still flagged as streaming does not get a running clock.
    const bool live = state.isSending() && assistant && message->isStreaming && !hidden &&
                      (!state.activeReply() || state.activeReply()->messageId == message->id);
    const auto stop = [guarded] {
        if (guarded)
            runDetached(guarded->stopSending(), u"chat: stop"_s);
    };
    ReportedContentController *controller = ContentReportScope::controllerOf(this);
    // Until the reports are loaded nobody knows whether this answer is hidden, so a notice stands
    // in its place and offers to load them. User messages are not held back.
    if (assistant && !hidden && controller && !controller->isLoaded()) {
        const QPointer<ReportedContentController> reports = controller;
        // The bubble with its stop button is not shown in this case, so a running answer must be
        // stoppable from the notice.
        const bool canStop = state.isSending() && state.canStop() && message->isStreaming;
        row->pendingNotice()->bind(
            [reports] {
                if (reports)
                    runDetached(reports->refresh(), u"chat: hidden content"_s);
            },
            canStop ? std::function<void()>(stop) : std::function<void()>(),
            state.isStopping());
        row->showPending(true);
        // Bubble and run media stay unbound, so nothing of the answer is loaded before it may be
        // seen.
        return;
    }
    row->showPending(false);
    const QString id = message->id;
    // Finds the position at the time of the click, as messages may have been added or removed
    // since the row was bound. It searches from the end, where the answers in use mostly are, and
    // returns -1 for a message that is gone.
    const auto indexOf = [guarded, id]() -> int {
        if (!guarded)
            return -1;
        const ChatMessageList &messages = guarded->messages();
        for (int i = int(messages.size()) - 1; i >= 0; --i) {
            if (messages.at(i)->id == id)
                return i;
        }
        return -1;
    };
    ChatBubbleBinding binding;
    binding.message = message;
    // Counted from the active reply when there is one, otherwise from the creation of the message.
    if (live)
        binding.runStartedAt =
            state.activeReply() ? state.activeReply()->startedAt : message->createdAt;
    binding.isStopping = state.isStopping();
    binding.isHidden = hidden;
    // Left unset without a rating, which keeps an unrated answer apart from a rated one.
    if (state.feedbackRatings().contains(id))
        binding.rating = state.feedbackRatings().value(id);
    // The callbacks that do not apply stay empty. Stopping needs a send that can be stopped and
    // this very answer still streaming.
    if (state.isSending() && state.canStop() && message->isStreaming && assistant && !hidden)
        binding.onStop = stop;
    // Retry is for failed answers outside agentic sessions; regenerate below is for finished ones,
    // so an answer gets at most one of them.
    if (assistant && message->error && !state.isAgentic())
        binding.onRetry = [guarded, indexOf] {
            if (guarded && indexOf() >= 0)
                runDetached(guarded->retryFailedMessage(indexOf()), u"chat: retry"_s);
        };
    // Regenerating needs a question to answer again, and waits until no send is running.
    if (assistant && !message->error && !state.isAgentic() && !hidden &&
        previousUserContent(index) && !state.isSending())
        binding.onRegenerate = [guarded, indexOf] {
            if (guarded && indexOf() >= 0)
                runDetached(guarded->regenerateMessage(indexOf()), u"chat: regenerate"_s);
        };
    if (state.feedbackSubmissions().contains(id))
        binding.submission = state.feedbackSubmissions().value(id);
    if (assistant) {
        // The lambda shares ownership of the record, so the rating goes to the message the user
        // saw even if the list has a newer version.
        binding.onRate = [guarded, message](ChatFeedbackRating rating) {
            if (guarded)
                runDetached(guarded->rateMessage(*message, rating), u"chat: rate"_s);
        };
        binding.onReport = [guarded, message] {
            if (guarded)
                runDetached(guarded->reportMessage(*message), u"chat: report"_s);
        };
        // Looked up when the row is bound, while the index is still right, and kept for the share
        // card.
        const std::optional<QString> question = previousUserContent(index);
        binding.onSaveImage = [guarded, message, question] {
            return saveShareCard(guarded, *message, question);
        };
    }
    // The bubble passes the message to quote, so no record is captured here.
    binding.onQuote = [guarded](const ChatMessage &quoted) {
        if (guarded)
            guarded->quoteMessage(quoted);
    };
    binding.onImageLoaded = [self] {
        if (self)
            self->handleMessageImageLoaded();
    };
    // The image opens with a copy of its message, which the preview needs for its report and its
    // key.
    binding.onOpenImage = [self, message](const QString &uri) {
        if (self)
            runDetached(self->showImagePreview(uri, *message), u"chat: image preview"_s);
    };
    // Bound before the run media, because bindRunMedia reads the facts that the bubble derives
    // from this binding.
    row->bubble()->bind(std::move(binding));
    bindRunMedia(row);
}

// Copies the whole state into the widgets and runs on every change, also while an answer streams.
// The costly parts, the message list, the text field and the chips, are therefore compared first
// and left alone when nothing differs.
void ChatPage::refresh()
{
    const ChatPageState &state = *m_state;
    // The model gets the messages before the rows are bound again, since bindRow reads them from
    // the model.
    if (state.messagesRevision() != m_shownRevision) {
        m_shownRevision = state.messagesRevision();
        m_model->setMessages(state.messages());
    }
    // Sending, stopping and ratings change what the shown bubbles offer.
    m_list->rebindVisible();
    const bool empty = state.messages().isEmpty();
    m_loading->setVisible(state.isLoadingMessages());
    m_list->setVisible(!state.isLoadingMessages() && !empty);
    m_welcome->setVisible(!state.isLoadingMessages() && empty);
    m_notice->setNotice(state.routingNotice());
    m_preview->setNotice(state.composerRoutingPreview());
    // The row follows the error; its retry button is shown only for errors that can be retried.
    m_errorRow->setVisible(state.inlineError().has_value());
    m_error->setText(state.inlineError().value_or(QString()));
    m_retry->setVisible(state.canRetryError());
    // The field is written only if its text differs, so ordinary typing, which has already reached
    // the state, is not replaced under the cursor.
    if (state.composerSeed() != m_shownSeed || m_field->toPlainText() != state.composerText()) {
        m_shownSeed = state.composerSeed();
        if (m_field->toPlainText() != state.composerText()) {
            // Keeps the change handler of the field from sending the text back to the state while
            // it is being replaced.
            m_refreshing = true;
            m_field->replaceText(state.composerText());
            m_refreshing = false;
        }
    }
    const bool busy = state.isSending() || state.isPreparingSend();
    // True only when the send handler has to be put in or taken out, so it is not replaced on
    // every refresh. While busy the field has none, and the shortcut cannot start a second send.
    if (busy != !m_field->canSend()) {
        const QPointer<ChatPageState> guarded = m_state;
        m_field->setOnSend(busy ? std::function<void()>() : [guarded] {
            if (guarded)
                runDetached(guarded->send(), u"chat: send"_s);
        });
    }
    m_imageAction->setEnabled(!state.isSending());
    m_translateAction->setEnabled(!state.isSending());
    // Covers a missing session id as well, for which the button stays hidden.
    m_tasksAction->setVisible(state.sessionId() && state.sessionId()->startsWith(kAgenticPrefix));
    m_attach->setEnabled(!state.isSending());
    refreshTrailingButton();
    refreshChips();
    refreshModels();
}

// Chooses the one button at the end of the bar. Stop wins while a send can be stopped; send needs
// something to send and no dictation running; the microphone takes every other case, so dictation
// can be ended even when there is text in the field.
void ChatPage::refreshTrailingButton()
{
    const ChatPageState &state = *m_state;
    const ChatTexts texts = ChatTexts::of(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    const bool stop = state.isSending() && state.canStop();
    // Without the listening test the first dictated word would replace the microphone by the send
    // button.
    const bool send = !stop && !state.isListening() && state.hasComposerPayload();
    m_stop->setVisible(stop);
    m_send->setVisible(send);
    m_voice->setVisible(!stop && !send);
    m_stop->setEnabled(!state.isStopping());
    m_stop->setToolTip(state.isStopping() ? texts.stoppingLabel() : texts.stopGenerating());
    m_stop->setAccessibleName(m_stop->toolTip());
    // The spinner takes over from the click until the send has really ended; the button is
    // disabled for that time.
    m_stop->setIcon(
        state.isStopping()
            ? ControlIcons::spinnerIcon(20, 16, theme.scheme.onSurface, 2, 0, devicePixelRatioF())
            : ChatGlyphs::themedIcon(ChatGlyphs::Glyph::stop, 20, this));
    m_send->setEnabled(!state.isSending());
    // Reached while sending when the send cannot be stopped yet: the button stays in place,
    // disabled, with a spinner.
    m_send->setIcon(
        state.isSending()
            ? ControlIcons::spinnerIcon(20, 16, theme.scheme.onSurface, 2, 0, devicePixelRatioF())
            : ChatGlyphs::themedIcon(ChatGlyphs::Glyph::send, 20, this));
    m_voice->setEnabled(!state.isSending());
    m_voice->setToolTip(state.isListening() ? texts.stopVoiceInput() : texts.voiceInput());
    m_voice->setAccessibleName(m_voice->toolTip());
    QColor highlight = theme.scheme.primary;
    highlight.setAlphaF(0.12);
    // The colour is written with its alpha, as the plain name would drop the 12 percent and paint
    // the button solid. An empty sheet removes the highlight when dictation ends.
    m_voice->setStyleSheet(state.isListening()
                               ? u"QToolButton { background: %1; border-radius: 20px; }"_s.arg(
                                     highlight.name(QColor::HexArgb))
                               : QString());
    m_voice->setIcon(
        ChatGlyphs::icon(ChatGlyphs::Glyph::microphone,
                         20,
                         state.isListening() ? theme.scheme.primary : theme.scheme.onSurface,
                         theme.colors.textDisabled,
                         this));
}

// Rebuilds the chips when the attachments differ from those shown. They are told apart by the
// addresses of their data, which saves comparing whole files on each refresh.
void ChatPage::refreshChips()
{
    const QList<ChatAttachment> &attachments = m_state->attachments();
    QList<const void *> data;
    for (const ChatAttachment &attachment : attachments)
        data.append(attachment.bytes.constData());
    if (data == m_shownChipData && m_shownChips == attachments.size())
        return;
    m_shownChipData = data;
    m_shownChips = attachments.size();
    auto *grid = static_cast<QGridLayout *>(m_chips->layout());
    // The grid does not own the chips, so each widget is deleted along with its layout item.
    while (QLayoutItem *item = grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QPointer<ChatPageState> state = m_state;
    for (int index = 0; index < attachments.size(); ++index) {
        // The captured index stays right because removing an attachment changes the list and has
        // all chips built again.
        auto *chip = new ChatAttachmentChip(
            attachments.at(index),
            [state, index] {
                if (state)
                    state->removeAttachmentAt(index);
            },
            this);
        // Index 4 lands in row 1, column 1.
        grid->addWidget(chip, index / kChipsPerRow, index % kChipsPerRow, Qt::AlignLeft);
    }
    m_chips->setVisible(!attachments.isEmpty());
}

// Passes the models on to the picker. During a switch the wanted model is shown as chosen already,
// and the picker is locked while sending, while switching and when the configuration is sealed.
void ChatPage::refreshModels()
{
    const ChatPageState &state = *m_state;
    m_picker->setVisible(state.shouldShowModelPicker() || state.isLoadingModels());
    m_picker->setState(state.models(),
                       state.switchingModelId() ? state.switchingModelId()
                                                : state.selectedModelId(),
                       state.isLoadingModels() || state.isSwitchingModel(),
                       !state.isSending() && !state.isSwitchingModel() &&
                           !(state.configuration() && state.configuration()->sealed),
                       width() < ChatModelPicker::kCompactBelow);
}

// Runs once from the constructor and sets every text of the page. The state gets its strings
// first, as it words messages of its own and refresh() shows them at the end.
void ChatPage::refreshTexts()
{
    const ChatTexts texts = ChatTexts::of(this);
    const AppStrings &shared = strings(this);
    m_state->setStrings(shared);
    m_list->setAccessibleName(texts.conversationList());
    m_welcomeTitle->setText(shared.chatEmptyGreeting());
    m_welcomeLogo->setAccessibleName(texts.brandLogoLabel());
    m_field->setPlaceholderText(shared.trySpeakingHint());
    m_field->setAccessibleName(shared.trySpeakingHint());
    m_imageAction->setText(texts.imageAction());
    m_translateAction->setText(texts.translateAction());
    // Its language follows the locale rather than the table.
    const bool chinese = locale().language() == QLocale::Chinese;
    m_tasksAction->setText(
        ChatTexts(chinese ? AppStrings::chinese() : AppStrings::english()).modelsAndTasks());
    m_attach->setToolTip(texts.addContent());
    m_attach->setAccessibleName(texts.addContent());
    m_send->setToolTip(shared.sendLabel());
    m_send->setAccessibleName(shared.sendLabel());
    m_retry->setText(shared.retryLabel());
    // New words can wrap differently, so the measured rows are dropped before the shown ones are
    // bound again.
    m_list->invalidateLayouts();
    m_list->rebindVisible();
    refresh();
}

// Sets what depends on the theme: colours written into style sheets, and icons that are drawn in a
// theme colour and so have to be made again.
void ChatPage::refreshStyle()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    // One icon for every page: a fresh one would leave Qt's pixmap cache a fresh picture each.
    const QIcon logo =
        GlyphIcon::cachedIcon(u"brand-logo"_s, [] { return QIcon(u":/assets/brand/logo.svg"_s); });
    m_welcomeLogo->setPixmap(logo.pixmap(kLogoSize));
    m_inputBar->setStyleSheet(
        u"#chat-page-input-bar { background: %1; border: 1px solid %2; border-radius: %3px; }"_s
            .arg(theme.scheme.surfaceContainerLow.name(), theme.scheme.outlineVariant.name())
            .arg(kInputBarRadius));
    m_attach->setIcon(ChatGlyphs::themedIcon(ChatGlyphs::Glyph::plus, 20, this));
    m_imageAction->setIcon(ChatGlyphs::themedIcon(ChatGlyphs::Glyph::image, kQuickIcon, this));
    m_translateAction->setIcon(
        ChatGlyphs::themedIcon(ChatGlyphs::Glyph::translate, kQuickIcon, this));
    m_tasksAction->setIcon(ChatGlyphs::themedIcon(ChatGlyphs::Glyph::tasks, kQuickIcon, this));
    // Fonts and spacing may have changed with the theme, so the rows have to be measured again.
    m_list->invalidateLayouts();
    // The trailing buttons take their icons from state and theme together, so their own method
    // sets them.
    refreshTrailingButton();
}

// Needs a navigator, a session and a service; without one of them the click does nothing.
void ChatPage::openModelsAndTasks()
{
    AppNavigator *navigator = AppNavigator::of(this);
    const std::optional<QString> &sessionId = m_state->sessionId();
    ChatService *chat = m_state->inputs().chatService;
    if (!navigator || !sessionId || !chat)
        return;
    const QPointer<ChatPageState> state = m_state;
    // Every saved change reloads the page's models.
    auto *page = new RoomControlsPage(
        *chat,
        *sessionId,
        [state] {
            // The room page can call this after the chat page has closed, so it holds the guarded
            // state and not the page.
            if (state)
                runDetached(reloadModels(state), u"chat: models"_s);
        },
        m_clock);
    QCoro::Task<AppNavigator::Result> pushed = navigator->push(AppRoute::page(page));
    // Nobody waits for the result. A QCoro task starts at once and goes on when its handle is
    // dropped, so the page is still shown.
    Q_UNUSED(pushed);
}

// Shows the sheet and acts on the word it returns. Each choice is awaited here, so the task ends
// when the chosen action has ended.
QCoro::Task<> ChatPage::showAttachmentSheet()
{
    const QPointer<ChatPage> self = this;
    const ChatPageState &state = *m_state;
    QList<ChatPromptCategory> categories;
    // Prompt samples are offered in a fresh conversation; otherwise the sheet gets an empty list.
    if (state.isFreshConversation())
        categories = ChatPromptCategory::catalogue(ChatTexts::of(this));
    auto *sheet = new ChatAttachmentSheet(!state.isAgentic(), categories, this);
    AppModalOptions options;
    // The greatest height is a share of the window as it is when the sheet opens.
    options.desktopConstraints = AppBoxConstraints{
        .minWidth = ChatAttachmentSheet::kMinWidth,
        .maxHeight = int(window()->height() * ChatAttachmentSheet::kMaxHeightShare)};
    options.scrollDesktopContent = true;
    QCoro::Task<std::optional<QString>> shown = showAppModal<QString>(this, sheet, options);
    const std::optional<QString> choice = co_await std::move(shown);
    // The page may have been destroyed while the sheet was open, so from here on it is reached
    // through the guard and not through its own members.
    if (!self || !choice)
        co_return;
    ChatPageState *pageState = self->m_state;
    // The prefix has 7 characters, so prompt:write leaves the category id write.
    if (choice->startsWith(u"prompt:"_s)) {
        QCoro::Task<> prompts = self->showPromptSamples(choice->mid(7));
        co_await std::move(prompts);
    } else if (*choice == u"scan") {
        QCoro::Task<> scan = pageState->scanObject();
        co_await std::move(scan);
    } else if (*choice == u"voice") {
        QCoro::Task<> voice = pageState->openVoiceConversation();
        co_await std::move(voice);
    } else {
        // The remaining choices are image and file, and a word that is not image is taken as file.
        const ChatAttachmentKind kind =
            *choice == u"image" ? ChatAttachmentKind::image : ChatAttachmentKind::file;
        // The state is given a way to pick instead of the picked file, so the dialog opens inside
        // its own step. If the page has gone by then, the result is the same as for a cancelled
        // dialog.
        QCoro::Task<> add = pageState->addPickedAttachment(
            [self, kind]() -> QCoro::Task<std::optional<ChatAttachment>> {
                if (!self)
                    co_return std::nullopt;
                ChatAttachmentPickers pickers;
                QCoro::Task<std::optional<ChatAttachment>> pick =
                    pickChatAttachment(self, kind, pickers);
                std::optional<ChatAttachment> picked = co_await std::move(pick);
                co_return picked;
            });
        co_await std::move(add);
    }
}

// Looks the category up again by its id, in the language in use now. An id that is not in the
// catalogue ends the task without a dialog.
QCoro::Task<> ChatPage::showPromptSamples(QString categoryId)
{
    const QPointer<ChatPage> self = this;
    std::optional<ChatPromptCategory> category;
    for (const ChatPromptCategory &candidate : ChatPromptCategory::catalogue(ChatTexts::of(this))) {
        if (candidate.id == categoryId)
            category = candidate;
    }
    if (!category)
        co_return;
    auto *dialog = new ChatPromptSampleDialog(*category, window()->height(), this);
    QCoro::Task<std::optional<QString>> shown = showAppDialog<QString>(this, dialog);
    const std::optional<QString> prompt = co_await std::move(shown);
    // The chosen prompt goes into the composer, where it can be edited, and is not sent.
    if (self && prompt)
        self->m_state->seedComposer(*prompt);
}

// Opens the sheet with the models known now and a way to load them again. Choosing one starts the
// switch; closing the sheet changes nothing.
QCoro::Task<> ChatPage::showModelSheet()
{
    const QPointer<ChatPage> self = this;
    const QPointer<ChatPageState> state = m_state;
    auto *sheet = new ChatModelSheet(m_state->models(),
                                     m_picker->shownId(),
                                     m_iconHost,
                                     [state]() -> QCoro::Task<QList<ChatModelInfo>> {
                                         // The sheet may ask for a reload after the state is gone;
                                         // it then gets an empty list.
                                         if (!state)
                                             co_return QList<ChatModelInfo>();
                                         QCoro::Task<QList<ChatModelInfo>> load =
                                             state->loadModels();
                                         QList<ChatModelInfo> models = co_await std::move(load);
                                         co_return models;
                                     });
    AppModalOptions options;
    options.desktopConstraints = AppBoxConstraints{.minWidth = ChatModelSheet::kMinWidth,
                                                   .maxWidth = ChatModelSheet::kMaxWidth,
                                                   .maxHeight = ChatModelSheet::kMaxHeight};
    QCoro::Task<std::optional<QString>> shown = showAppModal<QString>(this, sheet, options);
    const std::optional<QString> chosen = co_await std::move(shown);
    // Page and state are tested apart, as both may go while the sheet is open.
    if (!self || !state || !chosen)
        co_return;
    QCoro::Task<> select = state->selectModel(*chosen);
    co_await std::move(select);
}

// Address and message are taken by value, because the coroutine keeps using them after the row
// that started it may have been bound to another message.
QCoro::Task<> ChatPage::showImagePreview(QString uri, ChatMessage message)
{
    AppNavigator *navigator = AppNavigator::of(this);
    if (!navigator)
        co_return;
    const QPointer<ChatPageState> state = m_state;
    // The report callback has to close a page that does not exist yet when the callback is made.
    // Both share this holder, which is filled once the page is there and empties itself when the
    // page is destroyed.
    auto preview = std::make_shared<QPointer<ChatImagePreviewPage>>();
    ChatImagePreviewPage::Inputs inputs;
    inputs.uri = uri;
    inputs.visibilityKey =
        u"message:"_s + m_state->sessionId().value_or(QString()) + u':' + message.id;
    inputs.onSave = [state, uri] {
        return saveFromPreview(state, uri);
    };
    inputs.onReport = [state, preview, message] {
        return reportFromPreview(state, preview, message);
    };
    auto *page = new ChatImagePreviewPage(std::move(inputs));
    *preview = page;
    QCoro::Task<AppNavigator::Result> shown = navigator->push(AppRoute::page(page));
    co_await std::move(shown);
}

// Returns the media object of a run and makes it on first use. It belongs to the page and not to a
// row, so scrolling a row away and back finds the loaded media again; the objects live until the
// page is destroyed.
ChatRunMedia *ChatPage::runMediaFor(const QString &roomId, const QString &runId)
{
    if (ChatRunMedia *media = m_runMedia.value(runId, nullptr))
        return media;
    ChatService *chat = m_state->inputs().chatService;
    // Nothing is stored in this case, so a later call can still succeed.
    if (!chat)
        return nullptr;
    auto *media = new ChatRunMedia(*chat, roomId, runId, m_clock, this);
    m_runMedia.insert(runId, media);
    // Growth keeps the list's end in view, as an arriving image does.
    connect(media, &ChatRunMedia::loaded, this, [this] { handleMessageImageLoaded(); });
    return media;
}

// Gives the bubble's slot the view that fits its run, and is called at the end of each binding.
// Rows are reused, so the slot may hold the view of another run or of none.
void ChatPage::bindRunMedia(ChatConversationRow *row)
{
    ChatMessageBubble *bubble = row->bubble();
    const ChatBubbleFacts &facts = bubble->facts();
    QWidget *slot = bubble->runMediaSlot();
    auto *shown = slot->findChild<ChatRunMediaView *>(QString(), Qt::FindDirectChildrenOnly);
    // Needs the wish to show media and both ids; with one of them missing the slot ends up empty.
    ChatRunMedia *media = facts.showRunMedia && facts.runId && facts.roomId
                              ? runMediaFor(*facts.roomId, *facts.runId)
                              : nullptr;
    // Keeping the view for the same media matters because every refresh binds the shown rows
    // again: a rebuild would restart a playing video and measure the row each time.
    if (shown && shown->media() == media)
        return;
    // Deleting null is allowed, so an empty slot needs no test.
    delete shown;
    if (!media)
        return;
    const QPointer<ChatPage> self = this;
    auto *view = new ChatRunMediaView(
        media,
        m_state->inputs().photoLibrary,
        [self](ChatMediaTile *tile) {
            if (self)
                runDetached(self->showMediaPreview(tile), u"chat: media preview"_s);
        },
        slot);
    slot->layout()->addWidget(view);
    // Growth of the media measures only their row again.
    const QPointer<ChatConversationRow> shownRow = row;
    // The guarded row is tested because the list may drop it while its media are still loading.
    connect(view, &ChatRunMediaView::rebuilt, this, [this, shownRow] {
        if (!shownRow)
            return;
        // The cached sizes of the bubble's column go too, or the old height is measured.
        QWidget *mediaSlot = shownRow->bubble()->runMediaSlot();
        // Invalidated from the inside out, slot, column and then bubble, before the list asks for
        // the new height.
        mediaSlot->layout()->invalidate();
        if (QWidget *column = mediaSlot->parentWidget(); column && column->layout())
            column->layout()->invalidate();
        shownRow->bubble()->updateGeometry();
        m_list->remeasure(shownRow);
    });
    // The view was first built in its constructor, before the connection above existed, so this
    // first height has to be measured here. It also covers a view that replaced an older one.
    m_list->remeasure(row);
}

// Opens the large preview of a tile and marks the tile for as long as it is shown. The tile is
// passed as a guarded pointer, since it can be destroyed at any time during the wait.
QCoro::Task<> ChatPage::showMediaPreview(QPointer<ChatMediaTile> tile)
{
    AppNavigator *navigator = AppNavigator::of(this);
    // A tile without a file has nothing to show, and the test of the open mark keeps a second
    // click from pushing a second preview.
    if (!navigator || !tile || !tile->mediaFile() || tile->isPreviewOpen())
        co_return;
    const PhotoLibrary *library = m_state->inputs().photoLibrary;
    // Only one player: the tile's own goes while the preview is open.
    tile->setPreviewOpen(true);
    auto *page =
        new ChatMediaPreviewPage(tile, [tile, library] { return saveTile(tile, library); });
    // The task waits here until the preview is closed. After that just the tile is used, not the
    // page, and if it still exists its mark is taken back so that the inline player can return.
    QCoro::Task<AppNavigator::Result> shown = navigator->push(AppRoute::page(page));
    co_await std::move(shown);
    if (tile)
        tile->setPreviewOpen(false);
}
