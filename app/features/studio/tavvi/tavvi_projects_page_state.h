#pragma once

#include "features/studio/shared/tavvi/tavvi_project.h"
#include "features/studio/shared/tavvi/tavvi_session.h"

#include "core/task_owner.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class AuthSessionController;
class TavviScopeWatch;
class TavviService;

// The short-drama projects list of the account in force: its Tavvi session and the projects
// loaded so far, page by page. One load runs at a time; every load takes the next number and
// applies its answer only while that number is still the newest, so a change of account or
// organisation (which empties the list and starts a load for the new scope at once) or the end
// of the state leaves a late answer without effect.
class TavviProjectsPageState : public QObject
{
    Q_OBJECT

public:
    // What the page opens; each completes when the user has left what it opened.
    struct Pages
    {
        std::function<QCoro::Task<>(TavviProject project, TavviSession session)> workspace;
        // The created project, or none when the user left the creation page.
        std::function<QCoro::Task<std::optional<TavviProject>>(TavviSession session)> creation;
    };

    TavviProjectsPageState(std::shared_ptr<TavviService> service,
                           AuthSessionController &controller,
                           QObject *parent = nullptr);
    ~TavviProjectsPageState() override;

    void setPages(Pages pages) { m_pages = std::move(pages); }
    // Loads the first page; call once the page is set up.
    void start();

    // The first page in place of the list, or with more the page at the next offset appended.
    // Does nothing while a load runs or without a signed-in user or an organisation.
    QCoro::Task<> load(bool more = false);
    // Opens the project's workspace and reloads the list once the user is back.
    QCoro::Task<> open(TavviProject project);
    // Opens the creation page and then the project it made, while the scope is the same.
    QCoro::Task<> create();

    const std::optional<TavviSession> &session() const { return m_session; }
    const QList<TavviProject> &projects() const { return m_projects; }
    const std::optional<qint64> &nextOffset() const { return m_nextOffset; }
    bool loading() const { return m_loading; }
    const std::exception_ptr &error() const { return m_error; }
    quint64 loadSeq() const { return m_loadSeq; }
    bool signedIn() const;
    // A session that may be edited, with a signed-in user: the create button shows.
    bool canCreate() const;
    const std::shared_ptr<TavviService> &service() const { return m_service; }
    AuthSessionController &controller() const { return m_controller; }

Q_SIGNALS:
    void changed();

private:
    void scopeChanged();

    std::shared_ptr<TavviService> m_service;
    AuthSessionController &m_controller;
    TavviScopeWatch *m_watch = nullptr;
    Pages m_pages;
    std::optional<TavviSession> m_session;
    QList<TavviProject> m_projects;
    std::optional<qint64> m_nextOffset;
    quint64 m_loadSeq = 0;
    bool m_loading = false;
    std::exception_ptr m_error;
    TaskOwner m_tasks;
};
