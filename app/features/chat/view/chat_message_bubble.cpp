/*
 * Builds one chat message as a column of stacked widgets and keeps them in step with the last
 * binding. The widgets are created once in setupContent; after that bind stores new data, refresh
 * turns it into m_facts, and refreshImages, refreshActions and refreshStyle copy those facts to
 * the widgets. Button handlers look up their callback in m_binding when they fire, so they reach
 * the newest one. The bubble has no layout of its own: columnWidth decides the width, and
 * heightForWidth and resizeEvent must both use it so that the measured height fits the drawn text.
 */
#include "features/chat/view/chat_message_bubble.h"

#include "features/chat/chat_texts.h"
#include "features/chat/view/chat_cycling_dots_label.h"
#include "features/chat/view/chat_glyphs.h"
#include "features/chat/view/chat_markdown_content.h"
#include "features/chat/view/chat_message_image.h"
#include "features/chat/view/chat_page_keys.h"

#include "core/detached_task.h"
#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/live_elapsed_time.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

// Pixels of empty space under each message's column; it is part of the height that heightForWidth
// returns.
constexpr int kBelow = 10;
constexpr int kActionsAbove = 4;
constexpr int kActionIcon = 15;
constexpr int kErrorAbove = 6;

} // namespace

// setupContent has to run before refreshTexts, which writes labels to the buttons. No message is
// bound yet, so the refresh at the end of refreshTexts returns at once.
ChatMessageBubble::ChatMessageBubble(AppClock *clock, QWidget *parent)
    : QWidget(parent), m_clock(clock)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setupContent();
    refreshTexts();
}

ChatMessageBubble::~ChatMessageBubble() = default;

// Creates every fixed widget once, in the order they appear from top to bottom. Widgets made
// without a parent get one when they are added to a layout. Image widgets are the exception:
// refreshImages adds and removes them as the message needs.
void ChatMessageBubble::setupContent()
{
    // The column is a plain child and in no layout, so resizeEvent has to place it by hand.
    m_column = new QWidget(this);
    m_columnLayout = new QVBoxLayout(m_column);
    m_columnLayout->setContentsMargins(0, 0, 0, kBelow);
    m_columnLayout->setSpacing(kPaddingXs);

    m_toolLine = new QWidget;
    auto *toolLayout = new QHBoxLayout(m_toolLine);
    toolLayout->setContentsMargins(0, 0, 0, 0);
    toolLayout->setSpacing(kPaddingXs);
    auto *toolIcon = new QLabel;
    toolIcon->setObjectName(u"chat-bubble-tool-icon"_s);
    toolLayout->addWidget(toolIcon);
    m_toolLabel = new ChatCyclingDotsLabel(m_clock);
    m_toolLabel->setProperty("tone", u"muted"_s);
    toolLayout->addWidget(m_toolLabel);
    toolLayout->addStretch(1);
    m_columnLayout->addWidget(m_toolLine);

    m_statusRow = new QWidget;
    auto *statusLayout = new QHBoxLayout(m_statusRow);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->setSpacing(kPaddingS);
    m_statusLabel = new ChatCyclingDotsLabel(m_clock);
    m_statusLabel->setObjectName(u"chat-bubble-status"_s);
    m_statusLabel->setProperty("tone", u"muted"_s);
    statusLayout->addWidget(m_statusLabel);
    m_elapsedLabel = new QLabel;
    m_elapsedLabel->setObjectName(u"chat-bubble-elapsed"_s);
    m_elapsedLabel->setProperty("tone", u"muted"_s);
    // Qt 6.4 has no font features: the figures keep the font's own widths.
    const QPointer<ChatMessageBubble> self = this;
    // Both lambdas hold a QPointer and check it, so a call after the bubble is gone gives 0 or no
    // widget. The start time is read from the binding at each call, so a later bind takes effect
    // without making this widget again.
    m_elapsed = new LiveElapsedTime(
        [self]() -> qint64 {
            if (!self || !self->m_binding.runStartedAt)
                return 0;
            return self->m_binding.runStartedAt->secsTo(QDateTime::currentDateTime());
        },
        [self](const QString &elapsed) -> QWidget * {
            if (!self)
                return nullptr;
            self->m_elapsedLabel->setText(strings(self).chatRunElapsed(elapsed));
            return self->m_elapsedLabel;
        },
        nullptr,
        m_clock ? *m_clock : AppClock::system());
    statusLayout->addWidget(m_elapsed);
    m_stop = new QPushButton;
    m_stop->setObjectName(u"chat-bubble-stop"_s);
    m_stop->setProperty("variant", u"text"_s);
    connect(m_stop, &QPushButton::clicked, this, [this] {
        if (m_binding.onStop)
            m_binding.onStop();
    });
    statusLayout->addWidget(m_stop);
    statusLayout->addStretch(1);
    m_columnLayout->addWidget(m_statusRow);

    m_box = new QWidget;
    m_box->setObjectName(u"chat-bubble-box"_s);
    m_box->setAttribute(Qt::WA_StyledBackground);
    m_boxLayout = new QVBoxLayout(m_box);
    m_boxLayout->setContentsMargins(kPaddingM, kPaddingS, kPaddingM, kPaddingS);
    m_boxLayout->setSpacing(kPaddingS);
    m_thinking = new ChatCyclingDotsLabel(m_clock);
    m_thinking->setProperty("tone", u"muted"_s);
    m_boxLayout->addWidget(m_thinking);
    m_markdown = new ChatMarkdownContent;
    m_markdown->setObjectName(u"chat-bubble-text"_s);
    m_markdown->setOnImageLoaded([this] {
        if (m_binding.onImageLoaded)
            m_binding.onImageLoaded();
    });
    m_markdown->setOnOpenImage([this](const QString &uri) {
        if (m_binding.onOpenImage)
            m_binding.onOpenImage(uri);
    });
    m_boxLayout->addWidget(m_markdown);
    m_error = new QLabel;
    m_error->setObjectName(u"chat-bubble-error"_s);
    m_error->setWordWrap(true);
    m_error->setProperty("tone", u"error"_s);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_boxLayout->addWidget(m_error);
    m_columnLayout->addWidget(m_box);

    m_mediaSlot = new QWidget;
    m_mediaSlot->setLayout(new QVBoxLayout);
    m_mediaSlot->layout()->setContentsMargins(0, 0, 0, 0);
    m_columnLayout->addWidget(m_mediaSlot);

    m_actions = new QWidget;
    m_actionsLayout = new QHBoxLayout(m_actions);
    m_actionsLayout->setContentsMargins(0, kActionsAbove, 0, 0);
    m_actionsLayout->setSpacing(kPaddingXs);
    // addAction appends to m_actionsLayout, so that layout must exist by now and the order of
    // these calls is the order of the buttons in the row.
    m_retry = addAction(u"retry"_s);
    m_regenerate = addAction(u"regenerate"_s);
    m_like = addAction(u"like"_s);
    m_dislike = addAction(u"dislike"_s);
    m_report = addAction(u"report"_s);
    m_copy = addAction(u"copy"_s);
    m_quote = addAction(u"quote"_s);
    m_save = addAction(u"save"_s);
    m_copiedLabel = new QLabel;
    m_copiedLabel->setObjectName(u"chat-bubble-copied"_s);
    // As tall as the buttons beside it, so the row does not change height for the label when
    // "Copied" appears at ordinary font sizes.
    m_copiedLabel->setMinimumHeight(kActionSize);
    QFont bold = m_copiedLabel->font();
    bold.setBold(true);
    m_copiedLabel->setFont(bold);
    m_actionsLayout->addWidget(m_copiedLabel);
    m_columnLayout->addWidget(m_actions);

    connect(m_retry, &QToolButton::clicked, this, [this] {
        if (m_binding.onRetry)
            m_binding.onRetry();
    });
    connect(m_regenerate, &QToolButton::clicked, this, [this] {
        if (m_binding.onRegenerate)
            m_binding.onRegenerate();
    });
    // Checkable: a screen reader's toggle flips them without a click, so they act on toggled;
    // the bubble's own updates of the checked state are blocked.
    connect(m_like, &QToolButton::toggled, this, [this] {
        // Pressing a button that is already checked also lands here and again passes up; the page
        // decides what a repeated rating means.
        if (m_binding.onRate)
            m_binding.onRate(ChatFeedbackRating::up);
        // The checked state shows the rating the page holds, whatever the toggle did.
        refreshActions();
        // Runs after refreshActions because the glyph colours follow the checked state that call
        // has just put back.
        refreshStyle();
    });
    connect(m_dislike, &QToolButton::toggled, this, [this] {
        if (m_binding.onRate)
            m_binding.onRate(ChatFeedbackRating::down);
        // The checked state shows the rating the page holds, whatever the toggle did.
        refreshActions();
        refreshStyle();
    });
    connect(m_report, &QToolButton::clicked, this, [this] {
        if (m_binding.onReport)
            m_binding.onReport();
    });
    connect(m_copy, &QToolButton::clicked, this, [this] { copy(); });
    connect(m_quote, &QToolButton::clicked, this, [this] {
        if (!m_binding.onQuote || !m_binding.message)
            return;
        // The quote is a copy of the record whose content is replaced by the text that Copy would
        // give; the shared message itself is const and stays as it was.
        ChatMessage quoted = *m_binding.message;
        quoted.content = m_facts.presentation.copyText;
        m_binding.onQuote(quoted);
    });
    connect(m_save, &QToolButton::clicked, this, [this] { saveImage(); });
}

// Makes one icon button and appends it to the action row. The chatAction property stays the same
// for the button's life, while its object name holds the message id and is set again in
// refreshActions.
QToolButton *ChatMessageBubble::addAction(const QString &name)
{
    auto *button = new QToolButton;
    button->setProperty("chatAction", name);
    button->setAutoRaise(true);
    button->setFixedSize(kActionSize, kActionSize);
    button->setIconSize(QSize(kActionIcon, kActionIcon));
    m_actionsLayout->addWidget(button);
    return button;
}

namespace {

// Whether two bindings show the same: the callbacks differ as objects at every bind, but only
// whether each is given changes what the bubble shows.
bool showsTheSame(const ChatBubbleBinding &a, const ChatBubbleBinding &b)
{
    // The message is compared by pointer, not by content: changed text shows up only if it comes
    // in a new record. The quote, image-loaded and open-image callbacks are left out because
    // giving or dropping them changes nothing visible.
    return a.message == b.message && a.runStartedAt == b.runStartedAt &&
           a.isStopping == b.isStopping && a.isHidden == b.isHidden && a.rating == b.rating &&
           a.submission == b.submission && bool(a.onStop) == bool(b.onStop) &&
           bool(a.onRetry) == bool(b.onRetry) && bool(a.onRegenerate) == bool(b.onRegenerate) &&
           bool(a.onRate) == bool(b.onRate) && bool(a.onReport) == bool(b.onReport) &&
           bool(a.onSaveImage) == bool(b.onSaveImage);
}

} // namespace

// Takes over a row's data and redraws only if something visible differs. The new callbacks are
// stored even when nothing is redrawn.
void ChatMessageBubble::bind(ChatBubbleBinding binding)
{
    // The list binds every row in view at each layout: a row that shows the same keeps all.
    const bool same = m_binding.message && showsTheSame(binding, m_binding);
    // These comparisons need the old binding, so they must come before the move below. A streamed
    // answer that grows is a new record with the same id: newMessage is true, otherId is false,
    // and "Copied" stays.
    const bool newMessage = binding.message != m_binding.message;
    const bool otherId =
        !m_binding.message || !binding.message || binding.message->id != m_binding.message->id;
    m_binding = std::move(binding);
    if (otherId)
        m_copied = false;
    if (newMessage && m_binding.message) {
        m_presented = m_binding.message;
        const ChatMessage &message = *m_binding.message;
        // Answers pass through m_answerText, which keeps state between calls for streamed text;
        // messages of other roles are presented straight from the record.
        m_presentation =
            message.role == ChatMessageRole::assistant
                ? ChatMessagePresentation::ofAnswer(m_answerText.normalized(message.content))
                : ChatMessagePresentation::of(message);
    }
    if (!same)
        refresh();
}

// Computes m_facts from the message, the presentation and which callbacks are given, then applies
// them to each part. Without a message it returns early and the widgets keep what they last
// showed.
void ChatMessageBubble::refresh()
{
    if (!m_binding.message)
        return;
    const ChatMessage &message = *m_binding.message;
    const ChatTexts texts = ChatTexts::of(this);
    ChatBubbleInputs inputs;
    inputs.isHidden = m_binding.isHidden;
    inputs.hasRunStartedAt = m_binding.runStartedAt.has_value();
    inputs.canStop = bool(m_binding.onStop);
    inputs.canRetry = bool(m_binding.onRetry);
    inputs.canRegenerate = bool(m_binding.onRegenerate);
    // Rating and reporting are offered together: with just one of the two callbacks given, all
    // three buttons are treated as not available.
    inputs.canRateAndReport = m_binding.onRate && m_binding.onReport;
    m_facts = ChatBubbleFacts::of(
        message, m_presentation, inputs, texts.thinkingPlaceholder(), texts.hiddenAnswer());

    m_toolLine->setVisible(m_facts.callingTools);
    m_toolLabel->setStatus(texts.callingTools());

    m_statusRow->setVisible(m_facts.showStatus);
    if (m_facts.showStatus) {
        const QString status = strings(this).chatRunStatus(
            m_facts.statusActivity, m_facts.statusProgress, m_facts.runStatus);
        m_statusLabel->setStatus(status);
        // The status text can be left out while the row stays, so the elapsed time and the stop
        // button are shown or hidden on their own conditions.
        m_statusLabel->setVisible(!m_facts.omitStatusText && !status.isEmpty());
        m_elapsed->setVisible(m_binding.runStartedAt.has_value());
        if (m_binding.runStartedAt)
            m_elapsed->rebuild();
        m_stop->setVisible(bool(m_binding.onStop));
        // While the run is stopping the button stays visible with another label but is disabled,
        // so a second stop cannot be clicked.
        m_stop->setEnabled(!m_binding.isStopping);
        m_stop->setText(m_binding.isStopping ? texts.stoppingLabel() : texts.stopLabel());
    }

    m_box->setVisible(m_facts.showBox);
    refreshImages();
    m_thinking->setVisible(m_facts.thinking);
    m_thinking->setStatus(texts.thinkingStatus());
    const QString &text = m_facts.presentation.text;
    m_markdown->setVisible(!m_facts.thinking && !text.isEmpty());
    // Text that stands in for a hidden answer is passed as final even while the message streams,
    // since it is not a beginning that more text will extend.
    if (!m_facts.thinking && !text.isEmpty())
        m_markdown->setMessageText(text, message.isStreaming && !m_facts.hidden);
    m_error->setVisible(m_facts.error.has_value());
    m_error->setText(m_facts.error.value_or(QString()));
    // The gap above the error separates it from the text; an error with no text gets 0.
    m_error->setContentsMargins(0, text.isEmpty() ? 0 : kErrorAbove, 0, 0);

    m_mediaSlot->setVisible(m_facts.showRunMedia);
    m_mediaSlot->setObjectName(m_facts.runId ? ChatPageKeys::runMedia(*m_facts.runId) : QString());

    // refreshStyle reads the checked state of the like and dislike buttons, so refreshActions has
    // to set it first. updateGeometry then tells the parent layout that the height may have
    // changed.
    refreshActions();
    refreshStyle();
    updateGeometry();
}

// Matches the number of image widgets to the number of URIs, then gives each widget its URI.
// Existing widgets are reused, so an image whose URI is unchanged is not loaded again.
void ChatMessageBubble::refreshImages()
{
    const QList<QString> &uris = m_facts.images;
    while (m_images.size() > uris.size())
        delete m_images.takeLast();
    while (m_images.size() < uris.size()) {
        auto *image = new ChatMessageImage;
        image->setOnLoaded([this] {
            if (m_binding.onImageLoaded)
                m_binding.onImageLoaded();
        });
        connect(image, &QAbstractButton::clicked, this, [this, image] {
            // The URI is asked for at the click, because this widget may have been given another
            // one since it was made.
            if (m_binding.onOpenImage)
                m_binding.onOpenImage(image->uri());
        });
        // Images fill the first places of the box, above the thinking label and the text. With 1
        // widget and 3 URIs the new ones go in at 1 and 2, as the list grows after each insert.
        m_boxLayout->insertWidget(int(m_images.size()), image);
        m_images.append(image);
    }
    const QString label = ChatTexts::of(this).imageLabel();
    for (qsizetype i = 0; i < uris.size(); ++i) {
        // The cast holds because this method is where m_images is filled, with ChatMessageImage
        // objects.
        auto *image = static_cast<ChatMessageImage *>(m_images.at(i));
        image->setUri(uris.at(i));
        image->setAccessibleName(label);
        image->setToolTip(label);
    }
}

// Applies m_facts, the rating and the saving state to the action row. It reads the message id, so
// a message must be bound.
void ChatMessageBubble::refreshActions()
{
    const ChatBubbleFacts &facts = m_facts;
    const QString id = m_binding.message->id;
    const bool submitting = m_binding.submission.has_value();
    m_actions->setVisible(facts.showActions);
    m_actionsLayout->setAlignment(facts.isUser ? Qt::AlignRight : Qt::AlignLeft);
    m_retry->setVisible(facts.canRetry);
    m_retry->setObjectName(ChatPageKeys::retryMessage(id));
    m_regenerate->setVisible(facts.canRegenerate);
    m_regenerate->setObjectName(ChatPageKeys::regenerateMessage(id));
    for (QToolButton *button : {m_like, m_dislike, m_report}) {
        button->setVisible(facts.canRate);
        // A pending submission locks rating and reporting together until a binding without one
        // arrives.
        button->setEnabled(!submitting);
    }
    m_like->setObjectName(ChatPageKeys::likeMessage(id));
    m_dislike->setObjectName(ChatPageKeys::dislikeMessage(id));
    m_report->setObjectName(ChatPageKeys::reportMessage(id));
    // Must come before setChecked, which Qt ignores on a button that is not checkable.
    m_like->setCheckable(true);
    m_dislike->setCheckable(true);
    {
        const QSignalBlocker likeBlocker(m_like);
        const QSignalBlocker dislikeBlocker(m_dislike);
        m_like->setChecked(m_binding.rating == ChatFeedbackRating::up);
        m_dislike->setChecked(m_binding.rating == ChatFeedbackRating::down);
    }
    m_copy->setVisible(facts.canCopy);
    m_copy->setObjectName(ChatPageKeys::copyMessage(id));
    m_quote->setVisible(facts.canCopy);
    m_quote->setObjectName(ChatPageKeys::quoteMessage(id));
    m_save->setVisible(facts.canCopy && !facts.isUser && bool(m_binding.onSaveImage));
    m_save->setObjectName(ChatPageKeys::saveMessageImage(id));
    m_save->setEnabled(!m_savingImage);
    m_copiedLabel->setVisible(m_copied);
}

// Sets the labels that depend on the language. It ends with refresh because status, thinking,
// image and stop texts are looked up there.
void ChatMessageBubble::refreshTexts()
{
    const ChatTexts texts = ChatTexts::of(this);
    const AppStrings &shared = strings(this);
    const std::pair<QToolButton *, QString> labels[] = {
        {m_retry, shared.retryLabel()},
        {m_regenerate, texts.regenerateLabel()},
        {m_like, texts.helpfulLabel()},
        {m_dislike, texts.notHelpfulLabel()},
        {m_report, texts.reportLabel()},
        {m_copy, texts.copyLabel()},
        {m_quote, texts.quoteLabel()},
        {m_save, texts.saveImageLabel()},
    };
    for (const auto &[button, label] : labels) {
        button->setToolTip(label);
        button->setAccessibleName(label);
    }
    m_copiedLabel->setText(texts.copiedLabel());
    refresh();
}

// Builds the style sheets and icons again only if a value in Styled differs from the last run.
// Anything new that the drawing depends on must be added to Styled, or a change of it will not
// show. The first call always draws, since m_styled is still empty.
void ChatMessageBubble::refreshStyle()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    Styled styled{.theme = theme,
                  .ratio = devicePixelRatioF(),
                  .isUser = m_facts.isUser,
                  .hasError = m_facts.error.has_value(),
                  .liked = m_like->isChecked(),
                  .disliked = m_dislike->isChecked()};
    if (m_styled == styled)
        return;
    m_styled = std::move(styled);
    const VantleColorScheme &scheme = theme.scheme;
    const bool user = m_facts.isUser;
    const QColor fill = user ? scheme.surfaceContainerHigh : scheme.surface;
    QColor outline = m_facts.error ? scheme.error : scheme.outlineVariant;
    // A user's message and any message with an error get a 1 px border, an ordinary answer 0 px.
    // The error colour wins over the normal outline, also for a user's message.
    const bool bordered = user || m_facts.error.has_value();
    m_box->setStyleSheet(
        u"#chat-bubble-box { background: %1; border: %2px solid %3; border-radius: %4px; }"_s
            .arg(fill.name(QColor::HexArgb))
            .arg(bordered ? 1 : 0)
            .arg(outline.name(QColor::HexArgb))
            .arg(kRadiusM));
    const std::pair<QToolButton *, ChatGlyphs::Glyph> icons[] = {
        {m_retry, ChatGlyphs::Glyph::retry},
        {m_regenerate, ChatGlyphs::Glyph::regenerate},
        {m_like, ChatGlyphs::Glyph::thumbUp},
        {m_dislike, ChatGlyphs::Glyph::thumbDown},
        {m_report, ChatGlyphs::Glyph::flag},
        {m_copy, ChatGlyphs::Glyph::copy},
        {m_quote, ChatGlyphs::Glyph::quote},
        {m_save, ChatGlyphs::Glyph::saveImage},
    };
    for (const auto &[button, glyph] : icons) {
        const bool selected = button->isChecked();
        const QColor tone = selected ? scheme.onPrimaryContainer : scheme.onSurfaceVariant;
        button->setIcon(
            ChatGlyphs::icon(glyph, kActionIcon, tone, theme.colors.textDisabled, this));
        button->setStyleSheet(selected ? u"QToolButton { background: %1; border-radius: %2px; }"_s
                                             .arg(scheme.primaryContainer.name())
                                             .arg(kRadiusM)
                                       : QString());
    }
    // The icon label has no member of its own and is found by the object name that setupContent
    // gave it, so the two names must match.
    if (auto *icon = m_toolLine->findChild<QLabel *>(u"chat-bubble-tool-icon"_s))
        icon->setPixmap(ChatGlyphs::themedIcon(ChatGlyphs::Glyph::tools, 14, this).pixmap(14, 14));
}

void ChatMessageBubble::copy()
{
    const QString text = m_facts.presentation.copyText;
    if (text.isEmpty())
        return;
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    clipboard->setText(text);
    // Reads the clipboard back, so "Copied" appears only if the text really arrived there.
    if (clipboard->text() != text)
        return;
    m_copied = true;
    m_copiedLabel->setVisible(true);
    // The label widens the action row, and a user's column can be as wide as that row.
    updateGeometry();
}

// Runs the page's save task and keeps the button disabled meanwhile. The flag is set before the
// callback is called, so a second request during the save returns at the top.
void ChatMessageBubble::saveImage()
{
    if (!m_binding.onSaveImage || m_savingImage)
        return;
    m_savingImage = true;
    refreshActions();
    const QPointer<ChatMessageBubble> self = this;
    QCoro::Task<> save = m_binding.onSaveImage();
    // The lambda captures nothing and takes its data as parameters: parameters are kept in the
    // coroutine's frame, while captures would die with the temporary lambda at the end of this
    // statement.
    runDetached(
        [](QPointer<ChatMessageBubble> self, QCoro::Task<> save) -> QCoro::Task<> {
            std::exception_ptr failure;
            try {
                co_await std::move(save);
            } catch (...) {
                // The exception is held back so that the button is enabled again after success and
                // failure alike; then it is thrown on to runDetached. The bubble may have been
                // destroyed during the wait, hence the check of self.
                failure = std::current_exception();
            }
            if (self) {
                self->m_savingImage = false;
                self->refreshActions();
            }
            if (failure)
                std::rethrow_exception(failure);
        }(self, std::move(save)),
        u"chat: save answer image"_s);
}

// An answer takes the full width up to kMaxWidth: 800 gives 560, 400 gives 400, and 0 gives 1. A
// user's message takes its widest visible part: in 400, actions of 180 and padded text of 250 give
// 250.
int ChatMessageBubble::columnWidth(int width) const
{
    const int widest = qMax(1, qMin(width, kMaxWidth));
    if (!m_facts.isUser)
        return widest;
    // A user's message hugs its text, its images and its actions, on the right.
    const QMargins box = m_boxLayout->contentsMargins();
    const int padding = box.left() + box.right();
    // isVisibleTo tells whether a part would show once the bubble does, so measuring also works
    // before the bubble is on screen.
    int natural = m_actions->isVisibleTo(this) ? m_actions->sizeHint().width() : 0;
    if (m_markdown->isVisibleTo(this))
        natural = qMax(natural, m_markdown->naturalWidth(widest - padding) + padding);
    if (!m_images.isEmpty())
        natural = qMax(natural, ChatMessageImage::kWidth + padding);
    if (m_error->isVisibleTo(this))
        natural = qMax(natural, qMin(widest, m_error->sizeHint().width() + padding));
    return qBound(1, natural, widest);
}

int ChatMessageBubble::heightForWidth(int width) const
{
    const int column = columnWidth(width);
    // Measure the text at the width it will be drawn at.
    const QMargins box = m_boxLayout->contentsMargins();
    m_markdown->heightForWidth(column - box.left() - box.right());
    return m_columnLayout->totalHeightForWidth(column);
}

// Measured at the greatest column width; a narrower parent gets its height from heightForWidth
// instead.
QSize ChatMessageBubble::sizeHint() const
{
    const int width = kMaxWidth;
    return {width, heightForWidth(width)};
}

void ChatMessageBubble::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int column = columnWidth(width());
    // Puts a user's column against the right edge: in a width of 800 a column of 300 starts at
    // 500. Answers start at 0.
    const int x = m_facts.isUser ? width() - column : 0;
    m_column->setGeometry(x, 0, column, height());
}
