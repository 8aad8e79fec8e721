#pragma once

#include "platform/speech/chat_speech_input.h"
#include "platform/speech/speech_engine.h"

#include <chrono>
#include <memory>

// Dictation over the shared speech engine. Every start and every stop begins a new attempt;
// each engine callback carries the attempt that registered it and is dropped once that
// attempt is no longer current, so a stopped or overtaken dictation never reaches the
// composer.
class SystemChatSpeechInput : public ChatSpeechInput
{
public:
    static constexpr std::chrono::milliseconds kPauseFor{3000};
    static constexpr std::chrono::milliseconds kListenFor{60000};

    explicit SystemChatSpeechInput(SpeechEngine &engine = SpeechEngine::system());
    ~SystemChatSpeechInput() override;

    QCoro::Task<bool>
    start(DoneCallback onDone, ErrorCallback onError, TextCallback onText) override;
    QCoro::Task<> stop() override;

    int attempt() const { return m_attempts->current; }

    // The options of every listen: partial results, dictation, 3 s pause, 60 s in all.
    static SpeechListenOptions listenOptions();

private:
    struct Attempts
    {
        int current = 0;
    };
    struct Callbacks;

    static QCoro::Task<bool> run(SpeechEngine *engine,
                                 std::shared_ptr<Attempts> attempts,
                                 int attempt,
                                 std::shared_ptr<const Callbacks> callbacks);

    SpeechEngine &m_engine;
    // Shared with the engine's callbacks, which hold it weakly: once this input is gone they
    // deliver nothing.
    std::shared_ptr<Attempts> m_attempts = std::make_shared<Attempts>();
};
