/*
 * Wraps a rail destination in a QVariant and unwraps it again, so that a route argument can carry
 * it.
 */
#include "platform/navigation/desktop_rail_destination.h"

namespace DesktopRail {

QVariant routeArgument(Destination destination)
{
    return QVariant::fromValue(destination);
}

std::optional<Destination> fromRouteArgument(const QVariant &argument)
{
    // Without the exact type check, value() on an empty argument would yield the zero enumerator,
    // aiDevelopment.
    if (argument.metaType() != QMetaType::fromType<Destination>())
        return std::nullopt;
    return argument.value<Destination>();
}

} // namespace DesktopRail
