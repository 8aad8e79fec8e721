// The composer's side of the conversation state: seeding, attachments, dictation and the
// object scanner.
#include "features/chat/page/chat_page_state.h"

#include "features/chat/chat_attachment_too_large_exception.h"
#include "features/chat/voice/voice_texts.h"

#include "core/auth/auth_session_controller.h"
#include "core/detached_task.h"
#include "platform/locale_language_tag.h"
#include "platform/speech/chat_speech_input.h"

#include <QLocale>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

// The counter rises even when the new text equals the old, so a view that watches it still notices
// the seed.
void ChatPageState::seedComposer(const QString &text)
{
    if (m_disposed)
        return;
    m_composerText = text;
    ++m_composerSeed;
    Q_EMIT changed();
}

bool ChatPageState::hasComposerPayload() const
{
    // Whitespace alone doesn't count, which matches the first test in sendContent: two spaces and
    // no file are nothing to send.
    return !m_composerText.trimmed().isEmpty() || !m_attachments.isEmpty();
}

bool ChatPageState::addAttachment(const ChatAttachment &attachment)
{
    // The count is tested before the size, so a full list reports the limit instead of throwing,
    // even for an oversized file.
    if (m_attachments.size() >= ChatAttachment::kMaxCount) {
        setInlineError(texts().attachmentLimit(), false);
        return false;
    }
    // This is the size the attachment states; requestAttachments measures the bytes themselves
    // when sending. A file of exactly kMaxBytes passes.
    if (attachment.sizeBytes > ChatAttachment::kMaxBytes)
        throw ChatAttachmentTooLargeException();
    QList<ChatAttachment> attachments = m_attachments;
    attachments.append(attachment);
    m_attachments = std::move(attachments);
    m_inlineError.reset();
    Q_EMIT changed();
    return true;
}

QCoro::Task<>
ChatPageState::addPickedAttachment(std::function<QCoro::Task<std::optional<ChatAttachment>>()> pick)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    enum class Outcome { added, tooLarge, failed };
    Outcome outcome = Outcome::added;
    try {
        // The callable is a by-value parameter and so lives in this coroutine's frame. If it is a
        // lambda coroutine, its captures stay valid until the pick has finished.
        QCoro::Task<std::optional<ChatAttachment>> picking = pick();
        const std::optional<ChatAttachment> picked = co_await std::move(picking);
        if (!picked || !(guard && !m_disposed))
            co_return;
        addAttachment(*picked);
    } catch (const ChatAttachmentTooLargeException &) {
        outcome = Outcome::tooLarge;
    } catch (...) {
        outcome = Outcome::failed;
    }
    // A refused count also leaves the outcome at added: addAttachment has set its own error by
    // then, and it must not be overwritten.
    if (outcome == Outcome::added || !(guard && !m_disposed))
        co_return;
    setInlineError(outcome == Outcome::tooLarge ? texts().attachmentTooLarge()
                                                : texts().attachmentUnreadable(),
                   false);
}

void ChatPageState::removeAttachmentAt(int index)
{
    // With two attachments the valid indexes are 0 and 1; index 2 or -1 changes nothing and emits
    // nothing.
    if (index < 0 || index >= m_attachments.size())
        return;
    QList<ChatAttachment> attachments = m_attachments;
    attachments.removeAt(index);
    m_attachments = std::move(attachments);
    Q_EMIT changed();
}

// Starts or stops dictation, depending on m_listening. After a successful start the method returns
// while listening goes on; onDone or onError ends it later through finishVoiceInput.
QCoro::Task<> ChatPageState::toggleVoiceInput()
{
    if (m_sending)
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    if (m_listening) {
        if (m_speechInput) {
            QCoro::Task<> stop = m_speechInput->stop();
            co_await std::move(stop);
        }
        if (guard && !m_disposed) {
            m_listening = false;
            Q_EMIT changed();
        }
        co_return;
    }
    // The text typed so far, without trailing blanks, is the base that applySpeechResult joins
    // with the spoken words.
    QString base = m_composerText;
    while (!base.isEmpty() && base.back().isSpace())
        base.chop(1);
    m_dictationBaseText = base;
    // Set before the start: a callback that fires while start is still pending must find it true,
    // or finishVoiceInput would ignore it.
    m_listening = true;
    m_inlineError.reset();
    m_canRetryError = false;
    Q_EMIT changed();
    bool started = false;
    if (m_speechInput) {
        // Each callback carries its own guard, since the recogniser may call after the state is
        // destroyed.
        const auto onDone = [this, guard] {
            if (guard && !m_disposed)
                finishVoiceInput();
        };
        const auto onError = [this, guard](const QString &message) {
            if (guard && !m_disposed)
                handleSpeechError(message);
        };
        const auto onText = [this, guard](const QString &words) {
            if (guard && !m_disposed)
                applySpeechResult(words);
        };
        QCoro::Task<bool> start = m_speechInput->start(onDone, onError, onText);
        started = co_await std::move(start);
    }
    // With no speech input at all, started is still false here, so the user sees the same failure.
    if (!(guard && !m_disposed) || started)
        co_return;
    setInlineError(texts().voiceInputFailed(), false);
    m_listening = false;
    Q_EMIT changed();
}

// Rebuilds the composer from the base each time, so words has to hold the whole transcript so far.
// With the base Buy, the results milk and then milk and eggs give Buy milk and then Buy milk and
// eggs.
void ChatPageState::applySpeechResult(const QString &words)
{
    const QString transcript = words.trimmed();
    if (transcript.isEmpty() || m_disposed)
        return;
    QString base = m_dictationBaseText.value_or(QString());
    while (!base.isEmpty() && base.back().isSpace())
        base.chop(1);
    seedComposer(base.isEmpty() ? transcript : base + u' ' + transcript);
}

void ChatPageState::finishVoiceInput()
{
    // A late callback after a stop or an error finds the flag cleared and causes no second update.
    if (m_disposed || !m_listening)
        return;
    m_listening = false;
    Q_EMIT changed();
}

void ChatPageState::handleSpeechError(const QString &message)
{
    const QString trimmed = message.trimmed();
    setInlineError(trimmed.isEmpty() ? texts().voiceInputFailed() : trimmed, false);
    finishVoiceInput();
}

void ChatPageState::stopDictationOnDispose()
{
    if (!m_speechInput)
        return;
    if (!m_listening) {
        m_speechInput.reset();
        return;
    }
    // The input lives until the recogniser has stopped; its callbacks find the state gone.
    runDetached(
        [](std::unique_ptr<ChatSpeechInput> input) -> QCoro::Task<> {
            // The input comes in as a parameter instead of a capture: parameters are moved into
            // the coroutine's frame, while the closure is a temporary that is gone before the stop
            // has finished.
            QCoro::Task<> stop = input->stop();
            co_await std::move(stop);
        }(std::move(m_speechInput)),
        u"chat: stop dictation"_s);
}

QCoro::Task<> ChatPageState::scanObject()
{
    const TaskOwner::Guard guard = m_tasks.guard();
    if (!m_session.user()) {
        // The method ends after the login prompt, whatever came of it; the scan has to be asked
        // for again.
        QCoro::Task<> login = showLoginRequired();
        co_await std::move(login);
        co_return;
    }
    QCoro::Task<bool> ready = ensureOrganizationReady();
    const bool organizationReady = co_await std::move(ready);
    if (!organizationReady || !(guard && !m_disposed))
        co_return;
    // Stays false without a hook and when the scanner throws, so both end in the camera error.
    bool shown = false;
    if (m_hooks.openObjectScanner) {
        try {
            QCoro::Task<> scanner = m_hooks.openObjectScanner();
            co_await std::move(scanner);
            shown = true;
        } catch (const std::exception &) {
        }
    }
    if (shown || !(guard && !m_disposed))
        co_return;
    setInlineError(texts().cameraStartFailed(), false);
}

QCoro::Task<> ChatPageState::openVoiceConversation()
{
    if (m_sending || m_openingVoiceConversation)
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    // Makes the test at the top turn away a second request while the login, the checks or the
    // voice page are waiting.
    m_openingVoiceConversation = true;
    // Cleared at every exit, also after the call screen closed.
    const auto cleared = qScopeGuard([this, guard] {
        if (guard && !m_disposed)
            m_openingVoiceConversation = false;
    });
    if (!m_session.user()) {
        QCoro::Task<> login = showLoginRequired();
        co_await std::move(login);
        co_return;
    }
    QCoro::Task<bool> ready = ensureOrganizationReady();
    const bool organizationReady = co_await std::move(ready);
    if (!organizationReady || !(guard && !m_disposed))
        co_return;
    // Tested before dictation is stopped, so a call refused for this model leaves listening as it
    // is.
    if (m_selectedModelId == u"kestrin-auto-free") {
        if (m_hooks.showInfoToast)
            m_hooks.showInfoToast(VoiceTexts(*m_strings).autoFreeUnavailable());
        co_return;
    }
    if (m_speechInput) {
        QCoro::Task<> stop = m_speechInput->stop();
        co_await std::move(stop);
        if (!(guard && !m_disposed))
            co_return;
    }
    // The stop may already have been reported through onDone; the exchange then finds false and
    // spares the extra signal.
    if (std::exchange(m_listening, false))
        Q_EMIT changed();
    if (!m_hooks.openVoiceConversation)
        co_return;
    VoiceConversationRequest request;
    request.conversationSessionId = m_sessionId;
    request.locale = localeLanguageTag(QLocale());
    request.model = m_selectedModelId;
    QCoro::Task<> call = m_hooks.openVoiceConversation(std::move(request));
    co_await std::move(call);
    if (!(guard && !m_disposed))
        co_return;
    if (m_inputs.conversationChanged)
        m_inputs.conversationChanged();
    // Read again after the page closes, because the shell may have switched conversations
    // meanwhile; the reload is for the one shown now.
    const std::optional<QString> sessionId = m_sessionId;
    if (sessionId && !sessionId->startsWith(u"agentic:")) {
        QCoro::Task<> reload = loadMessages(*sessionId);
        co_await std::move(reload);
    }
}
