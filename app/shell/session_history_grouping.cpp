/*
 * Turns a flat list of conversations into day groups and narrows it by a search text. These are
 * free functions that keep no state: the time comes in as an argument, so one call measures every
 * conversation against the same day. The label text doubles as the grouping key, so conversations
 * share a bucket exactly when their labels are equal.
 */
#include "shell/session_history_grouping.h"

#include "core/strings/app_strings.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

QString labelForDay(const AppStrings &strings, const QDate &day, const QDate &today)
{
    // Conversations without a valid time all get the empty label and so share one bucket.
    if (!day.isValid())
        return {};
    // Positive for the past: with today 2024-03-08, 2024-03-07 gives 1, while 2024-03-09 gives -1
    // and falls through to the written date.
    const qint64 days = day.daysTo(today);
    if (days == 0)
        return strings.todayLabel();
    if (days == 1)
        return strings.yesterdayLabel();
    return u"%1-%2-%3"_s.arg(day.year(), 4, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

} // namespace

namespace SessionHistory {

QString
historyDateLabel(const AppStrings &strings, const QDateTime &updatedAt, const QDateTime &now)
{
    return labelForDay(strings, updatedAt.toLocalTime().date(), now.toLocalTime().date());
}

QList<HistoryDateBucket> groupSessionsByDate(const AppStrings &strings,
                                             const QList<AssistantSessionSummary> &sessions,
                                             const QDateTime &now)
{
    // Today once for the whole list: a long history is regrouped on every keystroke.
    const QDate today = now.toLocalTime().date();
    QList<HistoryDateBucket> buckets;
    QHash<QString, qsizetype> indexOfLabel;
    for (const AssistantSessionSummary &session : sessions) {
        const QString label = labelForDay(strings, session.updatedAt.toLocalTime().date(), today);
        auto found = indexOfLabel.constFind(label);
        if (found == indexOfLabel.constEnd()) {
            // The size before the append is the position the new bucket is about to take.
            // Positions stay right when the list reallocates, which references to buckets would
            // not.
            found = indexOfLabel.insert(label, buckets.size());
            buckets.append({label, {}});
        }
        buckets[*found].sessions.append(session);
    }
    return buckets;
}

QList<AssistantSessionSummary> matchingSessions(const QList<AssistantSessionSummary> &sessions,
                                                const QString &query)
{
    const QString needle = query.trimmed().toLower();
    if (needle.isEmpty())
        return sessions;
    QList<AssistantSessionSummary> matches;
    for (const AssistantSessionSummary &session : sessions) {
        if (session.title.toLower().contains(needle) || session.preview.toLower().contains(needle))
            matches.append(session);
    }
    return matches;
}

} // namespace SessionHistory
