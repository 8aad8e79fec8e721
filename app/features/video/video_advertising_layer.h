#pragma once

#include "features/video/video_advertising_plan.h"
#include "features/video/video_text_overlay_draft.h"
#include "features/video/video_text_overlay_suggestion.h"

#include "core/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The advertising layer the merge adds to a product video: subtitle cues over its length, an
// optional overlay per cue, the narration voice and timing, and the plan that carries them.
// Pure and deterministic. The cues are the subtitle output: the server draws and speaks them.
namespace VideoStudio {

// Up to four cues ("startMs", "endMs", "text") spread over the duration, 180 ms apart.
QList<Json> buildSubtitleCues(int durationSeconds, const QString &script);
// At most two suggestions per subtitle line.
QList<QList<VideoTextOverlaySuggestion>>
recommendedVideoTextOverlaySuggestions(const QString &languageCode,
                                       const QString &productName,
                                       const QString &sellingPoints,
                                       const QStringList &subtitleLines);
// One draft per line: only the last enabled, each from its first suggestion.
QList<VideoTextOverlayDraft> recommendedVideoTextOverlayDrafts(const QString &languageCode,
                                                               const QString &productName,
                                                               const QString &sellingPoints,
                                                               const QStringList &subtitleLines);
// The contact text of an end card in the request's language.
QString overlayContactText(const QString &languageCode);
qint64 estimateNarrationDurationMs(const QString &line, const QString &languageCode);
// The shortest of 5, 10 and 15 s the narration fits in; none when even 15 s is too short.
std::optional<int> suggestedNarrationDurationSeconds(const QString &script,
                                                     const QString &languageCode);
// The overlay of a cue for its draft; the end card of the last cue holds its last 1.5 to 2 s.
Json overlayForCue(const Json &cue, const VideoTextOverlayDraft &draft, bool isLastCue);
VideoAdvertisingPlan buildVideoAdvertisingPlan(const QString &voiceProfileId,
                                               int durationSeconds,
                                               const QString &languageCode,
                                               const QList<VideoTextOverlayDraft> &drafts,
                                               const QString &productName,
                                               const QStringList &subtitleLines);

} // namespace VideoStudio
