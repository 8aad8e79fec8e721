#pragma once

#include "features/studio/desktop/studio_desktop_recent.h"
#include "features/studio/studio_recent_creations_state.h"

#include "platform/controls/history_pagination_bar.h"
#include "platform/scope_follower.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class AppClock;

// The recent creations of the studio home over its state: the visible page of cards, the
// empty state, the error banner and the page bar, drawn by StudioDesktopRecent and rebuilt on
// every change of the state.
class StudioRecentCreations : public QWidget
{
    Q_OBJECT

public:
    struct Actions
    {
        std::function<void()> create;
        std::function<void(StudioProject)> openProject;
        std::function<void(StudioCanvas)> openCanvas;
    };

    StudioRecentCreations(StudioService &service,
                          StudioRecentCreationsState::Workspace workspace,
                          StudioRecentCreationsState::Callbacks callbacks,
                          Actions actions,
                          AppClock &clock,
                          QWidget *parent = nullptr);
    ~StudioRecentCreations() override;

    StudioRecentCreationsState &state() const { return *m_state; }
    StudioDesktopRecent *recent() const { return m_recent; }
    HistoryPaginationBar *pagination() const { return m_pagination; }

private:
    void rebuild();
    QWidget *cardFor(const StudioCreationListItem &item);

    AppClock &m_clock;
    Actions m_actions;
    StudioRecentCreationsState *m_state = nullptr;
    QPointer<StudioDesktopRecent> m_recent;
    QPointer<HistoryPaginationBar> m_pagination;
    ScopeFollower m_scopes{
        this, ScopeFollower::texts([this] { rebuild(); }), {.onlyOnChange = true}};
};
