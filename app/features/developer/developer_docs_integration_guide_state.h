#pragma once

#include "features/developer/guide/developer_docs_guide_data.h"

#include "core/task_owner.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

class DeveloperDocsGuideService;

// The integration guide's state: its load (a reload supersedes the one before), the chosen
// model and the example tab. The tab survives reloads; the choice does not.
class DeveloperDocsIntegrationGuideState : public QObject
{
    Q_OBJECT

public:
    explicit DeveloperDocsIntegrationGuideState(DeveloperDocsGuideService &service,
                                                QObject *parent = nullptr);
    ~DeveloperDocsIntegrationGuideState() override;

    // Clears the choice and loads again; ends with the load, a failure kept, never thrown.
    QCoro::Task<> reload();
    void selectModel(const DeveloperDocsGuideModel &model);
    void selectTab(const QString &tabId);

    bool isLoading() const { return m_loading; }
    bool hasFailed() const { return m_failed; }
    const std::optional<DeveloperDocsGuideData> &data() const { return m_data; }
    // The model the examples show: the choice where the data still has it, else the first.
    std::optional<DeveloperDocsGuideModel> selected() const;
    const QString &tab() const { return m_tab; }
    // Counts the loads that ended, so the view rebuilds its list only for a new answer.
    quint64 revision() const { return m_revision; }

Q_SIGNALS:
    void changed();

private:
    DeveloperDocsGuideService &m_service;
    bool m_loading = false;
    bool m_failed = false;
    std::optional<DeveloperDocsGuideData> m_data;
    std::optional<DeveloperDocsGuideModel> m_selected;
    QString m_tab = QStringLiteral("curl");
    quint64 m_revision = 0;
    TaskOwner m_tasks;
};
