/*
 * Maps a quick-login provider to its id and OAuth scopes; github leaves the switch by break and
 * shares the final return with values outside the enum.
 */
#include "core/auth/quick_login_provider.h"

QString quickLoginProviderId(QuickLoginProvider provider)
{
    switch (provider) {
    case QuickLoginProvider::google:
        return QStringLiteral("google");
    case QuickLoginProvider::apple:
        return QStringLiteral("apple");
    case QuickLoginProvider::github:
        break;
    }
    return QStringLiteral("github");
}

QString quickLoginProviderScopes(QuickLoginProvider provider)
{
    return provider == QuickLoginProvider::github ? QStringLiteral("read:user") : QString();
}
