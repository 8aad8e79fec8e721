#pragma once

#include "features/studio/shared/tavvi/tavvi_project.h"
#include "features/studio/shared/tavvi/tavvi_session.h"
#include "features/studio/tavvi/tavvi_share.h"

#include "platform/scope_follower.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>

class AppClock;
class AppLifecycle;
class AuthSessionController;
class CountedTextField;
class ModalSelectField;
class PageAppBar;
class PullToRefresh;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QToolButton;
class ReportedContentController;
class TavviDeliveryPageState;
class TavviDeliveryRowModel;
class TavviPaintedRowsView;
class TavviService;

// What tests replace on the delivery page.
struct TavviDeliveryPageOptions
{
    // The application's when none.
    AppLifecycle *lifecycle = nullptr;
    AppClock *clock = nullptr;
    // The system's save dialog when empty.
    TavviSaveDialog saveDialog;
};

// The delivery of one episode version's media: the manifest with its CSV and JSON exports,
// the selection for a bundle or an audio repair, the editor draft's root and source, the
// delivery tasks with their results, and adopting a repaired take. Once the account or the
// organisation changes it shows only the changed-account notice.
class TavviDeliveryPage : public QWidget
{
    Q_OBJECT

public:
    TavviDeliveryPage(TavviProject project,
                      TavviSession session,
                      std::shared_ptr<TavviService> service,
                      AuthSessionController &auth,
                      TavviDeliveryPageOptions options = {},
                      QWidget *parent = nullptr);
    ~TavviDeliveryPage() override;

    // Pushes the page on context's navigator; completes when it is closed.
    static QCoro::Task<> open(QWidget *context,
                              TavviProject project,
                              TavviSession session,
                              std::shared_ptr<TavviService> service,
                              AuthSessionController &auth);

    TavviDeliveryPageState &state() const { return *m_state; }
    TavviPaintedRowsView *itemView() const { return m_items; }
    TavviPaintedRowsView *taskView() const { return m_tasks; }
    TavviDeliveryRowModel *itemModel() const { return m_itemModel; }
    TavviDeliveryRowModel *taskModel() const { return m_taskModel; }
    PullToRefresh *pull() const { return m_pull; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildContent();
    QWidget *buildDraftFields();
    void followScopes();
    void refresh();
    void refreshItems();
    void refreshTasks();
    void itemAction(int row, const QString &action);
    void taskAction(int row, const QString &action);
    void exportManifest(bool csv);

    std::shared_ptr<TavviService> m_service;
    AuthSessionController &m_auth;
    TavviDeliveryPageOptions m_options;
    std::unique_ptr<TavviDeliveryPageState> m_state;
    QPointer<ReportedContentController> m_reports;
    PageAppBar *m_appBar = nullptr;
    QToolButton *m_refresh = nullptr;
    QStackedWidget *m_body = nullptr;
    QLabel *m_changedText = nullptr;
    PullToRefresh *m_pull = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_error = nullptr;
    QLabel *m_note = nullptr;
    ModalSelectField *m_action = nullptr;
    QWidget *m_exports = nullptr;
    QPushButton *m_exportCsv = nullptr;
    QPushButton *m_exportJson = nullptr;
    QLabel *m_repairNote = nullptr;
    QWidget *m_draft = nullptr;
    CountedTextField *m_draftRoot = nullptr;
    ModalSelectField *m_source = nullptr;
    QLabel *m_draftNote = nullptr;
    TavviDeliveryRowModel *m_itemModel = nullptr;
    TavviPaintedRowsView *m_items = nullptr;
    QPushButton *m_start = nullptr;
    QLabel *m_readOnly = nullptr;
    TavviDeliveryRowModel *m_taskModel = nullptr;
    TavviPaintedRowsView *m_tasks = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] {
                               followScopes();
                               refresh();
                           })};
};
