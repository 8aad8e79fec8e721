#pragma once

#include "platform/navigation/app_module.h"

// Sign-in and registration: their pages on the signed-out rail, with the captcha challenge
// shown over the window's root navigator.
class AuthModule : public AppModule
{
public:
    AuthModule(AppServices &services, AppAreaRegistry &registry);
    ~AuthModule() override;
};
