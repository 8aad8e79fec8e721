/*
 * Feeds a list view with agent rows and turns each role into ready-made text. New data replaces
 * the whole list inside a model reset, so views drop their old indexes and read every row again.
 */
#include "features/billing/dashboard/dashboard_agent_model.h"

#include "features/billing/dashboard/dashboard_format.h"

DashboardAgentModel::DashboardAgentModel(QObject *parent) : QAbstractListModel(parent)
{}

void DashboardAgentModel::setAgents(QList<DashboardAgent> agents)
{
    beginResetModel();
    m_agents = std::move(agents);
    endResetModel();
}

int DashboardAgentModel::rowCount(const QModelIndex &parent) const
{
    // A list has no nested rows, so a valid parent has zero children.
    return parent.isValid() ? 0 : int(m_agents.size());
}

QVariant DashboardAgentModel::data(const QModelIndex &index, int role) const
{
    // An index kept from a longer list can point past the end.
    if (!index.isValid() || index.row() >= m_agents.size())
        return {};
    const DashboardAgent &agent = m_agents[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return agent.name;
    case Qt::AccessibleTextRole:
        return agent.name + QStringLiteral(", ") + agent.status;
    case statusRole:
        return agent.status;
    case detailRole:
        return agent.framework + QStringLiteral(" - ") + agent.model;
    case tokensRole:
        return DashboardFormat::tokens(agent.tokensUsed);
    default:
        return {};
    }
}
