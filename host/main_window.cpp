/*
 * Runs the host window: a container takes the library's view, and what must stay above that view
 * is raised again when the content or the window controls arrive. The way back is a toolbar action
 * until enablePageTitleBar() switches, for good, to a frameless window with painted controls. The
 * size is restored in the constructor and saved by a timer that each counted resize restarts;
 * state and flag changes open a quiet period in which resizes do not count.
 */
#include "main_window.h"

#include "frameless_resize_filter.h"
#include "host_theme.h"
#include "window_controls.h"
#include "window_size_store.h"

#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// Each counted resize restarts this delay: resizes at 0, 100 and 200 ms lead to one save at about
// 600 ms.
constexpr int kResizeSettleMs = 400;
// Window-manager echoes of our own geometry changes arrive as spontaneous resizes.
constexpr int kIgnoreResizesMs = 600;
// setBackButton() finds the previous action by this name, so no member has to hold it.
const char *const kBackObjectName = "host-back";

} // namespace

MainWindow::MainWindow(const Options &options, QWidget *parent)
    : QMainWindow(parent)
    , m_sizeStore(options.sizeStore)
    , m_background(HostTheme::backgroundColor(options.brightness))
    , m_dark(options.brightness == VantleBrightness::Dark)
{
    setObjectName(QStringLiteral("host-main-window"));
    if (options.framelessFromStart)
        setWindowFlag(Qt::FramelessWindowHint, true);
    setMinimumSize(800, 600);
    resize(1200, 800);
    // Comes after the minimum and default sizes because the restore passes both on to
    // restoredGeometry().
    restoreSavedSize();

    m_container = new QWidget(this);
    m_container->setObjectName(QStringLiteral("host-content"));
    auto *layout = new QVBoxLayout(m_container);
    layout->setContentsMargins(0, 0, 0, 0);
    setCentralWidget(m_container);
    // A child of the container but not in its layout, so it overlaps the content instead of
    // sharing the space with it.
    m_placeholder = new LaunchPlaceholder(m_background, m_container, options.placeholderFallback);

    setContextMenuPolicy(Qt::NoContextMenu);

    m_resizeSettled.setSingleShot(true);
    m_resizeSettled.setInterval(kResizeSettleMs);
    connect(&m_resizeSettled, &QTimer::timeout, this, &MainWindow::saveSizeAfterUserResize);
}

MainWindow::~MainWindow()
{
    // The library's widgets go before the rest of the window they may still reach into.
    delete m_content;
}

void MainWindow::setContent(QWidget *content)
{
    // Deleting a widget also takes it out of its layout; on the first call the pointer is null and
    // nothing happens.
    delete m_content;
    m_content = content;
    // The layout makes the container the content's parent, and a newly parented child lands on top
    // of its siblings. Hence the raises below, with the placeholder last so that it ends up above
    // the controls.
    m_container->layout()->addWidget(content);
    if (m_windowControls)
        m_windowControls->raise();
    if (m_placeholder)
        m_placeholder->raise();
}

void MainWindow::dismissLaunchPlaceholder()
{
    // The guarded pointer turns null once the placeholder has deleted itself, so a late call does
    // nothing.
    if (m_placeholder)
        m_placeholder->dismiss();
}

void MainWindow::setDarkAppearance(bool dark)
{
    // Kept for window controls that are created later. The placeholder took its own copy of the
    // colour and does not follow this change.
    m_dark = dark;
    m_background =
        HostTheme::backgroundColor(dark ? VantleBrightness::Dark : VantleBrightness::Light);
    if (m_windowControls)
        m_windowControls->setDark(dark);
    update();
}

void MainWindow::setStrings(const AppStrings &strings)
{
    // Only the address is kept, and enablePageTitleBar() may read it much later, so the strings
    // must outlive that call.
    m_strings = &strings;
    if (m_windowControls)
        m_windowControls->setStrings(strings);
}

void MainWindow::enablePageTitleBar()
{
    if (m_usesPageTitleBar)
        return;
    // From here on setBackButton() only records its values and never builds a toolbar again.
    m_usesPageTitleBar = true;
    if (m_toolBar) {
        removeToolBar(m_toolBar);
        delete m_toolBar;
        m_toolBar = nullptr;
    }

    if (!(windowFlags() & Qt::FramelessWindowHint)) {
        // Changing the flags of a shown window hides it and may recreate its native window.
        const bool wasVisible = isVisible();
        const QRect geometry = this->geometry();
        // Starts before the flag change, so that the resizes caused by hiding and showing the
        // window are not saved as the user's.
        ignoreResizesForAWhile();
        setWindowFlag(Qt::FramelessWindowHint, true);
        setGeometry(geometry);
        if (wasVisible)
            show();
    }
    // The filter works on the native window, so it is attached after the flag change that may
    // replace that window. A window not yet shown may have none until create().
    if (!windowHandle())
        create();
    new FramelessResizeFilter(windowHandle());

    m_windowControls = new WindowControls(this, m_container);
    // The controls did not exist when the appearance and strings were set, so they catch up here.
    m_windowControls->setDark(m_dark);
    if (m_strings)
        m_windowControls->setStrings(*m_strings);
    m_windowControls->move(0, 0);
    m_windowControls->show();
    m_windowControls->raise();
    if (m_placeholder)
        m_placeholder->raise();
}

void MainWindow::setBackButton(const QString &label, bool visible)
{
    if (label == m_backButtonLabel && visible == m_showsBackButton)
        return;
    // Recorded even when no toolbar is used, so the accessors still report what was last asked
    // for.
    m_backButtonLabel = label;
    m_showsBackButton = visible;
    if (m_usesPageTitleBar)
        return;
    if (!m_toolBar) {
        if (!visible)
            return;
        createToolBar();
    }
    // The old action is replaced rather than updated, which leaves at most one back action in the
    // toolbar.
    if (auto *old = m_toolBar->findChild<QAction *>(QLatin1String(kBackObjectName))) {
        m_toolBar->removeAction(old);
        delete old;
    }
    if (visible) {
        auto *back = new QAction(m_toolBar);
        back->setObjectName(QLatin1String(kBackObjectName));
        back->setIcon(QIcon::fromTheme(QStringLiteral("go-previous"),
                                       style()->standardIcon(QStyle::SP_ArrowBack)));
        back->setText(label);
        back->setToolTip(label);
        connect(back, &QAction::triggered, this, &MainWindow::backRequested);
        const QList<QAction *> actions = m_toolBar->actions();
        // A null position appends; otherwise the back action goes in front of what is already
        // there.
        m_toolBar->insertAction(actions.isEmpty() ? nullptr : actions.constFirst(), back);
        if (QWidget *button = m_toolBar->widgetForAction(back))
            button->setAccessibleName(label);
    }
    // With the back action gone and nothing else in it, the toolbar hides instead of leaving an
    // empty strip.
    m_toolBar->setVisible(!m_toolBar->actions().isEmpty());
}

void MainWindow::createToolBar()
{
    // Made on first use: building a toolbar costs the first frame several milliseconds, and
    // the page title bar, which most runs use, has no need of it.
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("host-toolbar"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolBar->toggleViewAction()->setVisible(false);
    addToolBar(Qt::TopToolBarArea, m_toolBar);
}

void MainWindow::startWindowDrag()
{
    // The request may arrive after the button was released, and a move must not start then.
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton))
        return;
    if (QWindow *window = windowHandle())
        window->startSystemMove();
}

void MainWindow::paintEvent(QPaintEvent *event)
{
    QPainter(this).fillRect(event->rect(), m_background);
}

// A default QDeadlineTimer counts as expired, so resizes are counted even before the first state
// or flag change.
void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // Only the window manager's resizes are the user's; ours are not spontaneous or fall
    // in the quiet period after a state or flag change.
    if (event->spontaneous() && isVisible() && m_ignoreResizes.hasExpired())
        m_resizeSettled.start();
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        ignoreResizesForAWhile();
}

void MainWindow::restoreSavedSize()
{
    if (!m_sizeStore)
        return;
    const std::optional<QSizeF> saved = m_sizeStore->load();
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // Without a saved size, as on a first run, the 1200 by 800 default stays.
    if (!saved || !screen)
        return;
    setGeometry(WindowSizeStore::restoredGeometry(
        *saved, screen->availableGeometry(), minimumSize(), geometry()));
}

void MainWindow::ignoreResizesForAWhile()
{
    // A resize that came just before the change may be part of it, so its pending save is dropped
    // as well.
    m_resizeSettled.stop();
    m_ignoreResizes.setRemainingTime(kIgnoreResizesMs);
}

void MainWindow::saveSizeAfterUserResize()
{
    // The size of a maximised or full-screen window would replace the normal one to return to at
    // the next start.
    if (!m_sizeStore ||
        (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        return;
    m_sizeStore->save(size());
}
