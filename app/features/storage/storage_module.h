#pragma once

#include "platform/navigation/app_module.h"

#include <memory>

class StorageService;

// The stored artifacts of the organisation: its service and its page on the rail.
class StorageModule : public AppModule
{
public:
    StorageModule(AppServices &services, AppAreaRegistry &registry);
    ~StorageModule() override;

    StorageService &storage() const { return *m_storage; }

private:
    std::unique_ptr<StorageService> m_storage;
};
