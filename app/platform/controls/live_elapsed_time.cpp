/*
 * Shows a running time through a caller-supplied view and renews it on a self-repeating timer.
 * Each tick arms the next one and then calls rebuild(), which reads the seconds, formats them and
 * swaps the view if the builder returned another widget.
 */
#include "platform/controls/live_elapsed_time.h"

#include "core/strings/app_strings_scope.h"
#include "platform/platform_texts.h"

#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

LiveElapsedTime::LiveElapsedTime(ElapsedSeconds elapsedSeconds,
                                 Builder build,
                                 QWidget *parent,
                                 AppClock &clock)
    : QWidget(parent)
    , m_clock(clock)
    , m_elapsedSeconds(std::move(elapsedSeconds))
    , m_build(std::move(build))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scheduleTick();
    rebuild();
}

void LiveElapsedTime::scheduleTick()
{
    m_tick = m_clock.startTimer(kTickInterval, [this] {
        scheduleTick();
        rebuild();
    });
}

QString LiveElapsedTime::format(qint64 seconds, bool chinese)
{
    // For example, 3725 gives 1 hour, 62 % 60 = 2 minutes and 5 seconds. The seconds are always
    // written, so 0 gives "0s".
    const qint64 total = std::max<qint64>(0, seconds);
    const qint64 hours = total / 3600;
    const qint64 minutes = (total / 60) % 60;
    const PlatformTexts texts(chinese ? AppStrings::chinese() : AppStrings::english());
    QString text;
    if (hours > 0)
        text += texts.elapsedHours(hours);
    if (minutes > 0)
        text += texts.elapsedMinutes(minutes);
    text += QString::number(total % 60) + u's';
    return text;
}

bool LiveElapsedTime::isTicking() const
{
    return m_tick.isActive();
}

void LiveElapsedTime::rebuild()
{
    const qint64 seconds = m_elapsedSeconds ? m_elapsedSeconds() : 0;
    QWidget *next = m_build ? m_build(format(seconds, strings(this).isChinese())) : nullptr;
    // The builder updated the current view in place; going on would delete the very widget it
    // returned.
    if (next == m_view)
        return;
    delete m_view;
    m_view = next;
    if (next)
        layout()->addWidget(next);
}
