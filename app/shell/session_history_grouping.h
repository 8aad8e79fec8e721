#pragma once

#include "features/chat/assistant_session_summary.h"

#include <QDateTime>
#include <QList>
#include <QString>

class AppStrings;

// A day of the conversation history: its label and its conversations in list order.
struct HistoryDateBucket
{
    QString label;
    QList<AssistantSessionSummary> sessions;

    bool operator==(const HistoryDateBucket &) const = default;
};

namespace SessionHistory {

// "Today", "Yesterday", else the local date as 2024-03-07 (also for a time in the future).
// Calendar days in local time are compared, not midnights: a day with a clock change is
// 23 or 25 hours long.
QString
historyDateLabel(const AppStrings &strings, const QDateTime &updatedAt, const QDateTime &now);

// One bucket per label, in the order the labels are first seen; each keeps list order, so
// conversations of one label that are not next to each other still share one bucket.
QList<HistoryDateBucket> groupSessionsByDate(const AppStrings &strings,
                                             const QList<AssistantSessionSummary> &sessions,
                                             const QDateTime &now);

// The conversations whose title or preview contains query, trimmed, in any letter case; all
// of them for a blank query.
QList<AssistantSessionSummary> matchingSessions(const QList<AssistantSessionSummary> &sessions,
                                                const QString &query);

} // namespace SessionHistory
