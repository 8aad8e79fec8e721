#include "platform/desktop/page_scaffold.h"

#include "core/theme/theme_scope.h"
#include "platform/desktop/desktop_title_strip.h"
#include "platform/desktop/desktop_window_chrome.h"
#include "platform/desktop/page_app_bar.h"
#include "platform/desktop/page_tooltip_gate.h"
#include "platform/navigation/app_navigator.h"

#include <QPainter>
#include <QVBoxLayout>

PageScaffold::PageScaffold(PageAppBar *appBar, QWidget *body, QWidget *parent)
    : QWidget(parent), m_appBar(appBar), m_body(body), m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("page-scaffold"));
    PageTooltipGate::install();
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(appBar);
    m_layout->addWidget(body, 1);
    connect(appBar, &PageAppBar::backRequested, this, [this] {
        if (AppNavigator *navigator = AppNavigator::of(this))
            navigator->maybePop();
    });
}

PageScaffold::~PageScaffold()
{
    if (m_reported) {
        if (auto reporter = DesktopWindowChrome::pageTitleBarReporter(this))
            reporter(this, false);
    }
    // A lifted bar lives in the chrome's strip, outside this page.
    if (m_appBar && m_appBar->parentWidget() != this)
        delete m_appBar;
}

void PageScaffold::setBackgroundColor(std::optional<QColor> color)
{
    m_background = color;
    update();
}

void PageScaffold::setBottomBar(QWidget *bar)
{
    delete m_bottomBar;
    m_bottomBar = bar;
    if (bar)
        m_layout->addWidget(bar);
}

bool PageScaffold::isCurrentPage() const
{
    const QWidget *widget = this;
    for (AppNavigator *navigator = AppNavigator::of(this); navigator;
         navigator = AppNavigator::of(navigator->parentWidget())) {
        if (navigator->routeOf(widget) && !navigator->isCurrent(widget))
            return false;
        widget = navigator;
    }
    return true;
}

bool PageScaffold::canDismiss() const
{
    const AppNavigator *navigator = AppNavigator::of(this);
    if (!navigator)
        return false;
    const auto route = navigator->routeOf(this);
    const QList<AppRoute> routes = navigator->routes();
    return route && !routes.isEmpty() && routes.first().widget != route->widget;
}

bool PageScaffold::event(QEvent *event)
{
    // A navigator may parent the page before its own place in the window is settled, so the
    // window is looked up again when the page is shown.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        followWindow();
    // A page hidden with what holds it (behind a blocking screen, say) takes its bar along.
    if (event->type() == QEvent::Hide)
        scheduleRefresh();
    return QWidget::event(event);
}

void PageScaffold::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), m_background.value_or(ThemeScope::of(this).scheme.surface));
}

// The chrome and the root navigator are only known once the page sits in its window; the
// root navigator reports every change of the navigators nested in it.
void PageScaffold::followWindow()
{
    for (const auto &connection : std::as_const(m_windowConnections))
        disconnect(connection);
    m_windowConnections.clear();
    if (auto *chrome = DesktopWindowChrome::of(this)) {
        m_windowConnections.append(connect(chrome,
                                           &DesktopWindowChrome::pageTitleBarChanged,
                                           this,
                                           &PageScaffold::scheduleRefresh));
    }
    if (auto *root = AppNavigator::rootOf(this)) {
        m_windowConnections.append(
            connect(root, &AppNavigator::navigationChanged, this, &PageScaffold::scheduleRefresh));
    }
    scheduleRefresh();
}

// After the change that caused it, never while a navigator is in the middle of one.
void PageScaffold::scheduleRefresh()
{
    if (m_refreshScheduled)
        return;
    m_refreshScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_refreshScheduled = false;
            refresh();
        },
        Qt::QueuedConnection);
}

void PageScaffold::refresh()
{
    if (!m_appBar)
        return;
    m_appBar->setCanDismiss(canDismiss());
    auto *chrome = DesktopWindowChrome::of(this);
    const bool lifted = chrome && chrome->pageTitleBar();
    if (!lifted) {
        m_appBar->setLifted(false);
        return;
    }
    if (m_appBar->parentWidget() != chrome->titleStrip()) {
        m_layout->removeWidget(m_appBar);
        m_appBar->setLifted(true);
        chrome->titleStrip()->addPageBar(m_appBar, this);
    }
    const bool current = isCurrentPage() && isVisible();
    chrome->reportPageBar(this, current);
    m_reported = true;
    m_appBar->setVisible(current);
    // A nested page's bar (a settings pane's detail) sits beside the bar of the page holding
    // it, never over it, whichever of them was refreshed last.
    chrome->titleStrip()->layoutPageBars();
}
