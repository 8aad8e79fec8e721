#pragma once

#include "features/developer/docs/developer_docs_response.h"

#include "core/task_owner.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

class DeveloperDocsService;

// One documentation load as a screen shows it: a reload supersedes the one before, keeps the
// shown answer while it runs and replaces it by the failure when it fails.
class DeveloperDocsLoadState : public QObject
{
    Q_OBJECT

public:
    explicit DeveloperDocsLoadState(DeveloperDocsService &service, QObject *parent = nullptr);
    ~DeveloperDocsLoadState() override;

    // Ends when this load ends; a failure is kept, never thrown.
    QCoro::Task<> reload(QString locale, QString slug);

    bool hasStarted() const { return m_started; }
    bool isLoading() const { return m_loading; }
    const std::optional<DeveloperDocsResponse> &response() const { return m_response; }
    // The failure's text form; empty without one.
    const QString &failure() const { return m_failure; }
    // Counts the loads that ended, so a view rebuilds only for a new result.
    quint64 revision() const { return m_revision; }

Q_SIGNALS:
    void changed();

private:
    DeveloperDocsService &m_service;
    bool m_started = false;
    bool m_loading = false;
    std::optional<DeveloperDocsResponse> m_response;
    QString m_failure;
    quint64 m_revision = 0;
    TaskOwner m_tasks;
};
