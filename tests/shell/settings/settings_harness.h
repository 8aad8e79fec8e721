#pragma once

#include "core/binary_messenger.h"
#include "core/consent/ai_sharing_controller.h"
#include "core/consent/ai_sharing_scope.h"
#include "core/method_channel.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "platform/appearance/vantle_appearance_controller.h"
#include "platform/desktop/desktop_window_chrome.h"
#include "platform/navigation/app_navigator.h"

#include "support/session_fixture.h"

#include <QLabel>

#include <memory>

// The window around a settings page: the string table, the theme and the content navigator
// with the chat home as its first page, and a session signed in with the given memberships.
struct SettingsHarness
{
    // With sharing, an AI-sharing scope sits around the content navigator. With a title bar,
    // the window chrome does, and a host gives it the window's title-bar area, so pages lift
    // their bars into its strip.
    explicit SettingsHarness(int width,
                             int height = 720,
                             bool withSharing = false,
                             bool withTitleBar = false)
    {
        theme = new ThemeScope;
        stringsScope.setChild(theme);
        content = new AppNavigator;
        content->setObjectName(QStringLiteral("content-navigator"));
        if (withTitleBar) {
            BinaryMessenger::link(appMessenger, hostMessenger);
            hostChannel.setMethodCallHandler(
                [](const MethodCall &, const MethodResult &result) { result.success(true); });
            chrome = new DesktopWindowChrome(appMessenger);
            theme->setChild(chrome);
            chrome->setChild(content);
            chrome->setRootNavigator(content);
        } else if (withSharing) {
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

    BinaryMessenger appMessenger;
    BinaryMessenger hostMessenger;
    MethodChannel hostChannel{hostMessenger, DesktopWindowChrome::channelName()};
    DesktopWindowChrome *chrome = nullptr;
    SessionFixture session;
    std::unique_ptr<Preferences> appearancePreferences = Preferences::inMemory();
    VantleAppearanceController appearance{*appearancePreferences};
    std::unique_ptr<AiSharingController> sharing;
    AppStringsScope stringsScope;
    ThemeScope *theme = nullptr;
    AppNavigator *content = nullptr;
};
