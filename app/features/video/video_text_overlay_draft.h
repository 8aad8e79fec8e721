/*
 * Holds one overlay's switch, text and style as a plain value that is compared field by field.
 */
#pragma once

#include "features/video/video_text_overlay_style.h"

#include "core/json.h"

#include <QString>

namespace VideoStudio {

// The advertising overlay of one subtitle line.
struct VideoTextOverlayDraft
{
    bool enabled = false;
    QString text;
    VideoTextOverlayStyle style;

    static VideoTextOverlayDraft fromJson(const Json &json);
    // "enabled", "text", "style".
    Json toJson() const;
    // Changes only the switch in a copy, so text and style survive turning the overlay off and on
    // again.
    VideoTextOverlayDraft copyWith(bool isEnabled) const
    {
        VideoTextOverlayDraft draft = *this;
        draft.enabled = isEnabled;
        return draft;
    }

    bool operator==(const VideoTextOverlayDraft &) const = default;
};

} // namespace VideoStudio
