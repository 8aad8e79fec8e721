#pragma once

#include "core/app_clock.h"
#include "platform/desktop/page_scaffold.h"
#include "platform/scope_follower.h"

#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class CaptchaWebView;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;

// The service's captcha challenge over the whole window. The page delivers exactly one
// result, whichever comes first: the callback navigation, the close button or the time-out;
// its route is popped with the token, or without a value for none.
class CaptchaWebViewPage : public PageScaffold
{
    Q_OBJECT

public:
    // Takes ownership of view; the time-out runs on clock from construction on.
    CaptchaWebViewPage(QUrl challengeUri,
                       QUrl callbackUri,
                       std::chrono::milliseconds timeout,
                       CaptchaWebView *view,
                       AppClock &clock,
                       QWidget *parent = nullptr);
    ~CaptchaWebViewPage() override;

    bool isCompleted() const { return m_completed; }
    bool showsLoadError() const { return m_loadError; }
    int progress() const { return m_progress; }

Q_SIGNALS:
    void completed(const std::optional<QString> &token);

private:
    bool decideNavigation(const QUrl &url);
    void retry();
    void complete(const std::optional<QString> &token);
    void refreshView();

    QUrl m_challengeUri;
    QUrl m_callbackUri;
    CaptchaWebView *m_view = nullptr;
    QWidget *m_cover = nullptr;
    QLabel *m_coverText = nullptr;
    QPushButton *m_retry = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QToolButton *m_close = nullptr;
    AppClock::Timer m_timeoutTimer;
    bool m_completed = false;
    int m_progress = 0;
    bool m_loadError = false;
    ScopeFollower m_scopes{this, ScopeFollower::texts([this] { refreshView(); })};
};
