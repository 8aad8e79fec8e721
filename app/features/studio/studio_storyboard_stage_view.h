#pragma once

#include "core/json.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QPushButton;
class QVBoxLayout;
class StudioStoryWorkflowPanel;

// The storyboard stage's sections: the storyboard with its generation jobs and suggested
// candidates, one card per shot group with its production jobs and takes, and production
// preparation. A section is made again only when what it shows changed (compared as JSON).
class StudioStoryboardStageView : public QWidget
{
    Q_OBJECT

public:
    explicit StudioStoryboardStageView(StudioStoryWorkflowPanel &panel, QWidget *parent = nullptr);

    // Rebuilds what changed; force rebuilds everything (a new language).
    void refresh(bool force = false);
    // Enabled state of the retry buttons, which only follow busy.
    void refreshControls();

private:
    struct Slot
    {
        Json input;
        QPointer<QWidget> widget;
    };

    void place(Slot &slot, const Json &input, int index, bool force, QWidget *widget);
    QWidget *storyboardSection(const Json &input);
    QWidget *groupCard(const Json &input);
    QWidget *productionSection(const Json &input);

    StudioStoryWorkflowPanel &m_panel;
    QVBoxLayout *m_column = nullptr;
    Slot m_storyboard;
    QList<Slot> m_groups;
    Slot m_production;
    QList<QPointer<QPushButton>> m_retries;
};
