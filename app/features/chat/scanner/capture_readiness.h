#pragma once

// What the scanner's status line advises, in a fixed order. Every camera start and every
// capture returns to scanning; without frame analysis nothing moves it elsewhere.
enum class CaptureReadinessHint { moreLight, reduceGlare, scanning, aim, captured };

// The history of readiness flags of the frames analysed; reset before every camera start
// and after every capture.
class CaptureReadinessDetector
{
public:
    void reset() { m_history = 0; }
    int historySize() const { return m_history; }

private:
    int m_history = 0;
};
