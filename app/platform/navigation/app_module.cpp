/*
 * Gives the virtual destructor its one definition, out of line.
 */
#include "platform/navigation/app_module.h"

AppModule::~AppModule() = default;
