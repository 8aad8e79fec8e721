#pragma once

#include "core/json.h"
#include "platform/scope_follower.h"

#include <QWidget>

#include <optional>

class QVBoxLayout;
class VideoCollapsibleEntry;
class VideoCreationPageState;

// What the post-production of the current or last run used, collapsed at first: the overlay
// safety report, the audio report, the subtitle timeline and the full prompt, each only when
// its data exists.
class VideoProductionDetails : public QWidget
{
    Q_OBJECT

public:
    explicit VideoProductionDetails(VideoCreationPageState &state, QWidget *parent = nullptr);

    // Whether any entry has data: the result card shows the details only then.
    static bool hasContent(const VideoCreationPageState &state);
    // A report as the details show it: JSON indented by two spaces.
    static QString reportText(const Json &report);
    static bool overlayPassed(const Json &report);

    VideoCollapsibleEntry *section() const { return m_section; }

private:
    void refresh();
    void refreshTimeline();

    VideoCreationPageState &m_state;
    VideoCollapsibleEntry *m_section = nullptr;
    VideoCollapsibleEntry *m_overlay = nullptr;
    VideoCollapsibleEntry *m_audio = nullptr;
    VideoCollapsibleEntry *m_timeline = nullptr;
    VideoCollapsibleEntry *m_prompt = nullptr;
    // What the entries show now, so a refresh with the same data keeps a text selection.
    std::optional<Json> m_shownOverlay;
    std::optional<Json> m_shownAudio;
    QList<Json> m_shownCues;
    QString m_shownPrompt;
    ScopeFollower m_scopes{this, ScopeFollower::texts([this] { refresh(); })};
};
