/*
 * Holds the router through a QPointer, so router() turns null once the router is destroyed.
 */
#include "platform/navigation/app_router_scope.h"

#include "platform/navigation/app_router.h"

AppRouterScope::AppRouterScope(AppRouter *router, QWidget *parent)
    : SingleChildWidget(parent), m_router(router)
{}
