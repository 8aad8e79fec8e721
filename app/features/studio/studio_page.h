#pragma once

#include "features/studio/studio_page_state.h"
#include "features/studio/studio_recent_creations.h"

#include "platform/desktop/page_scaffold.h"
#include "platform/navigation/app_route.h"
#include "platform/scope_follower.h"

#include <QPointer>

#include <functional>
#include <memory>

class AppClock;
class AuthSessionController;
class QStackedLayout;
class QToolButton;
class StudioDesktopFeatured;
class StudioService;
class TavviService;

// The studio home: the short-drama entry, the two creation cards and the recent creations of
// the signed-in account's current organisation, or the login, progress and error views.
class StudioPage : public PageScaffold
{
    Q_OBJECT

public:
    struct Inputs
    {
        AuthSessionController &session;
        StudioService &studio;
        // Made for this opening; handed on to the short-drama page.
        std::shared_ptr<TavviService> tavvi;
        std::function<void()> onLogin;
        AppClock *clock = nullptr;
    };

    explicit StudioPage(Inputs inputs, QWidget *parent = nullptr);
    ~StudioPage() override;

    StudioPageState &state() const { return *m_state; }
    const std::shared_ptr<TavviService> &tavvi() const { return m_tavvi; }
    QWidget *currentBody() const { return m_current; }
    StudioRecentCreations *recent() const { return m_recent; }
    QToolButton *refreshButton() const { return m_refresh; }

private:
    void rebuild();
    QWidget *buildBody();
    QWidget *buildHome();
    QWidget *withTavviEntry(QWidget *error);
    StudioDesktopFeatured *tavviEntry();
    QCoro::Task<> push(QWidget *page);
    QCoro::Task<> pushRoute(AppRoute route);

    std::shared_ptr<TavviService> m_tavvi;
    std::function<void()> m_onLogin;
    AppClock &m_clock;
    StudioPageState *m_state = nullptr;
    QWidget *m_host = nullptr;
    QPointer<QWidget> m_current;
    QPointer<StudioRecentCreations> m_recent;
    std::optional<QString> m_recentOrg;
    QToolButton *m_refresh = nullptr;
    ScopeFollower m_scopes{
        this, ScopeFollower::both([this] { rebuild(); }), {.onlyOnChange = true}};
};
