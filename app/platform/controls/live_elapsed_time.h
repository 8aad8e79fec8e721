#pragma once

#include "platform/scope_follower.h"

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>

class QTimer;

// A running time that ticks once a second, for chat and AI-development runs. Each tick asks
// elapsedSeconds for the time and hands the formatted text to build, which returns the view
// to show: a new widget (the previous one is deleted) or the current one updated in place.
//
//     new LiveElapsedTime([run] { return run->elapsedSeconds(); },
//                         [label](const QString &text) { label->setText(text); return label; });
//
// The timer belongs to the view and ends with it.
class LiveElapsedTime : public QWidget
{
    Q_OBJECT

public:
    using ElapsedSeconds = std::function<qint64()>;
    using Builder = std::function<QWidget *(const QString &elapsed)>;

    static constexpr std::chrono::milliseconds kTickInterval{1000};

    LiveElapsedTime(ElapsedSeconds elapsedSeconds, Builder build, QWidget *parent = nullptr);

    // 1h2m5s, with the units of hours and minutes in the language asked for; hours and
    // minutes only when non-zero, negative values count as 0.
    static QString format(qint64 seconds, bool chinese);

    QWidget *view() const { return m_view; }
    // For tests: the tick period.
    void setTickInterval(std::chrono::milliseconds interval);
    bool isTicking() const;

    // Builds the view again now.
    void rebuild();

private:
    ElapsedSeconds m_elapsedSeconds;
    Builder m_build;
    QPointer<QWidget> m_view;
    QTimer *m_timer = nullptr;
    // A language switch applies at once rather than on the next tick.
    ScopeFollower m_scopes{this, ScopeFollower::texts([this] { rebuild(); })};
};
