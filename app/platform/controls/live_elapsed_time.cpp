#include "platform/controls/live_elapsed_time.h"

#include "core/strings/app_strings_scope.h"
#include "platform/platform_texts.h"

#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

LiveElapsedTime::LiveElapsedTime(ElapsedSeconds elapsedSeconds, Builder build, QWidget *parent)
    : QWidget(parent)
    , m_elapsedSeconds(std::move(elapsedSeconds))
    , m_build(std::move(build))
    , m_timer(new QTimer(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_timer->setInterval(kTickInterval);
    connect(m_timer, &QTimer::timeout, this, &LiveElapsedTime::rebuild);
    m_timer->start();
    rebuild();
}

QString LiveElapsedTime::format(qint64 seconds, bool chinese)
{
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

void LiveElapsedTime::setTickInterval(std::chrono::milliseconds interval)
{
    m_timer->setInterval(interval);
}

bool LiveElapsedTime::isTicking() const
{
    return m_timer->isActive();
}

void LiveElapsedTime::rebuild()
{
    const qint64 seconds = m_elapsedSeconds ? m_elapsedSeconds() : 0;
    QWidget *next = m_build ? m_build(format(seconds, strings(this).isChinese())) : nullptr;
    if (next == m_view)
        return;
    delete m_view;
    m_view = next;
    if (next)
        layout()->addWidget(next);
}
