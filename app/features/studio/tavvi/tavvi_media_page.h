#pragma once

#include "features/studio/shared/tavvi/tavvi_job.h"
#include "features/studio/tavvi/tavvi_share.h"

#include "platform/scope_follower.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>

class AppLifecycle;
class AppStrings;
class AuthSessionController;
class ContentReportButton;
class CircularProgressIndicator;
class PageAppBar;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class ReportedContentController;
class TavviMediaImageView;
class TavviMediaPageState;
class TavviMediaPlayerView;
class TavviService;

// What tests replace on the media page.
struct TavviMediaPageOptions
{
    // The application's when none.
    AppLifecycle *lifecycle = nullptr;
    // The system's save dialog when empty.
    TavviSaveDialog saveDialog;
};

// The media of one studio job on a page of its own: the picture, the player of a video or a
// speech track, or the notice of a delivery file, with Save to the photo library (pictures and
// videos) and Share through the save dialog. The report action closes the page once the media
// is reported; hidden media shows only the hidden notice, and a changed account only the
// changed-account notice.
class TavviMediaPage : public QWidget
{
    Q_OBJECT

public:
    TavviMediaPage(std::shared_ptr<TavviService> service,
                   AuthSessionController &auth,
                   QString orgId,
                   QString projectId,
                   TavviJob job,
                   TavviMediaPageOptions options = {},
                   QWidget *parent = nullptr);
    ~TavviMediaPage() override;

    // Pushes the page of job on context's navigator; completes when it is closed.
    static QCoro::Task<> open(QWidget *context,
                              std::shared_ptr<TavviService> service,
                              AuthSessionController &auth,
                              QString orgId,
                              QString projectId,
                              TavviJob job);

    TavviMediaPageState &state() const { return *m_state; }
    PageAppBar *appBar() const { return m_appBar; }
    ContentReportButton *reportButton() const { return m_report; }
    TavviMediaPlayerView *playerView() const { return m_playerView; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *shareButton() const { return m_share; }
    QPushButton *retryButton() const { return m_retry; }
    QPushButton *cacheRetryButton() const { return m_cacheRetry; }
    const TavviSaveDialog &saveDialog() const { return m_options.saveDialog; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildContent();
    void followScopes();
    void refresh();
    void refreshMain();
    void closeAfterReport();

    std::shared_ptr<TavviService> m_service;
    TavviMediaPageOptions m_options;
    std::unique_ptr<TavviMediaPageState> m_state;
    QPointer<ReportedContentController> m_reports;
    const AppStrings *m_strings = nullptr;
    QString m_imagePath;
    PageAppBar *m_appBar = nullptr;
    ContentReportButton *m_report = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_hiddenPage = nullptr;
    CircularProgressIndicator *m_hiddenSpinner = nullptr;
    QLabel *m_hiddenText = nullptr;
    QLabel *m_changedText = nullptr;
    QWidget *m_content = nullptr;
    QProgressBar *m_progress = nullptr;
    QStackedWidget *m_main = nullptr;
    QLabel *m_loadingText = nullptr;
    QWidget *m_errorBox = nullptr;
    QLabel *m_errorText = nullptr;
    QPushButton *m_retry = nullptr;
    TavviMediaImageView *m_image = nullptr;
    QLabel *m_imageFailed = nullptr;
    QWidget *m_document = nullptr;
    QLabel *m_documentIcon = nullptr;
    QLabel *m_documentText = nullptr;
    TavviMediaPlayerView *m_playerView = nullptr;
    QWidget *m_nothing = nullptr;
    QWidget *m_cacheRow = nullptr;
    QLabel *m_cacheText = nullptr;
    QPushButton *m_cacheRetry = nullptr;
    QWidget *m_actions = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_share = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] {
                               followScopes();
                               refresh();
                           })};
};
