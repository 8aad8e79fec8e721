#pragma once

#include <QWidget>

class QVBoxLayout;
class TavviWorkspacePageState;

// The generation settings of the storyboard or video stage in a modal: the model, the video
// resolution, the batch of every eligible shot and the status of the latest batch. Its rows
// are built again whenever the workspace changes.
class TavviShotSettings : public QWidget
{
    Q_OBJECT

public:
    TavviShotSettings(TavviWorkspacePageState &state, bool videoStage, QWidget *context);

    void refresh();

private:
    TavviWorkspacePageState &m_state;
    QWidget *m_context = nullptr;
    bool m_videoStage = false;
    QVBoxLayout *m_rows = nullptr;
    bool m_refreshDue = false;
};
