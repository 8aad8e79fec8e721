#pragma once

#include <chrono>

// What a listen asks of the speech engine. Zero durations mean no limit.
struct SpeechListenOptions
{
    bool partialResults = false;
    // Recognition only on this device, never through a network service.
    bool onDeviceOnly = false;
    // Free dictation rather than short commands.
    bool dictationMode = false;
    // Samples per second; 0 is the engine's default.
    int sampleRate = 0;
    bool hapticFeedback = false;
    bool autoPunctuation = false;
    // Listening ends after this long without speech.
    std::chrono::milliseconds pauseFor{0};
    // Listening ends this long after it began.
    std::chrono::milliseconds listenFor{0};
};
