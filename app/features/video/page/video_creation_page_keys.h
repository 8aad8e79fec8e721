#pragma once

#include <QString>

// The video page's control names (objectName), as tests and automation find them.
namespace VideoCreationPageKeys {

inline QString subtitleLine(int index)
{
    return QStringLiteral("video-creation-subtitle-line-%1").arg(index);
}
inline QString overlayEdit(int index)
{
    return QStringLiteral("video-creation-overlay-edit-%1").arg(index);
}
inline QString overlayEnabled(int index)
{
    return QStringLiteral("video-creation-overlay-enabled-%1").arg(index);
}

} // namespace VideoCreationPageKeys
