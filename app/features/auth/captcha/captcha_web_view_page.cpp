/*
 * Runs the captcha challenge in a web view and reports one result: a token, or none. The view asks
 * decideNavigation() about its navigations, which picks out the callback URL. Callback, close
 * button and time-out all end in complete(), where m_completed lets only the first one through; it
 * emits the result and then closes the page's route. The view's other signals only set the error
 * flag and the progress, from which refreshView() derives what is visible.
 */
#include "features/auth/captcha/captcha_web_view_page.h"

#include "features/auth/captcha/captcha_callback_result.h"
#include "features/auth/captcha/captcha_web_view.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/desktop/page_app_bar.h"
#include "platform/navigation/app_navigator.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kProgressBarHeight = 3;

// Opaque in the theme's surface colour, so the failed page underneath does not show.
class LoadErrorCover : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), ThemeScope::of(this).scheme.surface);
    }
};

} // namespace

CaptchaWebViewPage::CaptchaWebViewPage(QUrl challengeUri,
                                       QUrl callbackUri,
                                       std::chrono::milliseconds timeout,
                                       CaptchaWebView *view,
                                       AppClock &clock,
                                       QWidget *parent)
    : PageScaffold(new PageAppBar, new QWidget, parent)
    , m_challengeUri(std::move(challengeUri))
    , m_callbackUri(std::move(callbackUri))
    , m_view(view)
{
    setObjectName(QStringLiteral("captcha-web-view-page"));
    // Started before anything is loaded, so a challenge that never answers still ends, without a
    // token.
    m_timeoutTimer = clock.startTimer(timeout, [this] { complete(std::nullopt); });

    m_close = new QToolButton;
    m_close->setObjectName(QStringLiteral("captcha-close"));
    m_close->setIcon(QIcon::fromTheme(QStringLiteral("window-close"),
                                      style()->standardIcon(QStyle::SP_TitleBarCloseButton)));
    m_close->setAutoRaise(true);
    connect(m_close, &QToolButton::clicked, this, [this] { complete(std::nullopt); });
    appBar()->setLeading(m_close);

    auto *stack = new QGridLayout(body());
    stack->setContentsMargins(0, 0, 0, 0);
    // The view was created by the caller; from here on it belongs to the page's widget tree and is
    // deleted with it.
    m_view->setParent(body());
    m_view->setObjectName(QStringLiteral("captcha-web-view"));
    stack->addWidget(m_view, 0, 0);

    m_cover = new LoadErrorCover(body());
    m_cover->setObjectName(QStringLiteral("captcha-load-error"));
    auto *coverLayout = new QVBoxLayout(m_cover);
    coverLayout->addStretch(1);
    m_coverText = new QLabel(m_cover);
    m_coverText->setAlignment(Qt::AlignCenter);
    m_coverText->setWordWrap(true);
    m_coverText->setFont(ThemeScope::of(this).textTheme.titleMedium.font());
    coverLayout->addWidget(m_coverText);
    m_retry = new QPushButton(m_cover);
    m_retry->setObjectName(QStringLiteral("captcha-retry"));
    m_retry->setProperty("variant", QStringLiteral("outlined"));
    connect(m_retry, &QPushButton::clicked, this, &CaptchaWebViewPage::retry);
    coverLayout->addWidget(m_retry, 0, Qt::AlignHCenter);
    coverLayout->addStretch(1);
    // Shares the cell with the view and lies above it, as it joined the body later; the progress
    // bar, created last, lies above both.
    stack->addWidget(m_cover, 0, 0);

    m_progressBar = new QProgressBar(body());
    m_progressBar->setObjectName(QStringLiteral("captcha-progress"));
    // An empty range makes the bar a busy indicator. The percentage decides only whether it shows,
    // and is not passed to it.
    m_progressBar->setRange(0, 0);
    m_progressBar->setTextVisible(false);
    m_progressBar->setFixedHeight(kProgressBarHeight);
    stack->addWidget(m_progressBar, 0, 0, Qt::AlignTop);

    // The handlers change nothing once the page has delivered its result.
    m_view->setNavigationDecision([this](const QUrl &url) { return decideNavigation(url); });
    connect(m_view, &CaptchaWebView::pageStarted, this, [this] {
        if (m_completed)
            return;
        // Any new load takes the error cover away, including one the page in the view starts
        // itself.
        m_loadError = false;
        refreshView();
    });
    connect(m_view, &CaptchaWebView::progressChanged, this, [this](int percent) {
        if (m_completed)
            return;
        m_progress = percent;
        refreshView();
    });
    connect(m_view, &CaptchaWebView::resourceError, this, [this] {
        if (m_completed)
            return;
        m_loadError = true;
        refreshView();
    });
    // Sets the texts and hides cover and bar before the first load. Loading comes last, when the
    // decision and the handlers are in place, so that no early navigation or signal is missed.
    refreshView();
    m_view->load(m_challengeUri);
}

// The base classes are torn down after the page's own members, and the view with them, so a
// decision left in place could call into members that are already gone.
CaptchaWebViewPage::~CaptchaWebViewPage()
{
    // The view may still ask about navigations while it goes.
    m_view->setNavigationDecision({});
}

bool CaptchaWebViewPage::decideNavigation(const QUrl &url)
{
    // An unparsable text is no callback: the view may try it.
    if (!url.isValid())
        return true;
    // Two levels of "none" matter here: no result means some other URL, which goes on loading,
    // while a result without a token, as for "error=denied", is the callback and ends the
    // challenge.
    const std::optional<CaptchaCallbackResult> result = parseCaptchaCallback(url, m_callbackUri);
    if (!result)
        return true;
    // The query already holds the answer, so the callback address itself is not requested.
    complete(result->token);
    return false;
}

void CaptchaWebViewPage::retry()
{
    if (m_completed)
        return;
    // The time-out keeps running from the page's start.
    m_loadError = false;
    // A value left from the failed load, say 60, would keep the bar showing before the new load
    // reports anything.
    m_progress = 0;
    refreshView();
    m_view->load(m_challengeUri);
}

void CaptchaWebViewPage::complete(const std::optional<QString> &token)
{
    if (m_completed)
        return;
    // Set before the signal and the pop, so that anything they trigger which leads back here
    // returns at once.
    m_completed = true;
    m_timeoutTimer.cancel();
    // Sent before the navigator is looked up, so listeners get the result even when the page is
    // not on a route.
    Q_EMIT completed(token);
    AppNavigator *navigator = AppNavigator::of(this);
    if (!navigator || !navigator->routeOf(this))
        return;
    // Whatever was pushed over the page goes with it.
    navigator->popUntil([this](const AppRoute &route) { return route.widget == this; });
    // Pops only when the page is on top, so that no other route is closed in its place. The
    // route's result matches the signal: the token, or none.
    if (navigator->isCurrent(this))
        navigator->pop(token ? AppNavigator::Result(QVariant(*token)) : std::nullopt);
}

// Sets the texts again on each call, so they are in the language that is current by then.
void CaptchaWebViewPage::refreshView()
{
    const AppStrings &texts = strings(this);
    appBar()->setTitle(texts.securityCheckTitle());
    m_close->setToolTip(texts.closeLabel());
    m_close->setAccessibleName(texts.closeLabel());
    m_coverText->setText(texts.verificationLoadFailed());
    m_retry->setText(texts.retryLabel());
    m_cover->setVisible(m_loadError);
    // Hidden at 0, before progress is reported, and at 100, when loading is done; 1 to 99 show the
    // bar.
    m_progressBar->setVisible(m_progress >= 1 && m_progress <= 99);
}
