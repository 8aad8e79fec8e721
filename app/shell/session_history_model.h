#pragma once

#include "core/app_clock.h"
#include "features/chat/assistant_session_summary.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>

#include <optional>

class AppStrings;

// The rows of the history list: the matching conversations grouped by day, each group
// headed by a label row. Rebuilt whenever the list, the query or the language changes; a new
// selection only repaints the rows it touches.
class SessionHistoryModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        RowKindRole = Qt::UserRole + 1,
        SessionIdRole,
        SelectedRole,
    };
    enum class RowKind { dateLabel, session };
    Q_ENUM(RowKind)

    // The clock tells "now" for the day labels; it outlives the model.
    explicit SessionHistoryModel(AppClock &clock = AppClock::system(), QObject *parent = nullptr);

    void setSessions(QList<AssistantSessionSummary> sessions);
    const QList<AssistantSessionSummary> &sessions() const { return m_sessions; }
    // Trimmed here; matching ignores letter case.
    void setQuery(const QString &query);
    const QString &query() const { return m_query; }
    void setSelectedSessionId(std::optional<QString> id);
    const std::optional<QString> &selectedSessionId() const { return m_selectedId; }
    // The table the day labels are written in; English by default.
    void setStrings(const AppStrings &strings);

    // Conversations that pass the query, over all groups.
    int matchCount() const { return m_matchCount; }
    RowKind rowKind(int row) const;
    // Null for a label row or a row out of range.
    const AssistantSessionSummary *sessionAt(int row) const;
    // The row of the conversation with id, if it is listed.
    std::optional<int> rowOfSession(const QString &id) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    struct Row
    {
        RowKind kind = RowKind::dateLabel;
        QString label;
        int session = -1; // index into m_shown
    };

    void rebuild();

    QList<AssistantSessionSummary> m_sessions;
    QList<AssistantSessionSummary> m_shown; // matching ones, in group order
    QList<Row> m_rows;
    QString m_query;
    std::optional<QString> m_selectedId;
    const AppStrings *m_strings = nullptr;
    AppClock &m_clock;
    int m_matchCount = 0;
};
