#pragma once

#include "core/app_clock.h"
#include "core/app_services.h"
#include "core/consent/ai_sharing_controller.h"
#include "core/images/image_file_cache.h"
#include "core/media/media_file_cache.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "features/auth/auth_notice.h"
#include "features/auth/captcha_token_provider.h"
#include "features/consent/consent_module.h"
#include "platform/navigation/app_navigator.h"
#include "platform/navigation/app_router.h"
#include "platform/navigation/app_router_scope.h"

#include "support/await_task.h"
#include "support/session_fixture.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

// A window with the string table, the theme and a navigator whose first route is a home
// page, over a session fixture that is started but signed out. Pages are pushed on top of
// the home page (or made the first route) and driven through their widgets.
class AuthPageHarness
{
public:
    explicit AuthPageHarness(const AppStrings &texts = AppStrings::english()) : window(texts)
    {
        theme = new ThemeScope(VantleAppTheme::standard(VantleBrightness::Light));
        window.setChild(theme);
        auto *routerScope = new AppRouterScope(&router);
        theme->setChild(routerScope);
        navigator = new AppNavigator;
        routerScope->setChild(navigator);
        window.resize(720, 1100);
        awaitTask(session.controller->initialize());
    }

    // The fake captcha page: each call yields the next token, none once they are used up.
    CaptchaTokenProvider captchaProvider()
    {
        return [this]() -> QCoro::Task<std::optional<QString>> {
            ++captchaCalls;
            std::optional<QString> token;
            if (!captchaTokens.isEmpty())
                token = captchaTokens.takeFirst();
            co_return token;
        };
    }

    // page on top of a home route (or alone when asFirstRoute), shown.
    void show(QWidget *page, bool asFirstRoute = false)
    {
        if (!asFirstRoute) {
            home = new QWidget;
            home->setObjectName(QStringLiteral("home"));
            navigator->push(AppRoute::page(home));
        }
        navigator->push(AppRoute::page(page));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    template <typename T = QWidget> T *find(const QString &name) const
    {
        return window.findChild<T *>(name);
    }
    QLineEdit *edit(const QString &name) const { return find<QLineEdit>(name); }
    QPushButton *button(const QString &name) const { return find<QPushButton>(name); }
    void type(const QString &name, const QString &text)
    {
        QLineEdit *field = edit(name);
        QVERIFY(field);
        field->clear();
        QTest::keyClicks(field, text);
    }
    void click(const QString &name)
    {
        QPushButton *target = button(name);
        QVERIFY(target);
        QTest::mouseClick(target, Qt::LeftButton);
    }
    // The visible notice's message, or none.
    std::optional<QString> notice(const QString &name) const
    {
        const auto *shown = find<AuthNotice>(name);
        if (!shown || !shown->isVisible())
            return std::nullopt;
        return shown->message();
    }

    SessionFixture session;
    // The pages of other areas a sign-in page opens, as the application registers them.
    AiSharingController sharing{*session.client, *session.controller};
    QTemporaryDir cacheFolder;
    ImageFileCache imageCache{cacheFolder.filePath(QStringLiteral("images"))};
    MediaFileCache mediaCache{cacheFolder.filePath(QStringLiteral("media"))};
    AppServices services{.config = session.config,
                         .messenger = session.appMessenger,
                         .preferences = *session.preferences,
                         .session = *session.controller,
                         .api = *session.client,
                         .aiSharing = sharing,
                         .imageCache = imageCache,
                         .mediaCache = mediaCache,
                         .clock = AppClock::system(),
                         .versionInfo = {}};
    AppAreaRegistry areas;
    ConsentModule consent{services, areas};
    AppRouter router{areas, [this](const QWidget *) {
                         return navigator;
                     }};
    AppStringsScope window;
    ThemeScope *theme = nullptr;
    AppNavigator *navigator = nullptr;
    QPointer<QWidget> home;
    QList<std::optional<QString>> captchaTokens;
    int captchaCalls = 0;
};
