#pragma once

#include "features/account/member_quota_records.h"

#include <QAbstractListModel>
#include <QList>

// The members of a quota snapshot, one row each, in the server's order.
class MemberQuotaListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        // The row's MemberQuotaMember.
        MemberRole = Qt::UserRole + 1,
    };

    using QAbstractListModel::QAbstractListModel;

    void setMembers(QList<MemberQuotaMember> members, bool personal);
    const QList<MemberQuotaMember> &members() const { return m_members; }
    bool isPersonal() const { return m_personal; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<MemberQuotaMember> m_members;
    bool m_personal = false;
};

Q_DECLARE_METATYPE(MemberQuotaMember)
