#pragma once

#include "features/studio/tavvi/tavvi_desktop_workspace_model.h"

#include "platform/scope_follower.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class TavviKeyedRows;
class TavviNavigationEntry;
class TavviScrollMemory;
class WindowedListView;

// The navigation shell of the workspace: a column of sections, workflow steps, materials,
// episodes and the task history beside the content area, laid out by the width it is given.
// Below 680 the column is shown collapsed without its toggle; the chosen collapsed state is
// kept and comes back when the shell is widened.
class TavviDesktopWorkspace : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kCollapseBelow = 680;
    static constexpr int kExpandedWidth = 188;
    static constexpr int kCollapsedWidth = 54;

    TavviDesktopWorkspace(TavviScrollMemory &memory, QWidget *content, QWidget *parent = nullptr);
    ~TavviDesktopWorkspace() override;

    void setModel(TavviDesktopWorkspaceModel model);

    // The state the toggle chose; what is shown also depends on the width.
    bool collapsed() const { return m_collapsed; }
    void setCollapsed(bool collapsed);
    bool shownCollapsed() const;
    bool toggleShown() const;
    int navigationWidth() const;
    WindowedListView *navigation() const { return m_list; }

Q_SIGNALS:
    void sectionRequested(TavviDesktopSection section);
    void tasksRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Row;

    void rebuild();
    void bind(TavviNavigationEntry *entry, int row);
    void applyWidth();

    TavviScrollMemory &m_memory;
    TavviDesktopWorkspaceModel m_model;
    QList<Row> m_rows;
    bool m_collapsed = false;
    bool m_shownCollapsed = false;
    QHBoxLayout *m_layout = nullptr;
    WindowedListView *m_list = nullptr;
    TavviKeyedRows *m_keys = nullptr;
    QWidget *m_content = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::texts([this] { rebuild(); })};
};
