/*
 * Holds the audit events as a flat list for the view, either replacing them all in a reset or
 * announcing just the added rows.
 */
#include "features/account/org_audit_event_model.h"

void OrgAuditEventModel::setEvents(const QList<OrgAuditEvent> &events)
{
    beginResetModel();
    m_events = events;
    endResetModel();
}

void OrgAuditEventModel::appendFrom(const QList<OrgAuditEvent> &events, qsizetype first)
{
    // Rows that no longer line up with the list: show the list afresh.
    if (first != m_events.size()) {
        setEvents(events);
        return;
    }
    // An insertion needs at least one row, so an empty page stops here. With 50 rows shown and 75
    // events, rows 50 to 74 are inserted.
    if (first >= events.size())
        return;
    beginInsertRows({}, int(first), int(events.size() - 1));
    m_events.append(events.mid(first));
    endInsertRows();
}

int OrgAuditEventModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children, so a valid parent has none to count.
    return parent.isValid() ? 0 : int(m_events.size());
}

QVariant OrgAuditEventModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_events.size())
        return {};
    const OrgAuditEvent &event = m_events.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return event.rawAction;
    case EventRole:
        return QVariant::fromValue(event);
    default:
        return {};
    }
}
