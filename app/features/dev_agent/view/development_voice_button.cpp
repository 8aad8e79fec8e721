/*
 * Runs dictation from a button into a text field, with at most one current run. start() makes a
 * Run object whose address identifies the run and hands callbacks to the recogniser; each callback
 * checks that its run is still the one in m_listening before it acts. stop(), end() and the
 * destructor clear m_listening first, so results that arrive afterwards are ignored.
 */
#include "features/dev_agent/view/development_voice_button.h"

#include "core/detached_task.h"
#include "platform/controls/composer_text_edit.h"
#include "platform/speech/system_chat_speech_input.h"

#include <QEvent>

using namespace Qt::StringLiterals;

namespace {

QCoro::Task<> stopQuietly(QCoro::Task<> stopping)
{
    try {
        co_await std::move(stopping);
    } catch (...) {
        // A recogniser that fails to stop has stopped delivering all the same.
    }
}

QString withoutTrailingSpace(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

} // namespace

DevelopmentVoiceButton::DevelopmentVoiceButton(ComposerTextEdit *field,
                                               SpeechEngine &engine,
                                               QWidget *parent)
    : QToolButton(parent), m_field(field), m_speech(std::make_unique<SystemChatSpeechInput>(engine))
{
    setObjectName(u"ai-development-voice"_s);
    setAutoRaise(true);
    connect(this, &QToolButton::clicked, this, [this]() { toggle(); });
}

DevelopmentVoiceButton::~DevelopmentVoiceButton()
{
    // stop() is not called here, since its refresh() would emit listeningChanged from a button
    // that is being destroyed.
    if (m_listening) {
        m_listening.reset();
        runDetached(stopQuietly(m_speech->stop()));
    }
}

void DevelopmentVoiceButton::setTooltips(const QString &idle, const QString &listening)
{
    m_idleTooltip = idle;
    m_listeningTooltip = listening;
    refresh();
}

void DevelopmentVoiceButton::toggle()
{
    if (m_listening)
        stop();
    else if (isEnabled())
        start();
}

void DevelopmentVoiceButton::start()
{
    auto run = std::make_shared<Run>();
    // Taken once per run, as each result replaces the one before. A draft of "Hello " gives the
    // base "Hello"; the results "big" and "big world" then make the field "Hello big" and "Hello
    // big world".
    const QString base = m_field ? withoutTrailingSpace(m_field->toPlainText()) : QString();
    // Set before the recogniser starts, so that a callback arriving during the start already finds
    // its run current.
    m_listening = run;
    refresh();
    QPointer<DevelopmentVoiceButton> self(this);
    const std::weak_ptr<Run> weak = run;
    auto current = [self, weak]() {
        const std::shared_ptr<Run> run = weak.lock();
        return self && run && self->m_listening == run;
    };
    auto onText = [self, current, base](const QString &words) {
        if (!current() || !self->m_field)
            return;
        self->m_writing = true;
        self->m_field->replaceText(base.isEmpty() ? words : base + u' ' + words);
        self->m_writing = false;
    };
    auto onDone = [self, current, weak]() {
        if (current())
            self->end(weak.lock(), false);
    };
    auto onError = [self, current, weak](const QString &) {
        if (current())
            self->end(weak.lock(), true);
    };
    // The values reach this coroutine as parameters because those are copied into its frame;
    // captures would go with the lambda object at the end of the statement, while the coroutine
    // may still be waiting.
    runDetached([](QPointer<DevelopmentVoiceButton> self,
                   QCoro::Task<bool> starting,
                   std::weak_ptr<Run> weak) -> QCoro::Task<> {
        const bool started = co_await std::move(starting);
        const std::shared_ptr<Run> run = weak.lock();
        // If onError has already ended the run, this test fails, so the failure is reported once.
        if (!started && self && run && self->m_listening == run)
            self->end(run, true);
    }(self, m_speech->start(onDone, onError, onText), weak));
}

void DevelopmentVoiceButton::end(const std::shared_ptr<Run> &run, bool failed)
{
    if (!run || m_listening != run)
        return;
    m_listening.reset();
    refresh();
    if (failed && m_onFailed) {
        // The callback may rebuild the composer, and this button with it.
        const std::function<void()> onFailed = m_onFailed;
        onFailed();
    }
}

void DevelopmentVoiceButton::stop()
{
    if (!m_listening)
        return;
    m_listening.reset();
    refresh();
    runDetached(stopQuietly(m_speech->stop()));
}

void DevelopmentVoiceButton::changeEvent(QEvent *event)
{
    QToolButton::changeEvent(event);
    // Also reached when a parent is disabled, since Qt passes that change on to its children.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        stop();
}

void DevelopmentVoiceButton::refresh()
{
    const bool listening = isListening();
    setToolTip(listening ? m_listeningTooltip : m_idleTooltip);
    setAccessibleName(listening ? m_listeningTooltip : m_idleTooltip);
    setProperty("selected", listening);
    Q_EMIT listeningChanged(listening);
}
