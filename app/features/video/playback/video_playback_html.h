#pragma once

#include <QString>

namespace VideoStudio {

// The text as an HTML attribute value: "&", "<", ">" and the double quote become entities;
// everything else (apostrophes and slashes included) stays.
QString escapeVideoAttribute(const QString &text);
// The page the web view plays a video in: the video fills the view on black, keeps its
// proportions and shows the engine's own controls. Pure; the same URL gives the same bytes.
QString videoPlaybackHtml(const QString &url);

} // namespace VideoStudio
