#include "platform/desktop/desktop_rail_observer.h"

#include "platform/navigation/app_navigator.h"

DesktopRailObserver::DesktopRailObserver(AppNavigator *navigator, Report report, QObject *parent)
    : QObject(parent), m_navigator(navigator), m_report(std::move(report))
{
    connect(navigator, &AppNavigator::changed, this, &DesktopRailObserver::update);
}

std::optional<DesktopRailDestination>
DesktopRailObserver::topmostDestination(const QList<AppRoute> &routes)
{
    for (auto it = routes.crbegin(); it != routes.crend(); ++it) {
        if (const auto destination = DesktopRail::fromRouteArgument(it->argument))
            return destination;
    }
    return std::nullopt;
}

void DesktopRailObserver::update()
{
    if (!m_navigator)
        return;
    const auto destination = topmostDestination(m_navigator->routes());
    if (destination == m_last)
        return;
    m_last = destination;
    // Never during the navigator's change: the rail rebuilds from the report.
    QMetaObject::invokeMethod(
        this,
        [this, destination] {
            // A superseded report was never seen, so the rail may still show this one.
            if (m_last != destination || m_delivered == destination)
                return;
            m_delivered = destination;
            if (m_report)
                m_report(destination);
        },
        Qt::QueuedConnection);
}
