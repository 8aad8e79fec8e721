/*
 * Turns navigator, theme and text changes into calls to the host, and the host's replies into
 * window state. Those changes go through scheduleUpdate, which queues updateConfiguration; that
 * compares the wanted back button with the last one sent and calls the host only on a difference.
 * The native-back and title-bar flags start false and turn true only on an accepted reply.
 * Coroutines copy the channel, and those that touch the chrome after the reply also hold a
 * QPointer, because the chrome may be gone by then. The strip's button and the host's back call
 * both end in navigateBack.
 */
#include "platform/desktop/desktop_window_chrome.h"

#include "core/debug_printer.h"
#include "core/detached_task.h"
#include "core/inherited_scope.h"
#include "core/missing_handler_exception.h"
#include "core/platform_channel_exception.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/desktop/compact_back_button.h"
#include "platform/desktop/desktop_divider.h"
#include "platform/desktop/desktop_title_strip.h"
#include "platform/navigation/app_navigator.h"

#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

DesktopWindowChrome::DesktopWindowChrome(BinaryMessenger &messenger, QWidget *parent)
    : QWidget(parent)
    , m_channel(messenger, channelName())
    , m_strip(new DesktopTitleStrip(this))
    , m_divider(new DesktopDivider(Qt::Horizontal, this))
{
    setObjectName(u"desktop-window-chrome"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_strip);
    layout->addWidget(m_divider);
    // Both stay hidden, and take no room in the layout, until the host accepts the page title bar
    // and refreshStrip shows them.
    m_strip->hide();
    m_divider->hide();
    connect(m_strip, &DesktopTitleStrip::backRequested, this, &DesktopWindowChrome::navigateBack);
    connect(m_strip, &DesktopTitleStrip::dragStarted, this, [this] {
        runDetached(startWindowDrag(this), u"startWindowDrag"_s);
    });

    // Sent before anything is scheduled, so it always precedes the first "setBackButton".
    runDetached(enablePageTitleBar(), u"enablePageTitleBar"_s);
    QPointer<DesktopWindowChrome> guard(this);
    // Each call is answered with success, whether or not it led to a pop; the guard makes a call
    // without a living chrome do nothing else.
    m_channel.setMethodCallHandler([guard](const MethodCall &call, const MethodResult &result) {
        if (call.method == u"navigateBack"_s && guard)
            guard->navigateBack();
        result.success();
    });
    scheduleUpdate();
}

DesktopWindowChrome::~DesktopWindowChrome()
{
    m_channel.setMethodCallHandler({});
}

// The chrome owns its child: the former one is deleted at once, so this must not be called from
// code still running inside it. Null leaves the area below the divider empty.
void DesktopWindowChrome::setChild(QWidget *child)
{
    // Without this test, setting the same child again would delete the widget that is about to be
    // added.
    if (m_child == child)
        return;
    delete m_child;
    m_child = child;
    // The cast relies on the constructor having installed a QVBoxLayout. Stretch 1 gives the child
    // the height that the strip and divider leave.
    if (child)
        static_cast<QVBoxLayout *>(layout())->addWidget(child, 1);
}

void DesktopWindowChrome::setRootNavigator(AppNavigator *navigator)
{
    m_rootNavigator = navigator;
    connectNavigator(navigator);
}

void DesktopWindowChrome::setContentNavigator(AppNavigator *navigator)
{
    m_contentNavigator = navigator;
    connectNavigator(navigator);
}

// Null is accepted and still schedules an update, since losing a navigator can remove the need for
// a back control.
void DesktopWindowChrome::connectNavigator(AppNavigator *navigator)
{
    if (navigator)
        connect(navigator, &AppNavigator::navigationChanged, this, [this] { scheduleUpdate(); });
    scheduleUpdate();
}

DesktopWindowChrome *DesktopWindowChrome::of(const QWidget *widget)
{
    return nearestScope<DesktopWindowChrome>(widget);
}

bool DesktopWindowChrome::hasNativeBack(const QWidget *widget)
{
    const auto *chrome = of(widget);
    return chrome && chrome->m_nativeBack;
}

bool DesktopWindowChrome::hasPageTitleBar(const QWidget *widget)
{
    const auto *chrome = of(widget);
    return chrome && chrome->m_pageTitleBar;
}

DesktopWindowChrome::PageBarReporter
DesktopWindowChrome::pageTitleBarReporter(const QWidget *widget)
{
    // The reporter may be kept longer than the chrome; late reports then do nothing. Without a
    // chrome the result is an empty function, which callers must test before calling.
    QPointer<DesktopWindowChrome> chrome = of(widget);
    if (!chrome)
        return {};
    return [chrome](QObject *owner, bool present) {
        if (chrome)
            chrome->reportPageBar(owner, present);
    };
}

QCoro::Task<> DesktopWindowChrome::startWindowDrag(const QWidget *widget)
{
    const auto *chrome = of(widget);
    if (!chrome)
        co_return;
    // The copy lives in the coroutine, so the call does not depend on the chrome while it waits.
    const MethodChannel channel = chrome->m_channel;
    const QString method = u"startWindowDrag"_s;
    co_await channel.invokeMethod(method);
}

// Owners are kept as a set, so repeated reports from one owner count once. The pointers serve only
// as identities; an owner has to report false before it goes away, or the strip's back button
// stays hidden.
void DesktopWindowChrome::reportPageBar(QObject *owner, bool present)
{
    const bool wasEmpty = m_pageBarOwners.isEmpty();
    if (present)
        m_pageBarOwners.insert(owner);
    else
        m_pageBarOwners.remove(owner);
    // Only the step between no owner and some owner matters: with A and B present, removing A
    // changes nothing, and removing B then brings the strip's button back.
    if (wasEmpty != m_pageBarOwners.isEmpty()) {
        refreshStrip();
        scheduleUpdate();
    }
}

namespace {

// The deepest shown navigator inside navigator's current route that can pop, else navigator:
// a back request closes the innermost page first (a settings pane's detail before the
// settings page holding it).
AppNavigator *innermostPoppable(AppNavigator *navigator)
{
    const std::optional<AppRoute> route = navigator->currentRoute();
    QWidget *page = route ? route->widget.data() : nullptr;
    if (!page)
        return navigator;
    // The route's page may itself be a navigator.
    auto *own = qobject_cast<AppNavigator *>(page);
    // The page itself counts as level 0 and nested navigators as 1 or more, so a nested one that
    // can pop wins over the page. With -1, the first candidate found is taken.
    AppNavigator *deepest = own && own->canPop() ? own : nullptr;
    int deepestLevel = deepest ? 0 : -1;
    for (AppNavigator *nested : page->findChildren<AppNavigator *>()) {
        // Visibility is judged relative to the page, so navigators on hidden tabs or panes are
        // passed over even if they could pop.
        if (!nested->canPop() || !nested->isVisibleTo(page))
            continue;
        int level = 0;
        for (QWidget *up = nested; up && up != page; up = up->parentWidget())
            ++level;
        // Levels are parent steps up to the page: a navigator inside one container has level 2. At
        // equal depth the first one found is kept.
        if (level > deepestLevel) {
            deepest = nested;
            deepestLevel = level;
        }
    }
    // The chosen navigator's current route may hold further navigators, so the search repeats from
    // there until none can pop.
    return deepest ? innermostPoppable(deepest) : navigator;
}

} // namespace

void DesktopWindowChrome::navigateBack()
{
    // Content held off stage by a view around it (a blocking screen that is not a route) is
    // not navigated.
    for (const QWidget *widget = m_rootNavigator; widget && widget != this;
         widget = widget->parentWidget()) {
        // A child that was never shown also counts as hidden; the attribute limits this to widgets
        // whose visibility was set explicitly.
        if (widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide))
            return;
    }
    if (m_rootNavigator && m_rootNavigator->canPop()) {
        m_rootNavigator->maybePop();
        return;
    }
    // If nothing nested can pop, the content navigator itself gets the request.
    if (m_contentNavigator)
        innermostPoppable(m_contentNavigator)->maybePop();
}

void DesktopWindowChrome::paintEvent(QPaintEvent *)
{
    if (m_pageTitleBar)
        QPainter(this).fillRect(rect(), ThemeScope::of(this).scheme.surface);
}

QCoro::Task<> DesktopWindowChrome::enablePageTitleBar()
{
    QPointer<DesktopWindowChrome> self(this);
    const MethodChannel channel = m_channel;
    const QString method = u"enablePageTitleBar"_s;
    try {
        const EncodableValue reply = co_await channel.invokeMethod(method);
        const bool *accepted = reply.as<bool>();
        // A reply that is not a bool gives a null pointer and counts as a refusal. The last test
        // keeps the signal from being emitted twice.
        if (!self || !accepted || !*accepted || self->m_pageTitleBar)
            co_return;
        // The flag comes first because refreshStrip, paintEvent and the signal's receivers all
        // read it.
        self->m_pageTitleBar = true;
        self->refreshStrip();
        self->QWidget::update();
        Q_EMIT self->pageTitleBarChanged();
    } catch (const MissingHandlerException &) {
        // No host window behind the channel: every page keeps its own back controls.
    } catch (const PlatformChannelException &error) {
        debugPrint(u"Could not configure macOS page title bar: "_s + error.message());
    }
}

// The configuration is taken by value, so the coroutine does not refer to a local of
// updateConfiguration, which may have returned.
QCoro::Task<> DesktopWindowChrome::sendBackButton(BackConfiguration configuration)
{
    QPointer<DesktopWindowChrome> self(this);
    const MethodChannel channel = m_channel;
    const QString method = u"setBackButton"_s;
    const EncodableValue arguments = EncodableMap{
        {u"visible"_s, configuration.visible},
        {u"dark"_s, configuration.dark},
        {u"label"_s, configuration.label},
    };
    try {
        const EncodableValue reply = co_await channel.invokeMethod(method, arguments);
        const bool *accepted = reply.as<bool>();
        // Later accepted replies stop here: the host has its new button state, and nothing changes
        // on this side.
        if (!self || !accepted || !*accepted || self->m_nativeBack)
            co_return;
        self->m_nativeBack = true;
        Q_EMIT self->nativeBackChanged();
    } catch (const MissingHandlerException &) {
    } catch (const PlatformChannelException &error) {
        debugPrint(u"Could not configure macOS window chrome: "_s + error.message());
    }
}

// One update per event-loop turn however many changes it saw: the host gets at most one
// "setBackButton" for them.
void DesktopWindowChrome::scheduleUpdate()
{
    if (m_updateScheduled)
        return;
    m_updateScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the update runs, so a change made during it is scheduled again
            // instead of lost.
            m_updateScheduled = false;
            updateConfiguration();
        },
        Qt::QueuedConnection);
}

void DesktopWindowChrome::updateConfiguration()
{
    // Done before the comparison below, which may return early when the host needs no new call.
    if (m_pageTitleBar)
        refreshStrip();
    BackConfiguration configuration;
    configuration.visible = canPop();
    configuration.dark = ThemeScope::of(this).brightness == VantleBrightness::Dark;
    configuration.label = strings(this).backLabel();
    // The optional is empty at first, so the first configuration is sent even when no back button
    // is wanted.
    if (m_lastConfiguration == configuration)
        return;
    // Recorded before sending, so a call that fails is not repeated until something changes.
    m_lastConfiguration = configuration;
    runDetached(sendBackButton(configuration), u"setBackButton"_s);
}

void DesktopWindowChrome::refreshStrip()
{
    m_strip->setVisible(m_pageTitleBar);
    m_divider->setVisible(m_pageTitleBar);
    m_strip->backButton()->setVisible(m_pageTitleBar && canPop() && m_pageBarOwners.isEmpty());
}

// A navigator that was never set or has been destroyed reads as null and counts as having nothing
// to pop.
bool DesktopWindowChrome::canPop() const
{
    return (m_rootNavigator && m_rootNavigator->canPop()) ||
           (m_contentNavigator && m_contentNavigator->canPop());
}
