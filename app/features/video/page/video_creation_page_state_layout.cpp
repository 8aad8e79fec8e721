/*
 * Answers the page's layout questions from the current state: panel width, step, placeholder text,
 * and which actions and results to offer. Apart from dragging and collapsing the panel, these
 * methods only read state.
 */
#include "features/video/page/video_creation_page_state.h"

#include <algorithm>

using namespace VideoStudio;

// Leaves 488 for the rest of the page: a body of 1000 gives 512 before clamping. The result never
// falls below kMinSettingsPanelWidth, which the other two clamps need, since std::clamp requires
// low <= high.
double VideoCreationPageState::settingsPanelUpperBound(double bodyWidth)
{
    return std::clamp(bodyWidth - 488, kMinSettingsPanelWidth, kMaxSettingsPanelWidth);
}

// The stored width is not changed, so a panel squeezed by a narrow window regains its width when
// the window grows.
double VideoCreationPageState::settingsPanelWidthIn(double bodyWidth) const
{
    return std::clamp(
        m_settingsPanelWidth, kMinSettingsPanelWidth, settingsPanelUpperBound(bodyWidth));
}

void VideoCreationPageState::dragSettingsPanel(double dx, double bodyWidth)
{
    // Starts from the width on screen. With 600 stored and a bound of 500, a drag of -10 gives 490
    // at once.
    const double width = std::clamp(settingsPanelWidthIn(bodyWidth) + dx,
                                    kMinSettingsPanelWidth,
                                    settingsPanelUpperBound(bodyWidth));
    if (width == m_settingsPanelWidth)
        return;
    update([this, width] { m_settingsPanelWidth = width; });
}

void VideoCreationPageState::toggleSettingsCollapsed()
{
    update([this] { m_settingsCollapsed = !m_settingsCollapsed; });
}

int VideoCreationPageState::stepIndex() const
{
    if (m_briefResult)
        return 2;
    return m_pickedImage ? 1 : 0;
}

QString VideoCreationPageState::placeholderText() const
{
    const VideoTexts inline_ = texts();
    // The order matters when flags overlap: m_postProcessing, for instance, hides the m_generating
    // text.
    if (m_postProcessing)
        return inline_.finishingVideoLabel();
    if (m_keyframeStatus == u"generating")
        return inline_.creatingKeyframesLabel();
    if (m_generating)
        return inline_.generatingVideoLabel();
    if (m_activeGeneration)
        return inline_.resumeVideoLabel();
    return inline_.videoPlaceholderText();
}

bool VideoCreationPageState::resetEnabled() const
{
    return !m_loadingWorkspace && !m_resetting && !m_generating && !m_uploadingImage &&
           !m_analyzingImage && m_keyframeStatus != QStringLiteral("generating") &&
           !m_activeGeneration;
}

bool VideoCreationPageState::resumable() const
{
    return m_activeGeneration && !m_generating && !readOnly();
}

// The predicate must be callable, as it is not tested first. It does not filter: one unreported
// result is enough to return the whole list, and the list is empty when all are reported.
QList<VideoGenerationResult> VideoCreationPageState::shownResults(
    const std::function<bool(const VideoGenerationResult &)> &reported) const
{
    if (m_generating)
        return {};
    QList<VideoGenerationResult> shown = m_results;
    if (shown.isEmpty() && m_selectedResult)
        shown.append(*m_selectedResult);
    const bool anyVisible = std::ranges::any_of(
        shown, [&reported](const VideoGenerationResult &result) { return !reported(result); });
    return anyVisible ? shown : QList<VideoGenerationResult>{};
}
