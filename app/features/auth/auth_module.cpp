/*
 * Registers two areas, sign-in and registration, with the functions that build their titles and
 * pages on demand. Each page gets its own captcha provider, tied to the window the page is opened
 * in through the area context. The module keeps no state of its own; the registered functions hold
 * a pointer to the services, which therefore have to outlive them.
 */
#include "features/auth/auth_module.h"

#include "core/app_config.h"
#include "core/app_services.h"
#include "core/strings/app_strings.h"
#include "features/auth/captcha/webview_captcha_token_provider.h"
#include "features/auth/login_page.h"
#include "features/auth/register_page.h"
#include "platform/navigation/app_navigator.h"

using namespace Qt::StringLiterals;

namespace {

// The challenge opens as a full-window page over the root navigator of the page's window.
CaptchaTokenProvider captchaFor(const AppServices &services, const AppAreaContext &context)
{
    // Without a navigator in the context the lookup is skipped and the provider gets a null root.
    AppNavigator *root = context.navigator ? AppNavigator::rootOf(context.navigator) : nullptr;
    return WebViewCaptchaTokenProvider(
        services.config, root, WebViewCaptchaTokenProvider::kDefaultTimeout, {}, services.clock);
}

} // namespace

AuthModule::AuthModule(AppServices &services, AppAreaRegistry &registry)
{
    // The page functions run after this constructor has returned, so they capture this pointer by
    // value.
    AppServices *shared = &services;

    AppArea login;
    login.id = u"login"_s;
    login.title = [](const AppStrings &strings) {
        return strings.loginLabel();
    };
    // Each call builds a new page and passes it no parent, so the caller has to take it over.
    login.page = [shared](const AppAreaContext &context) -> QWidget * {
        return new LoginPage(
            shared->session, shared->api, captchaFor(*shared, context), shared->versionInfo);
    };
    login.railDestination = DesktopRailDestination::login;
    // The rail's sign-in is tagged; the sign-in offered by a page is not.
    login.tagsOnlyFromRail = true;
    // Both entries are for signed-out users only; their order values are 10 here and 20 for
    // registration.
    login.rail = AppArea::Rail{.key = u"login"_s,
                               .glyph = ShellGlyphs::Glyph::login,
                               .order = 10,
                               .signedIn = false,
                               .signedOut = true};
    // The area is moved from here on, so registration starts from an object of its own.
    registry.add(std::move(login));

    AppArea registration;
    registration.id = u"register"_s;
    registration.title = [](const AppStrings &strings) {
        return strings.registerLabel();
    };
    registration.page = [shared](const AppAreaContext &context) -> QWidget * {
        return new RegisterPage(shared->session, shared->api, captchaFor(*shared, context));
    };
    registration.railDestination = DesktopRailDestination::register_;
    registration.rail = AppArea::Rail{.key = u"register"_s,
                                      .glyph = ShellGlyphs::Glyph::registerAccount,
                                      .order = 20,
                                      .signedIn = false,
                                      .signedOut = true};
    registry.add(std::move(registration));
}

AuthModule::~AuthModule() = default;
