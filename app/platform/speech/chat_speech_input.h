#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>

// Dictation for a message composer: recognised words arrive while the user speaks, and the
// dictation ends after a pause, a time limit or stop().
class ChatSpeechInput
{
public:
    using DoneCallback = std::function<void()>;
    using ErrorCallback = std::function<void(const QString &message)>;
    using TextCallback = std::function<void(const QString &words)>;

    virtual ~ChatSpeechInput() = default;

    // True when listening has started. onText receives the whole transcript of this
    // dictation so far, trimmed; onDone follows when listening has ended by itself.
    virtual QCoro::Task<bool>
    start(DoneCallback onDone, ErrorCallback onError, TextCallback onText) = 0;

    // Ends the current dictation at once (nothing more of it is delivered); the task completes
    // when the recogniser has stopped.
    virtual QCoro::Task<> stop() = 0;
};
