/*
 * Puts a run's state into words for its header; the first matching case wins, so an interrupted
 * run reads as interrupted even while its stopwatch runs.
 */
#include "features/dev_agent/view/development_run_status.h"

#include "features/dev_agent/view/development_workspace_texts.h"

#include <algorithm>

QString DevelopmentRunStatus::status(const DevelopmentWorkspaceTexts &texts) const
{
    if (interrupted)
        return texts.statusInterrupted();
    if (steered)
        return texts.statusSteered();
    if (!stopwatchRunning && !done)
        return current ? texts.statusPreparing() : texts.statusQueued();
    if (stopwatchRunning)
        return texts.statusThinking();
    // A negative time counts as 0.
    const qint64 seconds = std::max<qint64>(0, elapsedSeconds);
    // 125 seconds become 2 minutes and 5 seconds; 59 stay in seconds.
    if (seconds >= 60)
        return texts.workedForMinutes(seconds / 60, seconds % 60);
    return texts.workedForSeconds(seconds);
}

QString DevelopmentRunStatus::text(const DevelopmentWorkspaceTexts &texts) const
{
    QString text = status(texts);
    // Without a gateway model the status stands alone.
    if (gatewayModel) {
        text += kRunHeaderSeparator;
        text += texts.gatewayLabel();
        text += kRunHeaderSeparator;
        text += *gatewayModel;
    }
    return text;
}
