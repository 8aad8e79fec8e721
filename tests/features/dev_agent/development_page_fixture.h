#pragma once

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "features/dev_agent/engine/development_run_cancellation.h"
#include "features/dev_agent/page/ai_development_page_state.h"
#include "features/dev_agent/page/development_turn.h"
#include "features/dev_agent/page/project_workspace.h"
#include "platform/navigation/app_navigator.h"
#include "platform/navigation/app_route.h"
#include "support/await_task.h"
#include "support/manual_clock.h"
#include "support/session_fixture.h"

#include <QWidget>

#include <chrono>
#include <memory>

// What the AI development page's tests share: a session in two team organisations, the first
// current, and a themed window whose navigator shows a page for dialogs and toasts.
namespace DevelopmentPageFixture {

inline const QString kOrgA = QStringLiteral("org-a");
inline const QString kOrgB = QStringLiteral("org-b");

inline std::unique_ptr<SessionFixture> signedInSession()
{
    auto session = std::make_unique<SessionFixture>();
    session->setMemberships(Json::array(
        {SessionFixture::membership(QStringLiteral("personal-1"), QStringLiteral("personal")),
         SessionFixture::membership(kOrgA, QStringLiteral("team")),
         SessionFixture::membership(kOrgB, QStringLiteral("team"))}));
    session->signIn();
    awaitTask(session->controller->switchOrg(kOrgA));
    return session;
}

struct PageWindow
{
    ThemeScope scope;
    AppNavigator *navigator = new AppNavigator;
    QWidget *page = new QWidget;

    explicit PageWindow(QWidget *inner = nullptr,
                        VantleBrightness brightness = VantleBrightness::Light)
        : scope(VantleAppTheme::standard(brightness))
    {
        // inner (a strings scope, say) sits between the theme and the navigator.
        scope.setChild(inner ? inner : navigator);
        navigator->push(AppRoute::page(page, QStringLiteral("page")));
        scope.resize(800, 600);
        scope.show();
    }
};

// Free, so the frame outlives the lambda that started it.
inline QCoro::Task<std::shared_ptr<DevelopmentReview>>
holdTurn(ManualClock *clock, std::shared_ptr<DevelopmentRunCancellation> cancellation)
{
    using namespace std::chrono_literals;
    QCoro::Task<> held = clock->wait(24h, cancellation->token());
    co_await std::move(held);
    cancellation->check();
    co_return std::shared_ptr<DevelopmentReview>();
}

// Every turn of state holds until the page goes (or a day passes on clock).
inline void holdEveryTurn(AiDevelopmentPageState &state, ManualClock &clock)
{
    ManualClock *held = &clock;
    state.setRunProject([held](LocalDevelopmentProject,
                               LocalDevelopmentProject::Turn,
                               std::shared_ptr<DevelopmentRunCancellation> cancellation) {
        return holdTurn(held, std::move(cancellation));
    });
}

// A recorded chat with one finished turn of task.
inline std::shared_ptr<ProjectWorkspace> recordedChat(const QString &task)
{
    auto chat = std::make_shared<ProjectWorkspace>();
    auto turn = std::make_shared<DevelopmentTurn>(task,
                                                  QList<DevelopmentAttachment>(),
                                                  DevelopmentAccess::workspaceWrite,
                                                  std::nullopt,
                                                  std::nullopt,
                                                  AppClock::system());
    turn->done = true;
    chat->turns.append(turn);
    return chat;
}

} // namespace DevelopmentPageFixture
