#pragma once

#include "core/app_clock.h"
#include "platform/scope_follower.h"

#include <QWidget>

#include <chrono>

class CircularProgressIndicator;

// The "Working" line under a chat's turns: a small ring and dots that count down every 450 ms.
// With reduced motion the ring stands at a quarter and the dots stay "...". Screen readers
// hear "Working", not the dots.
class WorkspaceLoadingIndicator : public QWidget
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kTickInterval{450};

    explicit WorkspaceLoadingIndicator(AppClock &clock, QWidget *parent = nullptr);

    int phase() const { return m_phase; }
    QString dots() const;
    CircularProgressIndicator *ring() const { return m_ring; }

    QSize sizeHint() const override;

protected:
    // The dots are painted rather than a label, so screen readers do not read them.
    void paintEvent(QPaintEvent *event) override;

private:
    void scheduleTick();
    void tick();
    void refresh();

    AppClock &m_clock;
    CircularProgressIndicator *m_ring = nullptr;
    int m_phase = 0;
    AppClock::Timer m_timer;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refresh(); })};
};
