/*
 * The new text is stored before changed() goes out, so listeners read the current value.
 */
#include "features/video/page/video_text_model.h"

void VideoTextModel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT changed();
}
