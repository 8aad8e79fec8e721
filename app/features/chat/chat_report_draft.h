#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// The reasons of a chat report, in the order the dialog lists them.
enum class ChatReportReason {
    sexualContent,
    hateOrHarassment,
    violenceOrDangerous,
    selfHarm,
    misinformationOrScam,
    privacyOrPersonalData,
    other,
};

// "sexual_content", "hate_or_harassment", ...
QString chatReportReasonName(ChatReportReason reason);
std::optional<ChatReportReason> chatReportReasonFrom(const QString &name);
// The reason's label in the language in scope at context.
QString chatReportReasonLabel(const QWidget *context, ChatReportReason reason);

// What the report dialog closes with: the reason and the details trimmed (none when blank).
struct ChatReportDraft
{
    ChatReportReason reason = ChatReportReason::other;
    std::optional<QString> details;

    static ChatReportDraft of(ChatReportReason reason, const QString &typedDetails);
};
