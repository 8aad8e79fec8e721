// The answer actions of the conversation state: rating and reporting an answer, quoting it,
// saving its images and its share card. None throws to its caller; every step after a wait
// checks that the state still exists.
#include "features/chat/page/chat_page_state.h"

#include "features/chat/chat_service.h"
#include "features/chat/media/chat_image_bytes.h"
#include "features/chat/media/chat_image_error.h"
#include "features/chat/share/conversation_share_export.h"
#include "features/chat/view/chat_message_presentation.h"

#include "core/reporting/reported_content_controller.h"
#include "core/strings/app_strings.h"

#include <QDateTime>
#include <QPointer>

using namespace Qt::StringLiterals;

// Shows the new rating at once, then lets the server's answer replace it or puts the old one back
// on a failure. The entry in m_submissions doubles as a lock: while it stands, a second press or a
// report on the same message returns at the top, so two answers can't overtake each other.
QCoro::Task<> ChatPageState::rateMessage(ChatMessage message, ChatFeedbackRating pressed)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    const QString id = message.id;
    if (!m_sessionId || m_reportedIds.contains(id) || m_submissions.contains(id))
        co_return;
    const QString sessionId = *m_sessionId;
    // With up stored, pressing up gives next = none and pressing down gives next = down. In both
    // cases previous stays up for the rollback.
    const std::optional<ChatFeedbackRating> previous =
        m_ratings.contains(id) ? std::optional(m_ratings.value(id)) : std::nullopt;
    // Pressing the selected button clears it.
    const std::optional<ChatFeedbackRating> next =
        previous == pressed ? std::nullopt : std::optional(pressed);
    const auto setRating = [this, &id](const std::optional<ChatFeedbackRating> &rating) {
        if (rating)
            m_ratings.insert(id, *rating);
        else
            m_ratings.remove(id);
    };
    setRating(next);
    // Records the button pressed, not the resulting rating: clearing an up vote is still marked as
    // ratingUp.
    m_submissions.insert(id,
                         pressed == ChatFeedbackRating::up ? ChatFeedbackSubmission::ratingUp
                                                           : ChatFeedbackSubmission::ratingDown);
    Q_EMIT changed();
    const ChatFeedbackTargetType type = chatFeedbackTargetTypeOf(message);
    bool failed = false;
    std::optional<ChatFeedbackResult> result;
    try {
        QCoro::Task<ChatFeedbackResult> rate = m_chat.rateMessage(next, sessionId, id, type);
        result = co_await std::move(rate);
    } catch (const std::exception &) {
        failed = true;
    }
    if (!guard || m_disposed)
        co_return;
    if (failed) {
        setRating(previous);
        if (m_hooks.showErrorToast)
            m_hooks.showErrorToast(texts().feedbackFailed());
    } else {
        // The server's answer wins, also when it has no rating.
        setRating(result->rating);
        if (m_hooks.showSuccessToast)
            m_hooks.showSuccessToast(texts().feedbackThanks());
    }
    // Reached after success and failure alike. An entry left behind would block rating and
    // reporting of this message.
    m_submissions.remove(id);
    Q_EMIT changed();
}

// Waits up to three times: for the reason, for the post and for the hiding. Without an askReport
// hook, or with an empty answer from it, the method ends with no request and no toast.
QCoro::Task<> ChatPageState::reportMessage(ChatMessage message)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    const QString id = message.id;
    const std::optional<QString> sessionId = m_sessionId;
    ReportedContentController *reports =
        m_hooks.reportedContent ? m_hooks.reportedContent() : nullptr;
    // The controller is held weakly, since it may be destroyed while the question or the post is
    // waiting. Its scope key is read before the first wait, so that a change of account in between
    // shows up as a difference.
    const QPointer<ReportedContentController> controller = reports;
    const std::optional<QString> scopeKey = reports ? reports->scopeKey() : std::nullopt;
    if (!sessionId || m_reportedIds.contains(id) || m_submissions.contains(id))
        co_return;
    std::optional<ChatReportDraft> draft;
    if (m_hooks.askReport) {
        QCoro::Task<std::optional<ChatReportDraft>> ask = m_hooks.askReport();
        draft = co_await std::move(ask);
    }
    if (!draft || !guard || m_disposed)
        co_return;
    m_submissions.insert(id, ChatFeedbackSubmission::report);
    Q_EMIT changed();
    bool accepted = false;
    try {
        const ChatFeedbackTargetType type = chatFeedbackTargetTypeOf(message);
        QCoro::Task<ChatFeedbackResult> report =
            m_chat.reportMessage(draft->details, draft->reason, *sessionId, id, type);
        // From here to the guard below only locals are touched, because the state may be gone when
        // the post returns.
        const ChatFeedbackResult result = co_await std::move(report);
        accepted = result.reported;
        // Hidden for the viewer only while the account that reported it is still the one in
        // scope; the list survives restarts.
        if (accepted && controller && controller->scopeKey() == scopeKey) {
            // For conversation native-17 and message a1 the key is message:native-17:a1.
            const QStringList keys{u"message:"_s + *sessionId + u':' + id};
            QCoro::Task<> hide = controller->hide(keys);
            co_await std::move(hide);
        }
    } catch (const std::exception &) {
        accepted = false;
    }
    if (!guard || m_disposed)
        co_return;
    // If another conversation is shown by now, an accepted report ends quietly, while a failed one
    // is still announced.
    if (accepted && m_sessionId == sessionId) {
        m_reportedIds.insert(id);
        if (m_hooks.showSuccessToast)
            m_hooks.showSuccessToast(texts().reportSubmitted());
    } else if (!accepted && m_hooks.showErrorToast) {
        m_hooks.showErrorToast(texts().reportFailed());
    }
    m_submissions.remove(id);
    Q_EMIT changed();
}

void ChatPageState::quoteMessage(const ChatMessage &message)
{
    if (m_disposed)
        return;
    // Goes through seedComposer, so the draft replaces any text in the composer and the seed
    // counter tells the view.
    seedComposer(m_strings->quoteDraft(message.content));
}

QCoro::Task<QString> ChatPageState::saveGeneratedImageToGallery(QString uri)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    // Both pointers are copied out before the first wait. After it no member is read, so the steps
    // below don't depend on the state still existing.
    HttpClient *http = m_inputs.plainHttp;
    const PhotoLibrary *library = m_inputs.photoLibrary;
    QCoro::Task<QByteArray> load = ChatImageBytes::generatedImageBytes(http, uri);
    QByteArray bytes = co_await std::move(load);
    // Milliseconds since the epoch keep the names of successive saves apart.
    const QString name =
        u"Kestrin-generated-"_s + QString::number(QDateTime::currentMSecsSinceEpoch()) + u".png"_s;
    QCoro::Task<QString> write =
        ConversationShareExport::writeToGallery(library, name, std::move(bytes));
    QString reference = co_await std::move(write);
    co_return reference;
}

QCoro::Task<> ChatPageState::saveGeneratedImage(QString uri)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    std::optional<QString> reference;
    bool failed = false;
    try {
        QCoro::Task<QString> save = saveGeneratedImageToGallery(uri);
        reference = co_await std::move(save);
    } catch (const std::exception &) {
        failed = true;
    }
    if (!guard || m_disposed)
        co_return;
    if (failed) {
        if (m_hooks.showErrorToast)
            m_hooks.showErrorToast(texts().imageSaveFailed());
    } else if (reference && !reference->isEmpty() && m_hooks.showSuccessToast) {
        // An empty reference gives neither toast.
        m_hooks.showSuccessToast(texts().imageSaved());
    }
}

QCoro::Task<QUrl> ChatPageState::loadConversationShareUrl()
{
    QString text;
    if (m_inputs.loadShareUrl) {
        QCoro::Task<QString> load = m_inputs.loadShareUrl();
        text = co_await std::move(load);
    }
    text = text.trimmed();
    const QUrl url(text, QUrl::StrictMode);
    // Without a loadShareUrl hook the text is still empty and is refused here too. The scheme and
    // host tests turn away relative links: /share/42 can parse as a URL but has neither.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        throw ChatImageError(u"Invalid conversation share URL: "_s + text);
    co_return url;
}

QCoro::Task<> ChatPageState::saveConversationImage(ChatMessage message,
                                                   std::optional<QString> question)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    // The card uses the text offered for copying, not the raw content. An answer without such text
    // ends here, before a link is loaded.
    const QString answer = ChatMessagePresentation::of(message).copyText.trimmed();
    if (answer.isEmpty())
        co_return;
    bool failed = false;
    std::optional<QString> saved;
    try {
        QCoro::Task<QUrl> load = loadConversationShareUrl();
        const QUrl url = co_await std::move(load);
        // The lines below read m_hooks, m_inputs and the strings, so the state is checked as soon
        // as the link arrives and not just after the try block.
        if (!guard || m_disposed)
            co_return;
        const ChatTexts chat = texts();
        ConversationShareData data;
        data.fileNameStem = u"Kestrin"_s;
        data.footerLabel = chat.shareFooterLabel();
        const QString asked = question.value_or(QString()).trimmed();
        if (!asked.isEmpty())
            data.question = asked;
        data.answer = answer;
        data.shareUrl = url;
        data.createdAt = message.createdAt;
        data.strings = m_strings;
        ConversationShareExport::SaveOptions options;
        options.pickLocation = m_hooks.pickShareLocation;
        options.http = m_inputs.plainHttp;
        const PhotoLibrary *library = m_inputs.photoLibrary;
        // Captures the library pointer and not the state, because it may run during the save, when
        // the state may already be gone.
        options.writeToGallery = [library](QString name, QByteArray png) {
            return ConversationShareExport::writeToGallery(library, name, png);
        };
        QCoro::Task<std::optional<QString>> save =
            ConversationShareExport::save(std::move(data), std::move(options));
        saved = co_await std::move(save);
    } catch (const std::exception &) {
        failed = true;
    }
    if (!guard || m_disposed)
        co_return;
    if (failed) {
        // Shown without Retry, since Retry sends the composer and would not repeat the save.
        setInlineError(texts().imageSaveFailed(), false);
        co_return;
    }
    // An empty result without an exception ends with neither a toast nor an error.
    if (saved && m_hooks.showSuccessToast)
        m_hooks.showSuccessToast(texts().imageSaved());
}
