#pragma once

#include "core/app_exception.h"

// A run that was cancelled. Never shown as an error: callers catch it and treat the
// operation as stopped. There is one constant instance; raise() throws that very object.
class DevelopmentRunInterrupted : public AppException
{
public:
    static const DevelopmentRunInterrupted &instance();
    [[noreturn]] static void raise();

private:
    DevelopmentRunInterrupted();
};
