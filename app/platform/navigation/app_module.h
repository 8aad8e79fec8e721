#pragma once

#include "platform/navigation/app_area_registry.h"

struct AppServices;

// One area of the application: built once by the composition root from the core services,
// it owns the area's services and registers the area's pages. Modules live as long as the
// window, so pages may borrow what they own.
class AppModule
{
public:
    virtual ~AppModule();

    AppModule(const AppModule &) = delete;
    AppModule &operator=(const AppModule &) = delete;

protected:
    AppModule() = default;
};
