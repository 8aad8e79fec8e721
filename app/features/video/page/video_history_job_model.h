#pragma once

#include "features/video/video_generation_job.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <optional>

// The visible jobs of the history page shown, and which one the page is following.
class VideoHistoryJobModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        JobRole = Qt::UserRole + 1,
        IdRole,
        ActiveRole,
    };
    Q_ENUM(Role)

    explicit VideoHistoryJobModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    const QList<VideoStudio::VideoGenerationJob> &jobs() const { return m_jobs; }
    const VideoStudio::VideoGenerationJob &job(int row) const { return m_jobs.at(row); }
    // Resets only when the list differs, so a redraw keeps hover and focus.
    void setJobs(const QList<VideoStudio::VideoGenerationJob> &jobs);
    void setActiveJobId(const std::optional<QString> &id);
    bool hasActiveJob() const;

    // The row's title: the prompt, else the model.
    static QString titleOf(const VideoStudio::VideoGenerationJob &job);

private:
    QList<VideoStudio::VideoGenerationJob> m_jobs;
    std::optional<QString> m_activeId;
};
