/*
 * Serves a list of projects to a view as rows with a title, a key, a stage and a stage label.
 * setProjects() compares the incoming list with the held one and chooses between no signal, an
 * insertion at the end and a reset. The stage is read from the project whenever data() is asked
 * for it, while the labels come from setStageLabels() and may change on their own.
 */
#include "features/studio/tavvi/tavvi_project_card_model.h"

#include "features/studio/shared/tavvi/tavvi_read.h"

#include <exception>

using namespace Qt::StringLiterals;

TavviProjectCardModel::TavviProjectCardModel(QObject *parent) : QAbstractListModel(parent)
{}

QString TavviProjectCardModel::keyOf(const TavviProject &project)
{
    return u"tavvi-project-"_s + project.id;
}

int TavviProjectCardModel::stageOf(const TavviProject &project)
{
    try {
        return project.stage();
    } catch (const std::exception &) {
        // A card shows what it can of a mistyped document.
        return 0;
    }
}

void TavviProjectCardModel::setProjects(const QList<TavviProject> &projects)
{
    const qsizetype shown = m_projects.size();
    // Only a list that begins with all the shown rows, equal in id, version and document,
    // continues them. With 20 rows shown, 45 that start with the same 20 continue; 19 rows, or 45
    // with a new version in row 3, do not.
    bool continues = projects.size() >= shown;
    for (qsizetype i = 0; continues && i < shown; ++i)
        continues = projects.at(i).id == m_projects.at(i).id &&
                    projects.at(i).version == m_projects.at(i).version &&
                    projects.at(i).document == m_projects.at(i).document;
    // The same cards again (a state change elsewhere on the page) keep the view as it is.
    if (continues && projects.size() == shown)
        return;
    if (continues) {
        // Both ends are inclusive: 20 shown and 45 given insert rows 20 to 44.
        beginInsertRows({}, int(shown), int(projects.size() - 1));
        m_projects = projects;
        endInsertRows();
        return;
    }
    beginResetModel();
    m_projects = projects;
    endResetModel();
}

void TavviProjectCardModel::setStageLabels(const QStringList &labels)
{
    if (labels == m_stageLabels)
        return;
    m_stageLabels = labels;
    if (!m_projects.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_projects.size() - 1)));
}

int TavviProjectCardModel::rowOfKey(const QString &key) const
{
    for (qsizetype row = 0; row < m_projects.size(); ++row) {
        if (keyOf(m_projects.at(row)) == key)
            return int(row);
    }
    return -1;
}

int TavviProjectCardModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_projects.size());
}

QVariant TavviProjectCardModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_projects.size())
        return {};
    const TavviProject &project = m_projects.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return TavviRead::textOr(project.document, "title", QString());
    case KeyRole:
        return keyOf(project);
    case StageRole:
        return stageOf(project);
    case StageLabelRole:
    case Qt::AccessibleDescriptionRole:
        // value() gives an empty string while there is no label for the stage.
        return m_stageLabels.value(stageOf(project));
    default:
        return {};
    }
}
