/*
 * Translates report reasons to their wire names and back through one table, and builds the draft
 * from what the user typed. Labels are looked up in the reporting area by wire name, so a name
 * changed here has to change there too.
 */
#include "features/chat/chat_report_draft.h"

#include "features/reporting/content_report_flow.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

// A new reason needs a row: without one its name comes out as "other" and no text maps back to it.
constexpr std::array kReasons{
    std::pair{ChatReportReason::sexualContent, u"sexual_content"},
    std::pair{ChatReportReason::hateOrHarassment, u"hate_or_harassment"},
    std::pair{ChatReportReason::violenceOrDangerous, u"violence_or_dangerous"},
    std::pair{ChatReportReason::selfHarm, u"self_harm"},
    std::pair{ChatReportReason::misinformationOrScam, u"misinformation_or_scam"},
    std::pair{ChatReportReason::privacyOrPersonalData, u"privacy_or_personal_data"},
    std::pair{ChatReportReason::other, u"other"},
};

} // namespace

QString chatReportReasonName(ChatReportReason reason)
{
    for (const auto &[member, name] : kReasons) {
        if (member == reason)
            return QString::fromUtf16(name);
    }
    return u"other"_s;
}

std::optional<ChatReportReason> chatReportReasonFrom(const QString &name)
{
    for (const auto &[member, wire] : kReasons) {
        // Exact match, case included; an unknown name gives none instead of falling back to other.
        if (name == QStringView(wire))
            return member;
    }
    return std::nullopt;
}

QString chatReportReasonLabel(const QWidget *context, ChatReportReason reason)
{
    // The reporting area's table holds the same seven reasons and labels.
    return contentReportReasonLabel(context, chatReportReasonName(reason));
}

ChatReportDraft ChatReportDraft::of(ChatReportReason reason, const QString &typedDetails)
{
    ChatReportDraft draft;
    draft.reason = reason;
    const QString trimmed = typedDetails.trimmed();
    // Input of spaces alone leaves the details unset, so they are never an empty string.
    if (!trimmed.isEmpty())
        draft.details = trimmed;
    return draft;
}
