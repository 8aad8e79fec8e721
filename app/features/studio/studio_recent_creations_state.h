#pragma once

#include "features/studio/shared/studio_workspace.h"
#include "features/studio/studio_creation_list_item.h"

#include "core/task_owner.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class AppStrings;
class StudioService;

// The recent creations of the studio home: the loaded projects and canvases of the current
// organisation, newest first, six a page, with further server pages of both kinds fetched
// only when the user pages past what is loaded. A fetch applies its answers only while no
// workspace was applied since it started (the generation).
class StudioRecentCreationsState : public QObject
{
    Q_OBJECT

public:
    static constexpr int kPageSize = 6;

    using Workspace = std::shared_ptr<const StudioWorkspace>;

    struct Callbacks
    {
        // Reloads through the home and yields its workspace afterwards (none when it has none).
        std::function<QCoro::Task<Workspace>()> refresh;
        // Confirm and delete; true when the item was deleted.
        std::function<QCoro::Task<bool>(StudioProject)> deleteProject;
        std::function<QCoro::Task<bool>(StudioCanvas)> deleteCanvas;
    };

    StudioRecentCreationsState(StudioService &service,
                               Workspace workspace,
                               Callbacks callbacks,
                               QObject *parent = nullptr);
    ~StudioRecentCreationsState() override;

    // Canvases, then projects, by update time, newest first; no time counts as the epoch. The
    // sort is stable, so entries of equal times keep that order.
    static QList<StudioCreationListItem> sortedCreations(const QList<StudioProject> &projects,
                                                         const QList<StudioCanvas> &canvases);

    // The table in force, for the failure text.
    void setStrings(const AppStrings &strings) { m_strings = &strings; }

    // The home's workspace; a different object (not merely different content) resets the
    // section to its first page.
    void setWorkspace(Workspace workspace);
    const Workspace &workspace() const { return m_workspace; }

    const QList<StudioProject> &projects() const { return m_projects; }
    const QList<StudioCanvas> &canvases() const { return m_canvases; }
    const std::optional<QString> &nextProjectCursor() const { return m_nextProjectCursor; }
    const std::optional<QString> &nextCanvasCursor() const { return m_nextCanvasCursor; }
    int page() const { return m_page; }
    bool loadingMore() const { return m_loadingMore; }
    qint64 generation() const { return m_generation; }
    const std::optional<QString> &error() const { return m_error; }

    QList<StudioCreationListItem> items() const;
    QList<StudioCreationListItem> visibleItems() const;
    bool hasNextPage() const;
    bool showsPagination() const { return m_page > 0 || hasNextPage(); }

    QCoro::Task<> nextPage();
    void previousPage();
    QCoro::Task<> refresh();
    QCoro::Task<> deleteProject(StudioProject project);
    QCoro::Task<> deleteCanvas(StudioCanvas canvas);

Q_SIGNALS:
    void changed();

private:
    void applyWorkspace(const StudioWorkspace &workspace);
    void fitPageAfterDeletion();
    QString historyError(const std::exception &failure) const;
    int needed() const;
    bool projectsNeedMore(int needed) const;
    bool canvasesNeedMore(int needed) const;

    StudioService &m_service;
    const AppStrings *m_strings = nullptr;
    Callbacks m_callbacks;
    Workspace m_workspace;
    QList<StudioProject> m_projects;
    QList<StudioCanvas> m_canvases;
    std::optional<QString> m_nextProjectCursor;
    std::optional<QString> m_nextCanvasCursor;
    int m_page = 0;
    bool m_loadingMore = false;
    qint64 m_generation = 0;
    std::optional<QString> m_error;
    TaskOwner m_tasks;
};
