#pragma once

#include "features/developer/models/developer_model_info.h"

#include "core/task_owner.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

#include <optional>

class DeveloperService;

// The developer hub's state: the chosen section and the catalogue request, made when the
// models section is first shown and kept across switches; a refresh replaces it.
class DeveloperPageState : public QObject
{
    Q_OBJECT

public:
    enum class Section { cli, apiKeys, models };
    Q_ENUM(Section)

    explicit DeveloperPageState(DeveloperService &service, QObject *parent = nullptr);
    ~DeveloperPageState() override;

    Section section() const { return m_section; }
    // Nothing for the selected section; the models section asks for the catalogue once.
    void selectSection(Section section);
    // Starts the catalogue request unless one exists.
    void ensureModels();
    // A new request in place of the last; ends with it, a failure kept for the view.
    QCoro::Task<> refreshModels();

    bool hasRequest() const { return m_requested; }
    bool isLoadingModels() const { return m_loading; }
    bool modelsFailed() const { return m_failed; }
    // The last catalogue that arrived; none before the first and after a failure.
    const std::optional<QList<DeveloperModelInfo>> &models() const { return m_models; }
    quint64 modelsRevision() const { return m_revision; }

Q_SIGNALS:
    void changed();
    void sectionChanged();

private:
    DeveloperService &m_service;
    Section m_section = Section::cli;
    bool m_requested = false;
    bool m_loading = false;
    bool m_failed = false;
    std::optional<QList<DeveloperModelInfo>> m_models;
    quint64 m_revision = 0;
    TaskOwner m_tasks;
};
