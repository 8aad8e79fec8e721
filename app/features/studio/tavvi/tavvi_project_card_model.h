#pragma once

#include "features/studio/shared/tavvi/tavvi_project.h"

#include <QAbstractListModel>
#include <QList>
#include <QStringList>

// The project cards of the short-drama list, one row per project in list order. A list that
// continues the shown one (a further page) is appended, any other replaces the rows.
class TavviProjectCardModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        // "tavvi-project-" and the project id.
        KeyRole = Qt::UserRole + 1,
        // The stage clamped to 0..4, 0 when missing.
        StageRole,
        StageLabelRole,
    };

    explicit TavviProjectCardModel(QObject *parent = nullptr);

    void setProjects(const QList<TavviProject> &projects);
    // The five stage labels, indexed by stage.
    void setStageLabels(const QStringList &labels);
    const TavviProject &project(int row) const { return m_projects.at(row); }
    // The row of the card under key, -1 for none.
    int rowOfKey(const QString &key) const;

    static QString keyOf(const TavviProject &project);
    static int stageOf(const TavviProject &project);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<TavviProject> m_projects;
    QStringList m_stageLabels;
};
