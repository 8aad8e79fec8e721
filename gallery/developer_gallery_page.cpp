/*
 * Registers gallery pictures of the developer hub on three of its tabs, of the integration guide
 * at two widths, and of the API key dialogs. The hub and guide builders each make a Backend of
 * their own, create the widget over its services and run the event loop until the widget has its
 * answers, because a builder has to return something ready to be drawn. The widget then keeps its
 * Backend alive until it is destroyed. The dialogs talk to no service and are built straight from
 * their content functions.
 */
#include "gallery_registry.h"

#include "core/app_clock.h"
#include "core/theme/vantle_tokens.h"
#include "dev_service/developer.h"
#include "dev_service_fixtures.h"
#include "features/developer/api_key_dialogs.h"
#include "features/developer/api_key_service.h"
#include "features/developer/api_keys_page_state.h"
#include "features/developer/developer_docs_guide_service.h"
#include "features/developer/developer_docs_integration_guide.h"
#include "features/developer/developer_docs_integration_guide_state.h"
#include "features/developer/developer_page.h"
#include "features/developer/developer_page_state.h"
#include "features/developer/developer_service.h"
#include "platform/controls/outlined_card.h"
#include "platform/desktop/desktop_section_tab.h"
#include "support/session_fixture.h"
#include "support/test_paths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QThread>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A signed-in session over the development service's developer platform.
struct Backend
{
    // Declared first because the three services below are constructed from its client; destruction
    // runs in reverse, so they also go before the session does.
    SessionFixture session;
    ApiKeyService keys{*session.client};
    DeveloperService developer{*session.client};
    DeveloperDocsGuideService guide{*session.client};

    Backend()
    {
        DevServiceFixtures fixtures;
        fixtures.load(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES));
        // The catalogue is the chat area's, as on the service.
        fixtures.area(u"chat").serve(session.service);
        registerDeveloperDevService(session.service, fixtures.area(u"developer"));
        // Signing in comes last, so whatever it requests finds the routes already registered.
        session.signIn();
    }
};

// Alternates between handling events and a short sleep until done answers true or five seconds
// have passed. It returns normally in both cases, so a page whose answer never arrives is drawn as
// it stands. The condition is tested before the first round, and one that already holds costs only
// the final layout passes.
void settle(const std::function<bool()> &done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    // The last answer's layout.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The tab is chosen by clicking its button, which is found by object name. If no DesktopSectionTab
// has that name, nothing is clicked and the page stays on the section it opened with.
QWidget *hub(QWidget *parent, const char *tab)
{
    auto backend = std::make_shared<Backend>();
    auto *page = new DeveloperPage(
        backend->session.config,
        *backend->session.controller,
        backend->keys,
        backend->developer,
        AppClock::system(),
        [] {},
        [] {},
        parent);
    page->setFixedSize(1100, 900);
    // The slot does nothing; its capture is what matters. The page works through references into
    // the Backend, so the shared pointer must live as long as the page. QObject emits destroyed
    // from its own destructor, after the page's destructor and its child widgets are done, so the
    // services are still there while those run.
    QObject::connect(page, &QObject::destroyed, page, [backend] {});
    // The tabs are searched only once the page has built a section.
    settle([page] { return page->sectionWidget() != nullptr; });
    if (auto *button = page->findChild<DesktopSectionTab *>(QString::fromLatin1(tab)))
        button->click();
    settle([page] {
        if (page->state().section() == DeveloperPageState::Section::models)
            return page->state().models().has_value();
        auto *keys = page->findChild<QObject *>(u"api-keys-page"_s);
        return keys == nullptr || page->state().section() == DeveloperPageState::Section::cli;
    });
    QThread::msleep(200);
    // A condition that is never true turns this into a fixed wait of about five seconds during
    // which events are still handled.
    settle([] { return false; });
    return page;
}

QWidget *guide(QWidget *parent, int width)
{
    auto backend = std::make_shared<Backend>();
    auto *view = new DeveloperDocsIntegrationGuide(
        backend->session.config.apiBaseUrl, backend->guide, parent);
    // The width has to be fixed before the wait, because the height taken from the size hint
    // further down depends on it.
    view->setFixedWidth(width);
    QObject::connect(view, &QObject::destroyed, view, [backend] {});
    // The revision starts counting when the state changes, so a value above 0 means the guide has
    // received something to show.
    settle([view] { return view->state().revision() > 0; });
    // Measured only after the content has arrived, as an earlier hint would describe an emptier
    // page. A hint of 1200, for example, gives a height of 1240.
    view->setFixedHeight(view->sizeHint().height() + 40);
    return view;
}

// The keys page's three dialogs, each on a card as the popover shows it.
QWidget *dialogs(QWidget *parent)
{
    auto *content = new QWidget(parent);
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(VantleToken::kPaddingL,
                            VantleToken::kPaddingL,
                            VantleToken::kPaddingL,
                            VantleToken::kPaddingL);
    row->setSpacing(VantleToken::kPaddingL);
    const QList<QWidget *> bodies{
        ApiKeyDialogs::createContent(parent),
        ApiKeyDialogs::revealContent(parent, {u"pzv-tchz-4Fs2uZo9jB0jI0cZ4gF9bN9jX0vP3gB"_s}),
        ApiKeyDialogs::revokeContent(parent)};
    for (QWidget *body : bodies) {
        // Made without a parent: adding the card to the row hands it to content, just as adding a
        // body to the card's column moves that body out of parent.
        auto *card = new OutlinedCard(u"developer-dialog-card"_s, 0, 0);
        card->column()->addWidget(body);
        row->addWidget(card, 0, Qt::AlignTop);
    }
    return content;
}

// The constants here exist only for their initialisers, which add the pages before main asks for
// them. The name becomes the start of the file name, so this page yields
// developer-key-dialogs-light-en.png and one picture for each other variant.
const bool kDialogs = registerGalleryPage(u"developer-key-dialogs"_s, dialogs);
const bool kCli = registerGalleryPage(
    u"developer-hub-cli"_s, [](QWidget *parent) { return hub(parent, "developer-cli-tab"); });
const bool kKeys = registerGalleryPage(
    u"developer-hub-keys"_s, [](QWidget *parent) { return hub(parent, "developer-api-keys-tab"); });
const bool kModels = registerGalleryPage(
    u"developer-hub-models"_s, [](QWidget *parent) { return hub(parent, "developer-models-tab"); });
const bool kGuideWide = registerGalleryPage(u"developer-guide-wide"_s,
                                            [](QWidget *parent) { return guide(parent, 1000); });
const bool kGuideNarrow = registerGalleryPage(u"developer-guide-narrow"_s,
                                              [](QWidget *parent) { return guide(parent, 640); });

} // namespace
