#pragma once

#include "features/billing/dashboard/dashboard_agent.h"

#include <QAbstractListModel>
#include <QList>

// The agents of the dashboard as a list model: a view lays out only the rows it shows.
class DashboardAgentModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { statusRole = Qt::UserRole + 1, detailRole, tokensRole };

    explicit DashboardAgentModel(QObject *parent = nullptr);

    void setAgents(QList<DashboardAgent> agents);
    const QList<DashboardAgent> &agents() const { return m_agents; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<DashboardAgent> m_agents;
};
