#pragma once

#include "core/consent/ai_sharing_controller.h"
#include "core/consent/ai_sharing_scope.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "platform/appearance/vantle_appearance_controller.h"
#include "platform/navigation/app_navigator.h"

#include "support/session_fixture.h"

#include <QLabel>

#include <memory>

// The window around a settings page: the string table, the theme and the content navigator
// with the chat home as its first page, and a session signed in with the given memberships.
struct SettingsHarness
{
    // With sharing, an AI-sharing scope sits around the content navigator.
    explicit SettingsHarness(int width, int height = 720, bool withSharing = false)
    {
        theme = new ThemeScope;
        stringsScope.setChild(theme);
        content = new AppNavigator;
        content->setObjectName(QStringLiteral("content-navigator"));
        if (withSharing) {
            sharing = std::make_unique<AiSharingController>(*session.client, *session.controller);
            auto *scope = new AiSharingScope(sharing.get());
            theme->setChild(scope);
            scope->setChild(content);
        } else {
            theme->setChild(content);
        }
        content->push(
            AppRoute::page(new QLabel(QStringLiteral("chat home")), QStringLiteral("home")));
        stringsScope.resize(width, height);
        stringsScope.show();
    }

    void signIn(const Json &memberships)
    {
        session.setMemberships(memberships);
        session.signIn();
    }

    void setDark(bool dark)
    {
        theme->setTheme(
            VantleAppTheme::standard(dark ? VantleBrightness::Dark : VantleBrightness::Light));
    }

    void setChinese(bool chinese)
    {
        stringsScope.setStrings(chinese ? AppStrings::chinese() : AppStrings::english());
    }

    SessionFixture session;
    std::unique_ptr<Preferences> appearancePreferences = Preferences::inMemory();
    VantleAppearanceController appearance{*appearancePreferences};
    std::unique_ptr<AiSharingController> sharing;
    AppStringsScope stringsScope;
    ThemeScope *theme = nullptr;
    AppNavigator *content = nullptr;
};
