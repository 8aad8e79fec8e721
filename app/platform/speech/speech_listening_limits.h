#pragma once

#include <chrono>

// When a listen ends by itself: after pauseFor without speech (counted from the start, then
// from the latest speech) or listenFor after the start. Zero durations never end it.
class SpeechListeningLimits
{
public:
    using Duration = std::chrono::milliseconds;

    SpeechListeningLimits() = default;
    SpeechListeningLimits(Duration pauseFor, Duration listenFor);

    void begin(Duration now);
    void heard(Duration now);
    bool reached(Duration now) const;

private:
    Duration m_pauseFor{0};
    Duration m_listenFor{0};
    Duration m_startedAt{0};
    Duration m_lastSpeechAt{0};
};
