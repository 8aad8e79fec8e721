#pragma once

#include "core/app_clock.h"

#include <QLabel>

// A status text followed by one to three dots that cycle every 450 ms, or by one "…" that
// never changes under reduced motion. Assistive technology gets the full text, not the dots.
class ChatCyclingDotsLabel : public QLabel
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kTick{450};

    // clock may be null: the system's.
    explicit ChatCyclingDotsLabel(AppClock *clock, QWidget *parent = nullptr);

    // The whole status text; its trailing dots give way to the cycling ones.
    void setStatus(const QString &status);
    const QString &status() const { return m_status; }
    int dotCount() const { return m_dotCount; }

private:
    void schedule();
    void tick();
    void redraw();

    AppClock &m_clock;
    QString m_status;
    QString m_base;
    int m_dotCount = 1;
    AppClock::Timer m_timer;
};
