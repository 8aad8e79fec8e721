/*
 * Serves a list of members to a view as flat rows, giving the label for display and accessibility
 * and the whole record under MemberRole.
 */
#include "features/account/member_quota_list_model.h"

void MemberQuotaListModel::setMembers(QList<MemberQuotaMember> members, bool personal)
{
    // Both assignments stay inside the reset, so views drop their old indexes along with the old
    // rows.
    beginResetModel();
    m_members = std::move(members);
    m_personal = personal;
    endResetModel();
}

int MemberQuotaListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_members.size());
}

QVariant MemberQuotaListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_members.size())
        return {};
    const MemberQuotaMember &member = m_members.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return member.label();
    case MemberRole:
        return QVariant::fromValue(member);
    default:
        return {};
    }
}
