/*
 * Creates the services of the developer area and registers three pages with the application: help,
 * the developer hub and the documentation. Each registration holds closures that run later, one
 * for the title in the language asked for and one that builds the page from the module's services.
 * Pages reach one another through the router by area id, so the ids used in the openers must match
 * those registered here.
 */
#include "features/developer/developer_module.h"
#include "features/developer/developer_texts.h"

#include "core/app_config.h"
#include "core/app_services.h"
#include "core/strings/app_strings.h"
#include "features/developer/api_key_service.h"
#include "features/developer/developer_docs_guide_service.h"
#include "features/developer/developer_docs_page.h"
#include "features/developer/developer_docs_service.h"
#include "features/developer/developer_page.h"
#include "features/developer/developer_service.h"
#include "features/developer/support/help_center_page.h"
#include "features/developer/support/support_service.h"
#include "platform/navigation/app_router.h"

#include <QPointer>

#include <memory>

using namespace Qt::StringLiterals;

// The page closures capture this and the pages borrow the services, so the module has to outlive
// both the closures' use and the pages they make.
DeveloperModule::DeveloperModule(AppServices &services, AppAreaRegistry &registry)
    : m_support(std::make_unique<SupportService>(services.api, services.config))
    , m_apiKeys(std::make_unique<ApiKeyService>(services.api))
    , m_docs(std::make_unique<DeveloperDocsService>(services.api))
    , m_docsGuide(std::make_unique<DeveloperDocsGuideService>(services.api))
    , m_developer(std::make_unique<DeveloperService>(services.api))
{
    AppArea help;
    help.id = u"help"_s;
    help.title = [](const AppStrings &strings) {
        return DeveloperTexts(strings).settingsHelpLabel();
    };
    // Binds the session object itself, since the services parameter is out of scope by the time
    // the closure runs.
    help.page = [this, &session = services.session](const AppAreaContext &) -> QWidget * {
        // The opener is needed before the page exists, so both share a pointer that is filled in
        // after construction. The QPointer turns null once the page is destroyed, and the opener
        // keeps no page alive.
        auto page = std::make_shared<QPointer<QWidget>>();
        // The documentation without a slug, through the router once the page sits in its
        // window.
        const auto openDocs = [page] {
            if (AppRouter *router = AppRouter::of(*page))
                router->open(u"developer-docs"_s, {}, *page);
        };
        SupportContext support;
        support.service = m_support.get();
        support.session = &session;
        auto *helpPage = new HelpCenterPage(support, openDocs);
        *page = helpPage;
        return helpPage;
    };
    help.settings = AppArea::Settings{.destination = SettingsDestination::help, .order = 10};
    registry.add(std::move(help));
    AppArea developer;
    developer.id = u"developer"_s;
    developer.title = [](const AppStrings &strings) {
        return DeveloperTexts(strings).settingsDeveloperLabel();
    };
    developer.page = [this,
                      &config = services.config,
                      &session = services.session,
                      &clock = services.clock](const AppAreaContext &) -> QWidget * {
        // The openers find the router from the page, once it sits in the window.
        auto page = std::make_shared<QPointer<QWidget>>();
        const auto openDocs = [page] {
            if (AppRouter *router = AppRouter::of(*page))
                router->open(u"developer-docs"_s,
                             {{u"initialSlug"_s, u"api-key/integration-guide"_s}},
                             *page);
        };
        const auto login = [page] {
            if (AppRouter *router = AppRouter::of(*page))
                router->open(u"login"_s, {}, *page);
        };
        // The hub gets references to the module's services, while both openers are handed over by
        // value.
        auto *developerPage =
            new DeveloperPage(config, session, *m_apiKeys, *m_developer, clock, openDocs, login);
        *page = developerPage;
        return developerPage;
    };
    developer.settings =
        AppArea::Settings{.destination = SettingsDestination::developer, .order = 70};
    registry.add(std::move(developer));
    AppArea docs;
    docs.id = u"developer-docs"_s;
    docs.title = [](const AppStrings &strings) {
        return DeveloperTexts(strings).developerDocsTitle();
    };
    // The configuration is copied into this closure, unlike the session and clock above, which are
    // bound by reference.
    docs.page = [this, config = services.config](const AppAreaContext &context) -> QWidget * {
        // "initialSlug" from the areas, "slug" from the shell's opener.
        const QString slug =
            context.arguments.value(u"initialSlug"_s, context.arguments.value(u"slug"_s))
                .toString();
        // With both arguments present "initialSlug" wins; with neither, the slug is an empty
        // string.
        return new DeveloperDocsPage(config, *m_docs, *m_docsGuide, slug);
    };
    docs.settings =
        AppArea::Settings{.destination = SettingsDestination::developerDocs, .order = 80};
    registry.add(std::move(docs));
}

// Defined here because the header only forward-declares the services, and unique_ptr needs their
// complete types to delete them.
DeveloperModule::~DeveloperModule() = default;
