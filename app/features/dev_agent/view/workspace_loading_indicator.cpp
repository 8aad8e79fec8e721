/*
 * Shows a ring with animated dots while work goes on. A timer from the AppClock calls tick, which
 * advances the phase, refreshes and arms the next timer; paintEvent then draws the dots for the
 * current phase. A change of reduced motion or of the surrounding scopes also ends in refresh.
 */
#include "features/dev_agent/view/workspace_loading_indicator.h"

#include "core/theme/theme_scope.h"
#include "features/dev_agent/view/development_workspace_texts.h"
#include "platform/controls/circular_progress_indicator.h"
#include "platform/reduced_motion.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRingSize = 16;
constexpr int kGap = 8;
constexpr int kVerticalPadding = 4;

} // namespace

WorkspaceLoadingIndicator::WorkspaceLoadingIndicator(AppClock &clock, QWidget *parent)
    : QWidget(parent), m_clock(clock)
{
    setObjectName(u"ai-development-working"_s);
    m_ring = new CircularProgressIndicator(this);
    m_ring->setFixedSize(kRingSize, kRingSize);
    m_ring->setStrokeWidth(2);
    m_ring->move(0, kVerticalPadding);
    // The ring must exist before this, since refresh uses it without a check.
    connect(&ReducedMotion::instance(), &ReducedMotion::changed, this, [this] { refresh(); });
    refresh();
    scheduleTick();
}

QString WorkspaceLoadingIndicator::dots() const
{
    if (ReducedMotion::instance().isReduced())
        return u"..."_s;
    // Phases 0, 1 and 2 give three, two and one dots; the phase never reaches 3, so the text is
    // never empty.
    return QString(3 - m_phase, u'.');
}

void WorkspaceLoadingIndicator::scheduleTick()
{
    m_timer = m_clock.startTimer(kTickInterval, [this] { tick(); });
}

void WorkspaceLoadingIndicator::tick()
{
    if (!ReducedMotion::instance().isReduced()) {
        m_phase = (m_phase + 1) % 3;
        refresh();
    }
    // Armed again even with reduced motion, so the dots start moving again once the setting is
    // turned off.
    scheduleTick();
}

void WorkspaceLoadingIndicator::refresh()
{
    const bool reduced = ReducedMotion::instance().isReduced();
    // No value makes the ring spin; a fixed quarter holds it still.
    m_ring->setValue(reduced ? std::optional<qreal>(0.25) : std::nullopt);
    setAccessibleName(DevelopmentWorkspaceTexts::of(this).working());
    update();
}

QSize WorkspaceLoadingIndicator::sizeHint() const
{
    const QFontMetrics metrics(ThemeScope::of(this).textTheme.bodyMedium.font());
    // Measured with all three dots, so the width stays put while they count down.
    return {kRingSize + kGap + metrics.horizontalAdvance(u"..."_s),
            std::max(kRingSize, metrics.height()) + 2 * kVerticalPadding};
}

//   +------+---+-----+
//   | ring | 8 | ... |   4 above and below, the dots centred on the ring
//   +------+---+-----+
void WorkspaceLoadingIndicator::paintEvent(QPaintEvent *)
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    QPainter painter(this);
    painter.setFont(theme.textTheme.bodyMedium.font());
    painter.setPen(theme.scheme.onSurfaceVariant);
    // The box runs from y 0 to 24, so its centre at 12 matches the ring's, which is 4 + 16 / 2.
    // The extra height leaves room for text taller than the ring.
    const QRect text(kRingSize + kGap, kVerticalPadding - 4, width(), kRingSize + 8);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, dots());
}
