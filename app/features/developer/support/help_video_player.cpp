/*
 * Stores a video's captions and looks up the one for the current position.
 */
#include "features/developer/support/help_video_player.h"

void HelpVideoPlayer::setCaptions(HelpCaptions captions)
{
    m_captions = std::move(captions);
    Q_EMIT changed();
}

QString HelpVideoPlayer::caption() const
{
    return m_captions ? m_captions->captionAt(position()) : QString();
}
