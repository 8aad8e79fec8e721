/*
 * Handles the choice of an effect template, its displayed title, its prompt and its text lines. A
 * choice is refused while an upload, a generation, a reset or keyframe work is running. Prompt
 * loading and image analysis start as tasks that these methods do not await.
 */
#include "features/video/page/video_creation_page_state.h"

#include "core/detached_task.h"

using namespace Qt::StringLiterals;
using namespace VideoStudio;

// The test is for presence, not content: an empty title that is present is returned.
QString VideoCreationPageState::effectTemplateDisplayName(const VideoEffectTemplate &effect,
                                                          bool chinese)
{
    const std::optional<QString> &first = chinese ? effect.titleZh : effect.titleEn;
    const std::optional<QString> &second = chinese ? effect.titleEn : effect.titleZh;
    if (first)
        return *first;
    if (second)
        return *second;
    return effect.name;
}

bool VideoCreationPageState::effectTemplateChoiceEnabled() const
{
    return !m_uploadingImage && !m_generating && !m_resetting && m_keyframeStatus != u"generating";
}

void VideoCreationPageState::chooseEffectTemplateOption(const QString &id)
{
    if (!effectTemplateChoiceEnabled())
        return;
    std::optional<VideoEffectTemplate> chosen;
    for (const VideoEffectTemplate &effect : m_effectTemplates) {
        if (!id.isEmpty() && effect.id == id) {
            chosen = effect;
            break;
        }
    }
    // An empty or unknown id leaves chosen empty, which selects no template.
    selectEffectTemplate(chosen);
    // Without a template, generate needs a brief, so the analysis starts here if the image has
    // none.
    if (id.isEmpty() && m_productImage && !m_briefResult && !m_analyzingImage)
        runDetached(analyzeImage(*m_productImage), u"video product analysis"_s);
}

void VideoCreationPageState::retryEffectPrompt()
{
    if (!m_selectedEffectTemplate)
        return;
    const VideoEffectTemplate effect = *m_selectedEffectTemplate;
    update([&] {
        m_effectPromptFuture = SharedTask<std::optional<QString>>(loadEffectPrompt(effect));
    });
}

void VideoCreationPageState::setEffectTextLine(int index, const QString &text)
{
    const int limit = m_selectedEffectTemplate ? m_selectedEffectTemplate->textLineLimit : 0;
    if (index < 0 || index >= limit)
        return;
    // Rebuilds exactly limit entries, with value(i) giving an empty string past the end. With
    // limit 3, one stored line and index 2, the result is that line, an empty one and the new
    // text.
    QStringList lines;
    for (int i = 0; i < limit; ++i)
        lines.append(i == index ? text : m_effectTextLines.value(i));
    update([&] { m_effectTextLines = lines; });
}
