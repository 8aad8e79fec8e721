#pragma once

#include "features/chat/voice/voice_conversation_page.h"

#include "platform/navigation/app_navigator.h"

#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"

#include <QDir>

// A window in one language and theme whose navigator shows a call's page over the chat, as the
// chat page opens it; shoot() saves what it shows under /tmp/shots/chat/.
struct VoicePageWindow
{
    VoicePageWindow(VoiceConversationController *controller, bool chinese, bool dark)
        : window(chinese ? AppStrings::chinese() : AppStrings::english())
        , suffix(QLatin1StringView(chinese ? "-zh" : "-en") +
                 QLatin1StringView(dark ? "-dark" : "-light"))
    {
        auto *theme = new ThemeScope(
            VantleAppTheme::standard(dark ? VantleBrightness::Dark : VantleBrightness::Light));
        window.setChild(theme);
        navigator = new AppNavigator;
        theme->setChild(navigator);
        window.resize(520, 760);
        navigator->push(AppRoute::page(new QWidget, QStringLiteral("chat")));
        page = new VoiceConversationPage(controller);
        navigator->push(AppRoute::page(page, QStringLiteral("voice")));
        window.show();
    }

    bool shoot(const QString &name)
    {
        QDir().mkpath(QStringLiteral("/tmp/shots/chat"));
        return window.grab().save(QStringLiteral("/tmp/shots/chat/") + name + suffix +
                                  QStringLiteral(".png"));
    }

    AppStringsScope window;
    QString suffix;
    AppNavigator *navigator = nullptr;
    VoiceConversationPage *page = nullptr;
};
