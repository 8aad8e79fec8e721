/*
 * Draws a status text with dots whose count moves on at each timer tick, and redraws it at once
 * when the status or the reduced-motion setting changes.
 */
#include "features/chat/view/chat_cycling_dots_label.h"

#include "features/chat/view/chat_message_presentation.h"

#include "platform/reduced_motion.h"

ChatCyclingDotsLabel::ChatCyclingDotsLabel(AppClock *clock, QWidget *parent)
    : QLabel(parent), m_clock(clock ? *clock : AppClock::system())
{
    connect(&ReducedMotion::instance(), &ReducedMotion::changed, this, [this](bool) { redraw(); });
    schedule();
}

void ChatCyclingDotsLabel::setStatus(const QString &status)
{
    if (status == m_status && !text().isEmpty())
        return;
    m_status = status;
    m_base = withoutTrailingDots(status);
    setAccessibleName(status);
    redraw();
}

void ChatCyclingDotsLabel::schedule()
{
    m_timer = m_clock.startTimer(kTick, [this] { tick(); });
}

void ChatCyclingDotsLabel::tick()
{
    // The timer dies with the label, so this runs only while it exists.
    if (isVisible() && !ReducedMotion::instance().isReduced()) {
        // Runs 1, 2, 3, 1: at 3, 3 % 3 + 1 gives 1.
        m_dotCount = m_dotCount % 3 + 1;
        redraw();
    }
    // Armed again even while hidden or under reduced motion, so the cycle resumes by itself.
    schedule();
}

void ChatCyclingDotsLabel::redraw()
{
    setText(cyclingDotsText(m_base, m_dotCount, ReducedMotion::instance().isReduced()));
}
