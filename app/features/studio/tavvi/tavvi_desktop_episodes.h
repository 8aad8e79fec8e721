#pragma once

#include "features/studio/tavvi/tavvi_desktop_workspace_model.h"

#include "platform/scope_follower.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class TavviKeyedRows;
class TavviScrollMemory;
class WindowedListView;

// The episode manager of the workspace: its header with the add button, then a windowed list
// of the save row and one card per episode with its figures, script and stage buttons. Only the
// rows in view have widgets, so a project of 100 episodes costs what its visible cards cost.
class TavviDesktopEpisodes : public QWidget
{
    Q_OBJECT

public:
    TavviDesktopEpisodes(TavviScrollMemory &memory, QWidget *parent = nullptr);

    // The document and jobs of the model; onSave is the title bar's save action, or none.
    void setModel(const TavviDesktopWorkspaceModel &model, std::function<void()> onSave);

    WindowedListView *list() const { return m_list; }
    QPushButton *addButton() const { return m_add; }

private:
    void bind(QWidget *row, int index);
    void refreshTexts();

    TavviDesktopWorkspaceModel m_model;
    std::function<void()> m_onSave;
    QLabel *m_title = nullptr;
    QPushButton *m_add = nullptr;
    WindowedListView *m_list = nullptr;
    TavviKeyedRows *m_keys = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refreshTexts(); })};
};
