#pragma once

#include "features/studio/studio_edit_field.h"

#include "core/json.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

class StudioStoryWorkflowPanelState;

// The film stage's derived values and operations over the panel's state: the render list,
// the timeline and the local document, saved as a new revision; renders, downloads and the
// OTIO and EDL exchange.
class StudioFilmStage
{
public:
    static constexpr qint64 kMaxImportBytes = 10 * 1024 * 1024;

    explicit StudioFilmStage(StudioStoryWorkflowPanelState &state) : m_state(state) {}

    static const std::span<const StudioEditField> clipFields();
    static const std::span<const StudioEditField> captionFields();

    // Only an explicit false: an absent flag counts as current.
    bool takesChanged() const;
    // All jobs without a timeline; else those of the timeline's revision.
    QList<Json> renderJobs() const;
    bool renderActive() const;
    QList<Json> outputs() const;

    QCoro::Task<> buildRoughCut();
    QCoro::Task<> syncTakes();
    QCoro::Task<> syncSubtitles();
    QCoro::Task<> saveTimeline();
    QCoro::Task<> render();
    QCoro::Task<> cancelRender(QString jobId);
    QCoro::Task<> retryRender(QString jobId);
    QCoro::Task<> download(Json output);
    QCoro::Task<> exportInterchange(QString format);
    QCoro::Task<> importOtio();

    // Local edits of the document; not panel actions.
    void setMuted(const Json &trackKey, bool muted);
    QCoro::Task<> editCaption(Json trackKey, Json clip);
    QCoro::Task<> editClip(Json trackKey, Json clip);

    // Offers the part of name after its last "/" or "\" in the save dialog and writes bytes
    // there unchanged.
    QCoro::Task<> exportBytes(QByteArray bytes, QString name);

private:
    StudioStoryWorkflowPanelState &m_state;
};
