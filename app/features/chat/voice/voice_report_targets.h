#pragma once

#include "features/chat/voice/voice_conversation_controller.h"

#include "core/reporting/content_report_target.h"

#include <QList>

// The report target of one agent turn, and of the whole call (which hides each of its
// answers too).
namespace VoiceReportTargets {

ContentReportTarget forTurn(const VoiceConversationTurn &turn);
ContentReportTarget forCall(const QList<VoiceConversationTurn> &turns);

} // namespace VoiceReportTargets
