#pragma once

#include "core/app_clock.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>

// Quitting that first lets registered blockers finish (a call hung up, a room closed), each
// for at most its time limit, instead of running them in a nested loop after the main loop
// stopped. Once installed, the application no longer quits on its last window closing: that,
// and any quit asked of the application, runs the blockers first and then quits.
class AppQuitGate : public QObject
{
    Q_OBJECT

public:
    using Blocker = std::function<QCoro::Task<>()>;

    explicit AppQuitGate(AppClock &clock = AppClock::system(), QObject *parent = nullptr);
    ~AppQuitGate() override;

    // The application's gate.
    static AppQuitGate &instance();

    // Takes over the application's quitting, as described above.
    void install();
    // The blocker runs at quitting for at most limit; it is dropped with owner.
    void add(QObject *owner, Blocker blocker, std::chrono::milliseconds limit);
    qsizetype blockerCount() const { return m_blockers.size(); }

    // Runs every blocker at once and completes when each has finished or reached its limit.
    QCoro::Task<> finishBlockers();
    // finishBlockers, then the application quits; a second request while one runs is one.
    void requestQuit();
    bool quitting() const { return m_quitting; }
    // For tests: what quitting does, QCoreApplication::quit by default.
    void setQuit(std::function<void()> quit) { m_quit = std::move(quit); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry
    {
        QPointer<QObject> owner;
        Blocker blocker;
        std::chrono::milliseconds limit;
    };

    AppClock &m_clock;
    std::function<void()> m_quit;
    QList<Entry> m_blockers;
    bool m_quitting = false;
    // Set just before the gate's own quit, which then passes.
    bool m_released = false;
};
