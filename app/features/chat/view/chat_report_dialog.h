#pragma once

#include "features/chat/chat_report_draft.h"

#include <QCoroTask>

#include <optional>

class QWidget;

// Asks why an answer is reported: the seven reasons, optional details of at most 1,000
// characters. Closes with the draft (details trimmed, none when blank), or none when the
// user cancels or dismisses it; nothing is submitted from inside.
QCoro::Task<std::optional<ChatReportDraft>> showChatReportDialog(QWidget *context);
