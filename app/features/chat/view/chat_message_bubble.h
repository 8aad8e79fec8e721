#pragma once

#include "features/chat/chat_feedback_result.h"
#include "features/chat/chat_message.h"
#include "features/chat/view/chat_bubble_facts.h"
#include "features/chat/view/chat_message_presentation.h"
#include "features/chat/view/chat_streamed_answer_text.h"

#include "core/theme/vantle_app_theme.h"
#include "platform/scope_follower.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AppClock;
class ChatCyclingDotsLabel;
class ChatMarkdownContent;
class LiveElapsedTime;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// One bubble's message and the page's callbacks for it; a callback left empty is not given.
struct ChatBubbleBinding
{
    std::shared_ptr<const ChatMessage> message;
    std::optional<QDateTime> runStartedAt;
    bool isStopping = false;
    bool isHidden = false;
    std::optional<ChatFeedbackRating> rating;
    std::optional<ChatFeedbackSubmission> submission;
    std::function<void()> onStop;
    std::function<void()> onRetry;
    std::function<void()> onRegenerate;
    std::function<void(ChatFeedbackRating rating)> onRate;
    std::function<void()> onReport;
    std::function<QCoro::Task<>()> onSaveImage;
    std::function<void(const ChatMessage &quoted)> onQuote;
    std::function<void()> onImageLoaded;
    std::function<void(const QString &uri)> onOpenImage;
};

// One message of the conversation: the tool line and status row of a live answer, the
// content box with its images, Markdown and error, the run media slot and the action row.
// The presentation is computed again only for a new message record; "Copied" lasts as long
// as the bubble shows the same message.
class ChatMessageBubble : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxWidth = 560;
    static constexpr int kActionSize = 44;

    explicit ChatMessageBubble(AppClock *clock, QWidget *parent = nullptr);
    ~ChatMessageBubble() override;

    void bind(ChatBubbleBinding binding);
    const ChatBubbleFacts &facts() const { return m_facts; }
    bool isCopied() const { return m_copied; }
    // Where a run's media go ("media-" + run id), shown for completed agent runs.
    QWidget *runMediaSlot() const { return m_mediaSlot; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setupContent();
    void refresh();
    void refreshTexts();
    void refreshStyle();
    void refreshImages();
    void refreshActions();
    QToolButton *addAction(const QString &name);
    void copy();
    void saveImage();
    int columnWidth(int width) const;

    // What the box, the glyphs and their backgrounds were last drawn for: they are set again
    // only when it changes, never for new text.
    struct Styled
    {
        VantleAppTheme theme;
        qreal ratio = 1;
        bool isUser = false;
        bool hasError = false;
        bool liked = false;
        bool disliked = false;
        bool operator==(const Styled &) const = default;
    };
    std::optional<Styled> m_styled;

    AppClock *m_clock = nullptr;
    ChatBubbleBinding m_binding;
    std::shared_ptr<const ChatMessage> m_presented;
    ChatMessagePresentation m_presentation;
    // A streamed answer's text is normalised only where it grew.
    ChatStreamedAnswerText m_answerText;
    ChatBubbleFacts m_facts;
    bool m_copied = false;
    bool m_savingImage = false;

    QWidget *m_column = nullptr;
    QVBoxLayout *m_columnLayout = nullptr;
    QWidget *m_toolLine = nullptr;
    ChatCyclingDotsLabel *m_toolLabel = nullptr;
    QWidget *m_statusRow = nullptr;
    ChatCyclingDotsLabel *m_statusLabel = nullptr;
    LiveElapsedTime *m_elapsed = nullptr;
    QLabel *m_elapsedLabel = nullptr;
    QPushButton *m_stop = nullptr;
    QWidget *m_box = nullptr;
    QVBoxLayout *m_boxLayout = nullptr;
    QList<QWidget *> m_images;
    ChatCyclingDotsLabel *m_thinking = nullptr;
    ChatMarkdownContent *m_markdown = nullptr;
    QLabel *m_error = nullptr;
    QWidget *m_mediaSlot = nullptr;
    QWidget *m_actions = nullptr;
    QHBoxLayout *m_actionsLayout = nullptr;
    QToolButton *m_retry = nullptr;
    QToolButton *m_regenerate = nullptr;
    QToolButton *m_like = nullptr;
    QToolButton *m_dislike = nullptr;
    QToolButton *m_report = nullptr;
    QToolButton *m_copy = nullptr;
    QToolButton *m_quote = nullptr;
    QToolButton *m_save = nullptr;
    QLabel *m_copiedLabel = nullptr;
    // A row shown again keeps what it has: only a change of the scopes refreshes it.
    ScopeFollower m_scopes{
        this,
        ScopeFollower::each([this] { refreshTexts(); }, [this] { refreshStyle(); }),
        {.onlyOnChange = true}};
};
