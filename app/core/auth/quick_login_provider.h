#pragma once

#include <QString>

// The providers of quick login, in the order they are offered.
enum class QuickLoginProvider { google, apple, github };

// The id the authentication service knows the provider by.
QString quickLoginProviderId(QuickLoginProvider provider);
// The scopes asked for: "read:user" for GitHub, none for the others.
QString quickLoginProviderScopes(QuickLoginProvider provider);
