#pragma once

#include "features/studio/shared/tavvi/tavvi_job.h"
#include "features/studio/shared/tavvi/tavvi_project.h"
#include "features/studio/shared/tavvi/tavvi_session.h"

#include "core/app_clock.h"
#include "core/app_lifecycle.h"
#include "core/json.h"
#include "core/task_owner.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>

class AuthSessionController;
class ReportedContentController;
class TavviPageFollow;
class TavviService;

// The delivery page of one episode version: its media manifest, the selection of media for a
// delivery job, the delivery jobs of that version polled every 4 s while one runs, and the
// adoption of repaired takes. It belongs to the user and organisation of its start; once
// either changes it drops what it loaded and stays inert.
class TavviDeliveryPageState : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kPollDelay{4000};
    static constexpr int kRepairLimit = 12;
    static constexpr int kDeliveryLimit = 200;

    struct Dependencies
    {
        TavviService &service;
        AuthSessionController &auth;
        AppLifecycle &lifecycle;
        AppClock &clock;
    };

    // Opens the media page for the job; finishes when it closes. None leaves preview idle.
    using Preview = std::function<QCoro::Task<>(TavviJob job)>;

    TavviDeliveryPageState(Dependencies dependencies,
                           TavviProject project,
                           TavviSession session,
                           QObject *parent = nullptr);
    ~TavviDeliveryPageState() override;

    void setReports(ReportedContentController *reports);
    void setPreview(Preview preview) { m_preview = std::move(preview); }

    // Records the user, follows the session and the lifecycle, and loads.
    void start();
    // Stops following and cancels the poll; later answers are dropped.
    void dispose();

    QCoro::Task<> load(bool clearError = true);
    // The default selection of the current action.
    void applyDefaults();
    QCoro::Task<> startDelivery();
    QCoro::Task<> adoptRepair(Json item);
    QCoro::Task<> preview(TavviJob job);

    // Sets the action and its default selection.
    void setKind(const QString &kind);
    void setDraftRoot(const QString &text);
    void setSourceExportId(const QString &id);
    // Checks or clears an item; refused where the check box would be disabled.
    void setItemSelected(const QString &id, bool selected);
    bool canToggle(const Json &item) const;
    bool canStart() const;

    qint64 episode() const { return m_episode; }
    const QString &version() const { return m_version; }
    const TavviSession &session() const { return m_session; }
    const QString &projectId() const { return m_project.id; }
    // start() ran: the account is recorded.
    bool started() const { return m_subscribed; }
    const QString &kind() const { return m_kind; }
    const QString &draftRoot() const { return m_draftRoot; }
    const QString &sourceExportId() const { return m_sourceExportId; }
    const std::optional<Json> &manifest() const { return m_manifest; }
    const QList<TavviJob> &jobs() const { return m_jobs; }
    const QStringList &selected() const { return m_selected; }
    bool loading() const { return m_loading; }
    bool busy() const { return m_busy; }
    bool scopeChanged() const { return m_scopeChanged; }
    bool foreground() const { return m_foreground; }
    const std::exception_ptr &error() const { return m_error; }
    bool pollArmed() const { return m_pollTimer.isActive(); }

    bool valid() const;
    bool reportsLoading() const;
    bool hidden(const TavviJob &job) const;
    // The manifest's items without hidden ones, in manifest order; kept until the manifest,
    // the jobs or the hidden list change.
    const Json &items() const;
    bool eligible(const Json &item) const;
    int limit() const;
    // The delivery jobs of this episode version.
    QList<TavviJob> tasks() const;
    TavviJob jobOf(const Json &item) const;
    // The visible manifest: its fields with "items" replaced by the visible items.
    Json visibleManifest() const;
    // The export of the visible manifest as CSV, else as JSON indented by two spaces, and
    // its file name.
    QString exportText(bool csv) const;
    QString exportName(bool csv) const;
    bool canExport() const;

Q_SIGNALS:
    void changed();

private:
    void authChanged();
    void followLifecycle(AppLifecycle::State state);
    void schedulePoll();
    // Shown and in scope: what every continuation checks before it changes anything.
    bool active() const;
    void fail(const std::exception_ptr &failure);
    Json startBody() const;
    // The end of a start or an adoption: not busy, then a load that keeps its failure.
    QCoro::Task<> settle(std::exception_ptr failure);

    TavviService &m_service;
    AuthSessionController &m_auth;
    AppLifecycle &m_lifecycle;
    AppClock &m_clock;
    QPointer<ReportedContentController> m_reports;
    Preview m_preview;
    TavviProject m_project;
    TavviSession m_session;
    qint64 m_episode = 1;
    QString m_version;

    QString m_kind = QStringLiteral("manifest");
    QString m_draftRoot;
    QString m_sourceExportId;
    std::optional<Json> m_manifest;
    QList<TavviJob> m_jobs;
    mutable std::optional<Json> m_visible;
    QStringList m_selected;
    bool m_loading = false;
    bool m_busy = false;
    bool m_scopeChanged = false;
    bool m_foreground = true;
    std::exception_ptr m_error;
    AppClock::Timer m_pollTimer;
    bool m_subscribed = false;
    bool m_disposed = false;
    TavviPageFollow *m_follow = nullptr;
    // Last: its guards fail before the state they protect goes.
    TaskOwner m_tasks;
};
