/*
 * Builds three gallery pages over the development service's support desk: the tickets, the help
 * center with an article, and a help video with and without recordings. Each pane gets its own
 * signed-in backend, a context pointing into it, and a navigator that keeps the backend alive. The
 * pages load asynchronously, so the builders run the event loop through settle until the page's
 * state reports a result. The waits are part of building, which is why a page is filled by the
 * time its builder returns.
 */
#include "gallery_registry.h"

#include "core/media/media_file_cache.h"
#include "core/theme/vantle_tokens.h"
#include "dev_service/support.h"
#include "dev_service_fixtures.h"
#include "features/developer/support/help_article_page.h"
#include "features/developer/support/help_center_page.h"
#include "features/developer/support/help_center_page_state.h"
#include "features/developer/support/help_video_page.h"
#include "features/developer/support/help_video_page_state.h"
#include "features/developer/support/help_video_player.h"
#include "features/developer/support/new_support_ticket_page.h"
#include "features/developer/support/support_scope.h"
#include "features/developer/support/support_service.h"
#include "features/developer/support/support_ticket_page.h"
#include "features/developer/support/support_ticket_page_state.h"
#include "features/developer/support/support_tickets_page.h"
#include "features/developer/support/support_tickets_page_state.h"
#include "platform/navigation/app_navigator.h"
#include "platform/navigation/app_route.h"
#include "support/session_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

// A signed-in session over the development service's support desk.
struct Backend
{
    SessionFixture session;
    std::unique_ptr<SupportService> service;

    // The routes are registered before the sign-in, and the service is made last from the
    // session's client. That is why service is a pointer filled in here and not a plain member.
    Backend()
    {
        registerSupportDevService(session.service, DevServiceFixtures());
        session.signIn();
        service = std::make_unique<SupportService>(*session.client, session.config);
    }
};

// The video page needs the media cache, which the plain session's client has not.
struct VideoBackend
{
    // The order of the members is also the order of their lifetimes: cache takes its path from
    // folder, and client uses transport and cache. Destruction runs backwards, so the temporary
    // folder is removed after the cache and the client are gone.
    SessionFixture session;
    QTemporaryDir folder;
    MediaFileCache cache{folder.filePath(u"media"_s)};
    HttpClient transport;
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<SupportService> service;

    VideoBackend()
    {
        registerSupportDevService(session.service, DevServiceFixtures());
        session.signIn();
        // The session's own controller and configuration are reused; only the transport and the
        // cache belong to this struct.
        client =
            std::make_unique<ApiClient>(*session.controller, session.config, transport, &cache);
        service = std::make_unique<SupportService>(*client, session.config);
    }
};

// Turns the event loop until done returns true or five seconds have passed, then for twenty more
// short turns, at least 100 ms in all. Running out of time is not reported: the caller goes on
// with whatever state it has, so a load that hangs shows as an unfinished page and not as a
// failure.
void settle(const std::function<bool()> &done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000) {
        // The short sleep after each turn keeps the wait from using a whole core while nothing is
        // pending.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    // Let queued shows and the attachment's picture land.
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

QWidget *pane(QWidget *parent, int width, const std::function<QWidget *(SupportContext)> &build)
{
    auto backend = std::make_shared<Backend>();
    SupportContext context;
    // The context holds bare pointers into backend. The builder lambda copies those pointers but
    // not the ownership, so the connection to the navigator below is what keeps them valid.
    context.service = backend->service.get();
    context.session = backend->session.controller.get();
    context.copy = SupportCopy::of(parent);
    auto *navigator = new AppNavigator(parent);
    navigator->setFixedSize(width, 1100);
    QObject::connect(navigator, &QObject::destroyed, navigator, [backend] {});
    navigator->push(AppRoute::page(new SupportScope(
        *context.session, context.copy, [build, context] { return build(context); })));
    return navigator;
}

QWidget *buildPage(QWidget *parent)
{
    auto *content = new QWidget(parent);
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(kPaddingL, kPaddingL, kPaddingL, kPaddingL);
    row->setSpacing(kPaddingL);
    row->addWidget(pane(content, 620, [](SupportContext context) -> QWidget * {
        auto *page = new SupportTicketsPage(context);
        settle([page] { return page->state().hasResult(); });
        return page;
    }));
    row->addWidget(pane(content, 620, [](SupportContext context) -> QWidget * {
        auto *page = new SupportTicketPage(context, u"T-0001"_s);
        settle([page] { return page->state().hasResult(); });
        return page;
    }));
    // The form is returned at once, without a wait of its own.
    row->addWidget(pane(content, 560, [](SupportContext context) -> QWidget * {
        return new NewSupportTicketPage(context);
    }));
    return content;
}

QWidget *buildHelpPage(QWidget *parent)
{
    auto *content = new QWidget(parent);
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(kPaddingL, kPaddingL, kPaddingL, kPaddingL);
    row->setSpacing(kPaddingL);
    row->addWidget(pane(content, 760, [](SupportContext context) -> QWidget * {
        auto *page = new HelpCenterPage(context, [] {});
        // In the application the page takes its language when first shown; a picture is taken
        // before that, so the language is chosen here.
        page->state().load(context.copy.isChinese() ? u"zh"_s : u"en"_s);
        // Articles and guides load separately, so both have to be in before the picture is
        // complete.
        settle([page] { return page->state().articles().loaded && page->state().guides().loaded; });
        return page;
    }));
    row->addWidget(pane(content, 620, [](SupportContext context) -> QWidget * {
        // This state serves only to fetch an article and ends with the lambda. The first article
        // is handed over from it, and value(0) gives a default-made one if the list is empty.
        HelpCenterPageState state(*context.service);
        state.load(context.copy.isChinese() ? u"zh"_s : u"en"_s);
        settle([&state] { return state.articles().loaded; });
        return new HelpArticlePage(state.articles().items.value(0), context.copy, [] {});
    }));
    return content;
}

QWidget *videoPane(QWidget *parent, int width, bool withRecordings)
{
    // As the host does before the multimedia back end is first loaded.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    auto backend = std::make_shared<VideoBackend>();
    SupportContext context;
    context.service = backend->service.get();
    context.session = backend->session.controller.get();
    context.copy = SupportCopy::of(parent);
    const QString language = context.copy.isChinese() ? u"zh"_s : u"en"_s;
    // The video page needs its guide when it is constructed, so the guides are loaded before the
    // navigator exists. The guide is a copy, and clearing its recordings below leaves the loaded
    // list unchanged.
    HelpCenterPageState guides(*context.service);
    guides.load(language);
    settle([&guides] { return guides.guides().loaded; });
    HelpGuide guide = guides.guides().items.value(0);
    if (!withRecordings)
        guide.recordings.clear();
    auto *navigator = new AppNavigator(parent);
    navigator->setFixedSize(width, 900);
    QObject::connect(navigator, &QObject::destroyed, navigator, [backend] {});
    navigator->push(AppRoute::page(
        new SupportScope(*context.session, context.copy, [context, guide, language]() -> QWidget * {
            auto *page = new HelpVideoPage(context, guide, language);
            HelpVideoPageState &state = page->state();
            settle([&state] { return !state.isLoading(); });
            // Without a player the page is shown as soon as it has loaded, and the steps below are
            // skipped.
            if (HelpVideoPlayer *player = state.player()) {
                // At the second caption, with a frame on screen.
                settle([player, language] {
                    // A positive duration shows that the media is known. Captions are awaited in
                    // English only; in another language the duration alone ends the wait.
                    return player->duration() > 0 && (language != u"en"_s || player->hasCaptions());
                });
                player->seek(2000);
                player->play();
                // Playback has to run from 2000 past 2100 before the pause, so the position has
                // really moved on after the seek.
                settle([player] { return player->position() >= 2100; });
                player->pause();
                // This condition is never true, so settle uses its full five seconds, which gives
                // the paused frame time to appear. With recordings, the page therefore takes at
                // least that long to build.
                settle([] { return false; });
            }
            return page;
        })));
    return navigator;
}

QWidget *buildVideoPage(QWidget *parent)
{
    auto *content = new QWidget(parent);
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(kPaddingL, kPaddingL, kPaddingL, kPaddingL);
    row->setSpacing(kPaddingL);
    row->addWidget(videoPane(content, 1040, true));
    row->addWidget(videoPane(content, 620, false));
    return content;
}

const bool kRegistered = registerGalleryPage(u"support"_s, buildPage);
const bool kHelpRegistered = registerGalleryPage(u"support-help"_s, buildHelpPage);
const bool kVideoRegistered = registerGalleryPage(u"support-help-video"_s, buildVideoPage);

} // namespace
