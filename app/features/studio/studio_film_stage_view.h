#pragma once

#include "core/json.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QCheckBox;
class QToolButton;
class QVBoxLayout;
class StudioClipListView;
class StudioStoryWorkflowPanel;
class StudioWorkflowSection;

// The film stage's sections. A section is made again only when what it shows changed
// (compared as JSON), so quiet reloads keep the scroll position and the focus.
class StudioFilmStageView : public QWidget
{
    Q_OBJECT

public:
    explicit StudioFilmStageView(StudioStoryWorkflowPanel &panel, QWidget *parent = nullptr);

    // Rebuilds what changed; force rebuilds everything (a new language).
    void refresh(bool force = false);
    // Enabled state of the track controls.
    void refreshControls();
    // Sections made since the view was created, for the benchmark.
    int sectionsBuilt() const { return m_sectionsBuilt; }

private:
    struct Slot
    {
        Json input;
        QPointer<QWidget> widget;
    };
    struct TrackControls
    {
        QPointer<QCheckBox> mute;
        QPointer<StudioClipListView> clips;
        bool locked = false;
    };

    void place(Slot &slot,
               const Json &input,
               int index,
               bool force,
               QWidget *(StudioFilmStageView::*build)(const Json &));
    QWidget *filmSection(const Json &input);
    QWidget *trackSection(const Json &track);
    QWidget *renderSection(const Json &input);
    QWidget *outputSection(const Json &input);
    QWidget *interchangeSection(const Json &input);

    StudioStoryWorkflowPanel &m_panel;
    QVBoxLayout *m_column = nullptr;
    Slot m_film;
    QList<Slot> m_tracks;
    QList<TrackControls> m_trackControls;
    QList<QPointer<QToolButton>> m_downloads;
    Slot m_renders;
    Slot m_outputs;
    Slot m_interchange;
    int m_sectionsBuilt = 0;
};
