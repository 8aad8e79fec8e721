/*
 * Serves one page of jobs as a flat, read-only list and marks the row whose id equals the followed
 * one. That id is stored apart from the rows: it outlives setJobs and may name a job that is not
 * listed, in which case no row is active and hasActiveJob is false.
 */
#include "features/video/page/video_history_job_model.h"

#include <algorithm>

using namespace VideoStudio;

VideoHistoryJobModel::VideoHistoryJobModel(QObject *parent) : QAbstractListModel(parent)
{}

int VideoHistoryJobModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_jobs.size());
}

QString VideoHistoryJobModel::titleOf(const VideoGenerationJob &job)
{
    return job.prompt.isEmpty() ? job.model : job.prompt;
}

QVariant VideoHistoryJobModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_jobs.size())
        return {};
    const VideoGenerationJob &job = m_jobs.at(index.row());
    switch (role) {
    case JobRole:
        return QVariant::fromValue(job);
    case IdRole:
        return job.id;
    case ActiveRole:
        return m_activeId && *m_activeId == job.id;
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return titleOf(job);
    default:
        return {};
    }
}

void VideoHistoryJobModel::setJobs(const QList<VideoGenerationJob> &jobs)
{
    if (jobs == m_jobs)
        return;
    beginResetModel();
    m_jobs = jobs;
    endResetModel();
}

void VideoHistoryJobModel::setActiveJobId(const std::optional<QString> &id)
{
    if (id == m_activeId)
        return;
    m_activeId = id;
    // All rows are told, because the mark leaves one row and enters another. An empty list is
    // skipped, as it has no last row to name.
    if (!m_jobs.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_jobs.size()) - 1), {ActiveRole});
}

bool VideoHistoryJobModel::hasActiveJob() const
{
    return m_activeId && std::ranges::any_of(m_jobs, [this](const VideoGenerationJob &job) {
               return job.id == *m_activeId;
           });
}
