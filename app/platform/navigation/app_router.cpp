/*
 * Turns an area id into a page widget through the registry's page factory, then either pushes it
 * as a route on the navigator chosen for the context or hands it to the caller. open() and both
 * build() overloads use the same registry and navigator callback. The registry is held by
 * reference, so it must outlive the router.
 */
#include "platform/navigation/app_router.h"

#include "platform/navigation/app_navigator.h"
#include "platform/navigation/app_router_scope.h"

#include <QPointer>

AppRouter::AppRouter(const AppAreaRegistry &registry, NavigatorFor navigatorFor, QObject *parent)
    : QObject(parent), m_registry(registry), m_navigatorFor(std::move(navigatorFor))
{}

AppRouter *AppRouter::of(const QWidget *widget)
{
    const AppRouterScope *scope = nearestScope<AppRouterScope>(widget);
    return scope ? scope->router() : nullptr;
}

bool AppRouter::open(const QString &areaId,
                     const QVariantMap &arguments,
                     const QWidget *context,
                     Origin origin)
{
    const AppArea *area = m_registry.find(areaId);
    AppNavigator *navigator = m_navigatorFor ? m_navigatorFor(context) : nullptr;
    // Checked before the factory runs, so a refused open creates no widget that would be left
    // without an owner.
    if (!area || !area->page || !navigator)
        return false;
    AppAreaContext pageContext{context, navigator, arguments};
    QWidget *page = area->page(pageContext);
    if (!page)
        return false;
    // With tagsOnlyFromRail set, an open from a page carries an empty QVariant, which
    // fromRouteArgument() reads as no destination.
    const bool tagged =
        area->railDestination && (!area->tagsOnlyFromRail || origin == Origin::rail);
    AppRoute route =
        AppRoute::page(page,
                       page->objectName(),
                       tagged ? DesktopRail::routeArgument(*area->railDestination) : QVariant());
    if (area->allowPop) {
        // The route keeps its own copy of the guard but only a weak pointer to the page: once the
        // page is destroyed, the pop is allowed without calling the guard.
        route.allowPop = [guard = area->allowPop, shown = QPointer<QWidget>(page)] {
            return !shown || guard(shown);
        };
    }
    navigator->push(std::move(route));
    return true;
}

QWidget *
AppRouter::build(const QString &areaId, const QVariantMap &arguments, const QWidget *context) const
{
    const AppArea *area = m_registry.find(areaId);
    return area ? build(*area, arguments, context) : nullptr;
}

QWidget *
AppRouter::build(const AppArea &area, const QVariantMap &arguments, const QWidget *context) const
{
    if (!area.page)
        return nullptr;
    // Unlike in open(), a missing navigator does not stop the build; the factory gets null in its
    // context.
    AppNavigator *navigator = m_navigatorFor ? m_navigatorFor(context) : nullptr;
    return area.page(AppAreaContext{context, navigator, arguments});
}
