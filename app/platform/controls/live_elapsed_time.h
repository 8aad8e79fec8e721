#pragma once

#include "core/app_clock.h"
#include "platform/scope_follower.h"

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>

// A running time that ticks once a second, for chat and AI-development runs. Each tick asks
// elapsedSeconds for the time and hands the formatted text to build, which returns the view
// to show: a new widget (the previous one is deleted) or the current one updated in place.
//
//     new LiveElapsedTime([run] { return run->elapsedSeconds(); },
//                         [label](const QString &text) { label->setText(text); return label; });
//
// The timer belongs to the view and ends with it; it runs on clock, which outlives the view.
class LiveElapsedTime : public QWidget
{
    Q_OBJECT

public:
    using ElapsedSeconds = std::function<qint64()>;
    using Builder = std::function<QWidget *(const QString &elapsed)>;

    static constexpr std::chrono::milliseconds kTickInterval{1000};

    LiveElapsedTime(ElapsedSeconds elapsedSeconds,
                    Builder build,
                    QWidget *parent = nullptr,
                    AppClock &clock = AppClock::system());

    // 1h2m5s, with the units of hours and minutes in the language asked for; hours and
    // minutes only when non-zero, negative values count as 0.
    static QString format(qint64 seconds, bool chinese);

    QWidget *view() const { return m_view; }
    bool isTicking() const;

    // Builds the view again now.
    void rebuild();

private:
    void scheduleTick();

    AppClock &m_clock;
    ElapsedSeconds m_elapsedSeconds;
    Builder m_build;
    QPointer<QWidget> m_view;
    AppClock::Timer m_tick;
    // A language switch applies at once rather than on the next tick.
    ScopeFollower m_scopes{this, ScopeFollower::texts([this] { rebuild(); })};
};
