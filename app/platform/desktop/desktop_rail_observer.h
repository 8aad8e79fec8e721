#pragma once

#include "platform/navigation/app_route.h"
#include "platform/navigation/desktop_rail_destination.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class AppNavigator;

// Follows the content navigator and reports the destination of its topmost tagged route, so
// untagged routes above it (detail pages, dialogs) keep the highlight of the area below. A
// report is delivered after the change that caused it, only when the destination changed and
// only if it is still the latest one then.
class DesktopRailObserver : public QObject
{
    Q_OBJECT

public:
    using Report = std::function<void(std::optional<DesktopRailDestination>)>;

    DesktopRailObserver(AppNavigator *navigator, Report report, QObject *parent = nullptr);

    // The argument of the topmost route carrying a destination; routes are bottom first.
    static std::optional<DesktopRailDestination> topmostDestination(const QList<AppRoute> &routes);

    std::optional<DesktopRailDestination> lastDestination() const { return m_last; }

private:
    void update();

    QPointer<AppNavigator> m_navigator;
    Report m_report;
    std::optional<DesktopRailDestination> m_last;
    std::optional<DesktopRailDestination> m_delivered;
};
