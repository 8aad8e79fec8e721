#pragma once

#include <QString>

enum class AppEnvironment { dev, qa, prod };

// "AppEnvironment." followed by the member name.
QString toString(AppEnvironment environment);
// The member name alone ("dev", "qa", "prod").
QString environmentName(AppEnvironment environment);
