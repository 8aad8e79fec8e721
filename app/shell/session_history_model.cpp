/*
 * Flattens the day groups into one list in which label rows and conversation rows alternate as a
 * view needs them. A new list, query or string table ends in rebuild, which filters, groups and
 * refills the rows inside a model reset. Conversation rows refer to m_shown by index, so m_rows
 * and m_shown have to change together. The selection is held as an id, not a row, so it outlasts a
 * rebuild and may name a conversation that is not listed.
 */
#include "shell/session_history_model.h"

#include "core/strings/app_strings.h"
#include "shell/session_history_grouping.h"

#include <utility>

SessionHistoryModel::SessionHistoryModel(AppClock &clock, QObject *parent)
    : QAbstractListModel(parent), m_strings(&AppStrings::english()), m_clock(clock)
{}

void SessionHistoryModel::setSessions(QList<AssistantSessionSummary> sessions)
{
    m_sessions = std::move(sessions);
    rebuild();
}

void SessionHistoryModel::setQuery(const QString &query)
{
    // Trimmed before the comparison, so a space typed at the end does not reset the view.
    const QString trimmed = query.trimmed();
    if (trimmed == m_query)
        return;
    m_query = trimmed;
    rebuild();
}

void SessionHistoryModel::setSelectedSessionId(std::optional<QString> id)
{
    if (id == m_selectedId)
        return;
    // The new id is stored before the signals go out, because a view answers them by reading
    // SelectedRole again. The loop runs over copies of both ids; one that the query has filtered
    // out has no row and is skipped.
    const std::optional<QString> previous = std::exchange(m_selectedId, std::move(id));
    for (const std::optional<QString> &touched : {previous, m_selectedId}) {
        if (!touched)
            continue;
        if (const auto row = rowOfSession(*touched)) {
            const QModelIndex at = index(*row);
            Q_EMIT dataChanged(at, at, {SelectedRole});
        }
    }
}

void SessionHistoryModel::setStrings(const AppStrings &strings)
{
    if (&strings == m_strings)
        return;
    m_strings = &strings;
    rebuild();
}

SessionHistoryModel::RowKind SessionHistoryModel::rowKind(int row) const
{
    // A row out of range counts as a label, which makes flags() treat it as not selectable.
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).kind : RowKind::dateLabel;
}

const AssistantSessionSummary *SessionHistoryModel::sessionAt(int row) const
{
    if (row < 0 || row >= m_rows.size() || m_rows.at(row).kind != RowKind::session)
        return nullptr;
    // Points into m_shown, so it is valid just until the next rebuild.
    return &m_shown.at(m_rows.at(row).session);
}

std::optional<int> SessionHistoryModel::rowOfSession(const QString &id) const
{
    for (int row = 0; row < m_rows.size(); ++row) {
        const Row &entry = m_rows.at(row);
        if (entry.kind == RowKind::session && m_shown.at(entry.session).id == id)
            return row;
    }
    return std::nullopt;
}

int SessionHistoryModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children, so a valid parent has none to report.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SessionHistoryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    const AssistantSessionSummary *session =
        row.kind == RowKind::session ? &m_shown.at(row.session) : nullptr;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return session ? session->title : row.label;
    case Qt::ToolTipRole:
        return session ? QVariant(session->title) : QVariant();
    case RowKindRole:
        return QVariant::fromValue(row.kind);
    case SessionIdRole:
        return session ? QVariant(session->id) : QVariant();
    case SelectedRole:
        return session && m_selectedId && session->id == *m_selectedId;
    default:
        return {};
    }
}

Qt::ItemFlags SessionHistoryModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || rowKind(index.row()) != RowKind::session)
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void SessionHistoryModel::rebuild()
{
    beginResetModel();
    m_rows.clear();
    m_shown.clear();
    const QList<AssistantSessionSummary> matches =
        SessionHistory::matchingSessions(m_sessions, m_query);
    m_matchCount = int(matches.size());
    // Read once per rebuild, so the labels keep the day of the last rebuild until something
    // triggers another.
    const QDateTime now = m_clock.wallTime();
    for (const HistoryDateBucket &bucket :
         SessionHistory::groupSessionsByDate(*m_strings, matches, now)) {
        m_rows.append({RowKind::dateLabel, bucket.label, -1});
        for (const AssistantSessionSummary &session : bucket.sessions) {
            // The size before the append is the index this conversation gets in m_shown. Groups of
            // two and one conversations give the rows label, 0, 1, label, 2.
            m_rows.append({RowKind::session, {}, int(m_shown.size())});
            m_shown.append(session);
        }
    }
    endResetModel();
}
