#pragma once

#include <QObject>
#include <QVariant>

#include <optional>

// The areas of the rail. An opener tags its page route with one as the route argument, so the
// rail can highlight the area of the topmost tagged route.
namespace DesktopRail {
Q_NAMESPACE

enum class Destination {
    aiDevelopment,
    image,
    login,
    marketplace,
    register_, // "register" is a keyword
    settings,
    storage,
    studio,
    video,
};
Q_ENUM_NS(Destination)

// The route argument that tags a route with destination.
QVariant routeArgument(Destination destination);
// The destination a route argument carries, if any.
std::optional<Destination> fromRouteArgument(const QVariant &argument);
} // namespace DesktopRail

using DesktopRailDestination = DesktopRail::Destination;
