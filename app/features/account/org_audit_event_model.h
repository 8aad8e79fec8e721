#pragma once

#include "features/account/org_audit_records.h"

#include <QAbstractListModel>
#include <QList>

// The audit events shown, in order; a next page is appended as rows of its own so the rows
// already laid out stay as they are.
class OrgAuditEventModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        // The row's OrgAuditEvent.
        EventRole = Qt::UserRole + 1,
    };

    using QAbstractListModel::QAbstractListModel;

    void setEvents(const QList<OrgAuditEvent> &events);
    // Adds events[first..] after the rows there are.
    void appendFrom(const QList<OrgAuditEvent> &events, qsizetype first);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<OrgAuditEvent> m_events;
};

Q_DECLARE_METATYPE(OrgAuditEvent)
