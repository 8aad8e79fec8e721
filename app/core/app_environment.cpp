/*
 * Turns an environment value into its bare name or its qualified text; a value outside the three
 * enumerators gives an empty name.
 */
#include "core/app_environment.h"

QString environmentName(AppEnvironment environment)
{
    switch (environment) {
    case AppEnvironment::dev:
        return QStringLiteral("dev");
    case AppEnvironment::qa:
        return QStringLiteral("qa");
    case AppEnvironment::prod:
        return QStringLiteral("prod");
    }
    return {};
}

QString toString(AppEnvironment environment)
{
    return QStringLiteral("AppEnvironment.") + environmentName(environment);
}
