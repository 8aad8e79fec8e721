/*
 * Turns conversation turns into report targets, either one turn by its id and text or a call as
 * the transcript of its non-user turns. An empty call still gives a target, with an empty
 * transcript.
 */
#include "features/chat/voice/voice_report_targets.h"

namespace VoiceReportTargets {

ContentReportTarget forTurn(const VoiceConversationTurn &turn)
{
    ContentReportTarget target;
    target.surface = QStringLiteral("voice_response");
    target.reference = turn.id;
    target.content = turn.text;
    return target;
}

ContentReportTarget forCall(const QList<VoiceConversationTurn> &turns)
{
    Json transcript = Json::array();
    QStringList keys;
    for (const VoiceConversationTurn &turn : turns) {
        if (turn.isUser)
            continue;
        transcript.push_back(Json{{"id", turn.id}, {"text", turn.text}});
        // Taken from the single-turn target, so a report of the call carries the same keys as
        // separate reports of its answers would.
        keys.append(forTurn(turn).visibilityKeys());
    }
    ContentReportTarget target;
    target.surface = QStringLiteral("voice_response");
    target.reference = QStringLiteral("voice-session");
    target.content = Json{
        {"transcript", transcript},
        {"note", "Live voice response; audio is not retained in this report."},
    };
    target.extraVisibilityKeys = keys;
    return target;
}

} // namespace VoiceReportTargets
